/*
 * Plays a queue of prepared steps against whatever modal windows and menus come up, driven by a
 * main loop timer that rearms itself. The public calls append steps, each with a test for whether
 * it is due and an action; Poll looks at the front step alone, so one that is not due holds back
 * those behind it. As the timer goes on inside nested event loops, a step whose action opens
 * another modal window is still on the stack while the next one runs. When nothing becomes due for
 * too long, GiveUp fails the test and closes what is in front.
 */
#include "tests/gui/support/driver.h"

#include "base/main_loop.h"
#include "base/text.h"
#include "gui/widgets/qt_conversions.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

namespace tolvane {
namespace {

// Limits are counted in polls, not read from a clock: 12,000 polls of 5 ms make at least a minute,
// 400 make two seconds.
constexpr int kPollMs = 5;
constexpr int kPollsBeforeGivingUp = 60'000 / kPollMs;
constexpr int kPollsBeforeUnexpected = 2'000 / kPollMs;

template <typename Widget>
Widget* InFront()
{
    return qobject_cast<Widget*>(QApplication::activeModalWidget());
}

QString TextOf(const QMessageBox& box)
{
    return box.text() + u'\n' + box.informativeText();
}

// Mnemonic marks are dropped on both sides, so the caption "Erase" finds a button labelled
// "&Erase". Without a match the first button is clicked once the failure is noted, since the box
// would otherwise stay open and block its caller.
void PressButton(const QMessageBox& box, const QString& caption)
{
    for (QAbstractButton* button : box.buttons()) {
        if (CopyWithoutMnemonics(FromQt(button->text())) == CopyWithoutMnemonics(FromQt(caption)))
            return button->click();
    }
    ADD_FAILURE() << "no button " << FromQt(caption) << " in: " << FromQt(TextOf(box));
    box.buttons().front()->click();
}

void ChooseFiles(QFileDialog& panel, const std::vector<std::string>& paths)
{
    if (paths.empty())
        return panel.reject();
    // One path is typed whole. Several are typed as quoted bare names, such as "a.wav" "b.wav",
    // and the folder of the first path stands for them all.
    QString typed;
    for (const std::string& path : paths)
        typed += paths.size() == 1 ? ToQt(path) : u'"' + QFileInfo(ToQt(path)).fileName() + QStringLiteral("\" ");
    panel.setDirectory(QFileInfo(ToQt(paths.front())).absolutePath());
    panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
    // QFileDialog declares accept as protected, while QDialog has it public; the call is virtual,
    // so the file dialog's own version still runs.
    static_cast<QDialog&>(panel).accept();
}

} // namespace

Script::Script() : m_timer(StartMainLoopTimer(0, [this] { Poll(); })) {}

Script::~Script()
{
    CancelMainLoopTimer(m_timer);
    for (const Step& step : m_steps)
        ADD_FAILURE() << "never came: " << step.description;
}

void Script::Poll()
{
    // First, because a step may open the window that the next one is waiting for.
    m_timer = StartMainLoopTimer(kPollMs, [this] { Poll(); });

    if (!m_steps.empty() && m_steps.front().isDue()) {
        // The step leaves the queue before it runs, since its action may enter a nested loop whose
        // polls look at the front again. The local copy keeps the closure alive meanwhile.
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        m_idlePolls = 0;
        step.run();
        return;
    }
    // An open QDialog counts even with no steps left, which is how an unexpected box gets noticed
    // after two seconds. Steps waiting with no such dialog in front have a minute.
    const bool blocked = InFront<QDialog>() != nullptr;
    m_idlePolls = blocked || !m_steps.empty() ? m_idlePolls + 1 : 0;
    if (m_idlePolls > (blocked ? kPollsBeforeUnexpected : kPollsBeforeGivingUp))
        GiveUp();
}

void Script::GiveUp()
{
    m_idlePolls = 0;
    if (QDialog* dialog = InFront<QDialog>()) {
        const auto* box = InFront<QMessageBox>();
        ADD_FAILURE() << "unexpected: " << FromQt(box ? TextOf(*box) : dialog->windowTitle());
        dialog->done(0);
    } else if (LWindow* window = GetModalWindow()) {
        ADD_FAILURE() << "stuck in: " << window->GetTitle();
        window->Close();
    }
}

void Script::AnswerMessageBox(std::string_view text, std::string_view button, bool tickCheckBox)
{
    m_steps.push_back(
        {"message box: " + std::string(text),
         [part = ToQt(text)] { return InFront<QMessageBox>() && TextOf(*InFront<QMessageBox>()).contains(part); },
         [caption = ToQtCaption(button), tickCheckBox] {
             // The box can be dereferenced here because Poll has called the due test just before,
             // with no events handled in between.
             const QMessageBox& box = *InFront<QMessageBox>();
             if (tickCheckBox && box.checkBox())
                 box.checkBox()->setChecked(true);
             PressButton(box, caption);
         }});
}

void Script::PressReturnInMessageBox(std::string_view text)
{
    m_steps.push_back(
        {"Return in message box: " + std::string(text),
         [part = ToQt(text)] { return InFront<QMessageBox>() && TextOf(*InFront<QMessageBox>()).contains(part); },
         [] { QTest::keyClick(InFront<QMessageBox>(), Qt::Key_Return); }});
}

void Script::AnswerFilePanel(std::vector<std::string> paths)
{
    // A panel that is still taking an earlier answer is in front again as soon as a question it asked has closed, and
    // a poll can come before that question's loop has returned. It is not the next panel.
    const auto isInFront = [this] { return InFront<QFileDialog>() && InFront<QFileDialog>() != m_busyPanel; };
    m_steps.push_back({"file panel", isInFront, [this, paths = std::move(paths)] {
                           QFileDialog& panel = *InFront<QFileDialog>();
                           const QObject* outer = std::exchange(m_busyPanel, &panel);
                           ChooseFiles(panel, paths);
                           m_busyPanel = outer;
                       }});
}

void Script::ChoosePopupItem(std::string_view title)
{
    const auto popup = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    const auto choose = [popup, caption = ToQtCaption(title)] {
        QMenu* menu = popup();
        for (QAction* action : menu->actions()) {
            // A menu text may carry a shortcut after a tab: "Open...", a tab and "Ctrl+O" are
            // compared as "Open...".
            if (action->isEnabled() && action->text().section(u'\t', 0, 0) == caption) {
                menu->setActiveAction(action);
                return QTest::keyClick(menu, Qt::Key_Return);
            }
        }
        ADD_FAILURE() << "no usable menu item " << FromQt(caption);
        menu->close();
    };
    m_steps.push_back({"menu with " + std::string(title), [popup] { return popup() != nullptr; }, choose});
}

void Script::InDialog(std::string_view title, std::function<void(Driver&)> action)
{
    const auto isInFront = [this, part = std::string(title)] {
        const LWindow* window = GetModalWindow();
        return window && window->IsWindow() && window != m_busyDialog.Get() &&
               window->GetTitle().find(part) != std::string::npos;
    };
    m_steps.push_back({"dialog: " + std::string(title), isInFront, [this, action = std::move(action)] {
                           Driver dialog(*GetModalWindow());
                           const WindowRef outer = std::exchange(m_busyDialog, WindowRef(dialog.Window()));
                           action(dialog);
                           m_busyDialog = outer;
                       }});
}

void Script::When(std::function<bool()> condition, std::function<void()> action)
{
    m_steps.push_back({"a condition", std::move(condition), std::move(action)});
}

void Script::Wait()
{
    EXPECT_TRUE(Eventually([this] { return m_steps.empty(); }));
}

} // namespace tolvane
