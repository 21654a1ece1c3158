/*
 * Puts questions, notices and running tasks before the user, or replaces them with printed text
 * and preset answers when the run is hidden. Notices pass through Notify, which shows them at once
 * or, while a transcript is being written, holds them for ShowHeldNotices. Questions and tasks
 * raise one shared counter while they are open, and that is what IsBusy reports. Refusals, cancels
 * and texts are tallied on the way, so that a caller can tell afterwards why a job ended.
 */
#include "app/messages.h"

#include "app/late_progress_window.h"
#include "base/clock.h"
#include "base/interruption.h"
#include "base/main_loop.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "gui/core/progress_window.h"

#include <cstdio>

namespace tolvane {
namespace {

// Keeps the main loop's queue moving, as a progress window would.
class WindowlessTask final : public LTaskContext {
public:
    explicit WindowlessTask(Messages& messages) : m_messages(messages) {}

    bool IsCancelled() override
    {
        constexpr int kDispatchIntervalMs = 50;
        // Work may ask very often, so the queue is run at most once in 50 ms.
        if (m_nextDispatch.HasPassed()) {
            DispatchMainLoop();
            m_nextDispatch = Deadline(kDispatchIntervalMs);
        }
        return IsJobInterrupted();
    }

    void ReportError(std::string_view text) override { m_messages.ShowError(text); }

private:
    Messages& m_messages;
    Deadline m_nextDispatch{0};
};

// The caller must keep the result in a named variable; as a temporary it would lower the count
// again at once.
auto CountWhileOpen(int& count)
{
    ++count;
    return ScopeExit([&count] { --count; });
}

} // namespace

LWindow* Messages::Parent() const
{
    LWindow* modal = m_owner ? GetModalWindow() : nullptr;
    return modal ? modal : m_owner;
}

Answer Messages::Ask(const Question& question)
{
    bool unused = false;
    return Ask(question, {}, unused);
}

Answer Messages::Ask(const Question& question, std::string_view checkBox, bool& checked)
{
    // Returns before anything else is touched: `checked` keeps its value, and no refusal is noted.
    if (m_hidden) {
        Log(question.unattendedText.empty() ? question.text : question.unattendedText);
        return question.unattended;
    }
    Record(question.text);
    LMessageBox box(Parent(), question.text, question.title);
    box.buttons = question.buttons;
    // No escape answer gives 0, Closed gives kEscapeCloses, and a button gives its number, so
    // Second becomes 2.
    box.escapeButton = !question.escape                     ? 0
                       : *question.escape == Answer::Closed ? LMessageBox::kEscapeCloses
                                                            : static_cast<int>(*question.escape);
    box.defaultButton = static_cast<int>(question.preferred);
    box.style = question.style;
    box.suppressionTitle = checkBox;
    box.suppressed = checked;

    const auto open = CountWhileOpen(m_openCount);
    m_openQuestions.push_back(question.title);
    const ScopeExit closed([this] { m_openQuestions.pop_back(); });
    const Answer answer = Show(box);
    checked = box.suppressed;
    // An earlier refusal stays until it is taken. Answers count from 1 and buttons from 0, so
    // Second names buttons[1].
    if (question.escape && answer == *question.escape && !question.escapeLeadsOn && !m_refusal && !IsJobInterrupted()) {
        m_refusal = answer == Answer::Closed ? FormatString("\"%s\" was closed without an answer", question.title)
                                             : FormatString("\"%s\" was answered with %s", question.title,
                                                            question.buttons[static_cast<size_t>(answer) - 1]);
    }
    return answer;
}

std::optional<std::string> Messages::GetOpenQuestion() const
{
    return m_openQuestions.empty() ? std::nullopt : std::optional(m_openQuestions.back());
}

void Messages::ShowError(std::string_view text, std::string_view title)
{
    Notify({.text = std::string(text), .title = std::string(title), .style = AlertStyle::Critical});
}

void Messages::ShowInformation(std::string_view text, std::string_view title)
{
    Notify({.text = std::string(text), .title = std::string(title)});
}

void Messages::Notify(const Question& notice)
{
    if (m_hidden)
        return (void)Ask(notice);
    // The notice is captured by value, because a held one is shown after this call has returned.
    // The hidden path above counts its text in Log, this one in the other Notify, so neither
    // counts twice.
    Notify(notice.text, [this, notice] { Ask(notice); });
}

void Messages::Notify(std::string_view text, std::function<void()> show)
{
    ++m_texts;
    if (!m_transcript)
        return show();
    Record(text);
    if (m_printNotices)
        PrintLines(text);
    m_heldNotices.push_back(std::move(show));
}

// A window that has been hidden meanwhile has nobody to show them to, and the transcript had them.
void Messages::ShowHeldNotices()
{
    // The list is emptied first, so a notice that arrives during the loop goes into a new list.
    // Take the transcript before this call, or Ask would record the texts a second time.
    for (const std::function<void()>& show : std::exchange(m_heldNotices, {})) {
        if (!m_hidden)
            show();
    }
}

void Messages::Log(std::string_view text)
{
    ++m_texts;
    Record(text);
    PrintLines(text);
}

void Messages::LogSkipped(std::string_view name, std::string_view reason)
{
    Log(FormatString("Skipped %s%s%s", EscapeName(name), reason.empty() ? "" : ": ", reason));
}

std::string Messages::Name(std::string_view name) const
{
    return EscapeName(name);
}

void Messages::StartTranscript(bool printed)
{
    // Starts empty, dropping whatever an earlier transcript still held.
    m_transcript.emplace();
    m_printNotices = printed;
}

std::string Messages::TakeTranscript()
{
    // Also ends the recording; without a transcript the result is empty.
    return std::exchange(m_transcript, std::nullopt).value_or("");
}

void Messages::Record(std::string_view text)
{
    if (m_transcript && !text.empty())
        *m_transcript += std::string(text) + "\n";
}

void PrintLines(std::string_view text)
{
    for (const std::string_view line : SplitLines(text)) {
        if (!line.empty())
            std::fputs(FormatString("%s: %s\n", kProductId, EscapeControlCharacters(line)).c_str(), stderr);
    }
}

TaskResult Messages::RunTask(std::string_view title, const TaskFunction& work)
{
    // Counted ahead of the branch, so that work without a window makes IsBusy true as well.
    const auto open = CountWhileOpen(m_openCount);
    if (m_hidden || !m_owner)
        return RunWithoutWindow(work);
    LateProgressWindow window(title, Parent());
    return work(window);
}

TaskResult Messages::RunTimedTask(std::string_view title, std::string_view confirmation, const TaskFunction& work)
{
    const auto open = CountWhileOpen(m_openCount);
    if (m_hidden || !m_owner)
        return RunWithoutWindow(work);
    const TaskResult result = LTimedProgressWindow(title, confirmation).RunModal(Parent(), work);
    // A cancel brought about by an interruption is not the user's and isn't counted.
    if (result == TaskResult::Cancelled && !IsJobInterrupted())
        ++m_cancels;
    return result;
}

void Messages::NoteRefusal(std::string what)
{
    if (!m_refusal && !m_hidden && !IsJobInterrupted())
        m_refusal = std::move(what);
}

void Messages::CountCancel()
{
    if (!m_hidden && !IsJobInterrupted())
        ++m_cancels;
}

Answer Messages::Show(LMessageBox& box)
{
    // Relies on the box numbering its buttons from 1, as Answer does, with 0 for closed.
    return static_cast<Answer>(box.Run());
}

TaskResult Messages::RunWithoutWindow(const TaskFunction& work)
{
    WindowlessTask task(*this);
    // Work that is already interrupted isn't started at all.
    return IsJobInterrupted() ? TaskResult::Cancelled : work(task);
}

} // namespace tolvane
