// How the application talks to its user: questions, notices and progress windows. In a hidden run nobody is there,
// so texts go to standard error, every question takes the answer that it names for that case, and no window opens.
#pragma once

#include "base/product.h"
#include "base/task_context.h"
#include "gui/core/message_box.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {

class LWindow;

// The button that was pressed; Closed where Escape or the close box ended the question without one.
enum class Answer { Closed = 0, First = 1, Second = 2, Third = 3 };

struct Question {
    std::string text;
    std::string title{kProductTitle};
    std::array<std::string, 3> buttons{"OK"};
    std::optional<Answer> escape;      // the button that backs out: Escape and the close box press it. Closed: none
    Answer preferred = Answer::First;  // the one that Return presses at first: where a slip would do harm, not that one
    Answer unattended = Answer::First; // the answer of a hidden run
    std::string unattendedText;        // what a hidden run prints in its place, the answer said; else the text
    AlertStyle style = AlertStyle::Informational;
    // Its escape button declines only what the question offers, and the work goes on, as in a dialog that stays open
    // for another choice: that answer backs out of nothing, and ends no line.
    bool escapeLeadsOn = false;
};

using TaskFunction = std::function<TaskResult(LTaskContext&)>;

class Messages {
public:
    // Without a window, tasks run without a progress window.
    explicit Messages(LWindow* owner = nullptr) : m_owner(owner) {}
    virtual ~Messages() = default;

    // For dialogs and panels: the innermost modal window, else the owner. May be null.
    LWindow* Parent() const;

    bool IsHidden() const { return m_hidden; }
    void SetHidden(bool hidden) { m_hidden = hidden; }

    // Optional dialogs and questions are left out: for a while (see QuietScope), and throughout a hidden run.
    bool IsQuiet() const { return m_hidden || m_quietScopes > 0; }

    // These are shown even while quiet, unless the run is hidden.
    Answer Ask(const Question& question);
    Answer Ask(const Question& question, std::string_view checkBox, bool& checked);
    bool Confirm(const Question& question) { return Ask(question) == Answer::First; }
    void ShowError(std::string_view text, std::string_view title = kProductTitle);
    void ShowInformation(std::string_view text, std::string_view title = kProductTitle);

    // A line on standard error, for what is passed over without a question.
    virtual void Log(std::string_view text);

    // "Skipped NAME: REASON" on standard error.
    void LogSkipped(std::string_view name, std::string_view reason = {});

    // A name or a value as it goes into a text (EscapeName). Texts go to standard error, in a hidden run and in the
    // transcript of a handed-over line, where a line break or any other control character of the name is escaped so
    // that the name stays one piece of one line; and a name of megabytes is cut there and in a window alike.
    std::string Name(std::string_view name) const;

    // From now on every text that is shown or logged is also written down, until it is taken. For a command line that
    // another process handed over: it prints the texts on its own standard error. The window's notices meanwhile wait
    // until ShowHeldNotices, so that the other process learns the outcome without waiting for the user to read them.
    // For the program's own command line, `printed` also prints the notices on standard error as they come.
    void StartTranscript(bool printed = false);
    std::string TakeTranscript();
    bool IsPrintingNotices() const { return m_transcript && m_printNotices; }
    void ShowHeldNotices();

    // A notice that `show` puts up in the window, and that says `text`: held while a transcript is written, else shown.
    void Notify(std::string_view text, std::function<void()> show);

    // The window opens only when the work turns out to take a while.
    virtual TaskResult RunTask(std::string_view title, const TaskFunction& work);

    // With the percentage and the time left. Cancel first asks `confirmation`, unless that is empty.
    TaskResult RunTimedTask(std::string_view title, std::string_view confirmation, const TaskFunction& work);

    // True while a task or a question is under way. Events are handled meanwhile, but must not change its data.
    bool IsBusy() const { return m_openCount > 0; }

    // The title of the innermost question that waits for its user, if one does.
    std::optional<std::string> GetOpenQuestion() const;

    // The first question since the last call that the user of the window backed out of, as a sentence that names it
    // and the answer: "Confirm Switch" was answered with Cancel. Answers that a signal brought about do not count.
    std::optional<std::string> TakeRefusal() { return std::exchange(m_refusal, std::nullopt); }
    bool HasRefusal() const { return m_refusal.has_value(); }
    // A dialog that the user of the window backed out of, named as TakeRefusal() names a question.
    void NoteRefusal(std::string what);

    // How many texts have been shown or logged, and how often the user of a progress window has cancelled its work:
    // a job that ends as cancelled without either has been cancelled in a dialog, and one that said something has said
    // why it ended, unless its user cancelled it. A question counts where a hidden run prints it: answered in the
    // window, it tells no reason.
    int CountTexts() const { return m_texts; }
    int CountCancels() const { return m_cancels; }
    // The user of a dialog has cancelled the work that it leads to, whatever the work said before. A hidden run's
    // dialog has no user.
    void CountCancel();

protected:
    virtual Answer Show(LMessageBox& box);

private:
    friend class QuietScope;

    TaskResult RunWithoutWindow(const TaskFunction& work);
    void Record(std::string_view text);
    void Notify(const Question& notice);

    LWindow* m_owner;
    bool m_hidden = false;
    int m_quietScopes = 0;
    int m_openCount = 0;
    std::vector<std::string> m_openQuestions; // their titles, the innermost last
    std::optional<std::string> m_refusal;
    int m_texts = 0;
    int m_cancels = 0;
    std::optional<std::string> m_transcript;
    bool m_printNotices = false;
    std::vector<std::function<void()>> m_heldNotices;
};

// Each line on standard error after the program's name, with its control characters escaped.
void PrintLines(std::string_view text);

class QuietScope {
public:
    explicit QuietScope(Messages& messages, bool quiet = true) : m_messages(messages), m_count(quiet ? 1 : 0)
    {
        m_messages.m_quietScopes += m_count;
    }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;
    ~QuietScope() { m_messages.m_quietScopes -= m_count; }

private:
    Messages& m_messages;
    int m_count;
};

} // namespace tolvane
