/*
 * Runs real modal wizards and a property sheet, and checks which pages appear, which buttons they
 * offer and what the modal call returns. A test first registers script actions and then blocks in
 * DoModal, so the actions drive the window from inside that loop. Logged pages write their
 * arrivals and departures to one shared string, which is compared after the window has closed.
 */
#include "gui/controls/progress_wizard.h"
#include "tests/gui/support/driver.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Logs "+name" when it is shown and "-name" when it is left.
template <class Base>
struct Logged : Base {
    Logged(std::string& pageLog, char pageName) : log(pageLog), name(pageName) {}

    void OnSetActive() override { log += {'+', name}; }
    void OnKillActive() override { log += {'-', name}; }
    bool OnOK() override { return agrees; }
    bool OnCancel() override { return agrees; }

    std::string& log;
    char name;
    bool agrees = true;
};

struct Page : Logged<LWizardPage> {
    using Logged::Logged;
    bool IsPageEnabled() override { return enabled; }

    bool enabled = true;
};

struct JobPage : LProgressWizard {
    // The label 7602 is added before the base class's OnInit runs. The job test expects its
    // "stale" text to be gone by the time the job starts.
    void OnInit() override
    {
        AddStaticTextAt(7602, "stale", {}, 0, 0, 200, 20);
        LProgressWizard::OnInit();
    }
    void Run() override { job(); }
    void UpdateControls() override { EnableNext(false); }

    std::function<void()> job;
};

class Wizard : public testing::Test {
protected:
    bool Run(std::initializer_list<LWizardPage*> pages)
    {
        for (LWizardPage* page : pages)
            m_wizard.AddPage(*page, "Title", "Subtitle", 200, 60);
        return m_wizard.DoModal(nullptr, "Setup");
    }

    // Condition and action run later, inside DoModal. The page is therefore held by reference and
    // must outlive the script, while the action is copied. The Driver is made only when the page
    // shows, because the wizard has no window before Run.
    void OnceShowing(const LWizardPage& page, const std::function<void(Driver&)>& action)
    {
        m_script.When([this, &page] { return m_wizard.GetCurrentPage() == &page; },
                      [this, action] {
                          Driver user(m_wizard);
                          action(user);
                      });
    }

    // Joins the titles of the visible buttons in the order Back, OK, Finish. The OK button carries
    // "Next", so the first of several pages gives "Next" and the last one "BackFinish".
    std::string Buttons() const
    {
        std::string shown;
        for (const int id : {kCommandBack, kCommandOk, kCommandFinish})
            shown += m_wizard.IsControlVisible(id) ? m_wizard.GetButtonText(id) : "";
        return shown;
    }

    // Declared before the pages and so destroyed after them, because they hold a reference to it.
    std::string m_log;
    Page m_a{m_log, 'a'}, m_b{m_log, 'b'}, m_c{m_log, 'c'};
    JobPage m_job;
    LWizard m_wizard;
    Script m_script;
};

TEST_F(Wizard, WalksBothWaysOverEnabledPages)
{
    m_b.enabled = false;
    OnceShowing(m_a, [&](Driver& user) {
        EXPECT_EQ(Buttons(), "Next");
        user.PressKey(kKeyReturn);
        EXPECT_EQ(Buttons(), "BackFinish");
        EXPECT_FALSE(m_a.IsShowing());
        user.Click(kCommandBack);
        user.Click(kCommandOk);
        m_wizard.SetFinishText("Finish and start the program now");
        EXPECT_LT(m_wizard.GetControlRect(kCommandBack).Right(), m_wizard.GetControlRect(kCommandFinish).x);
        user.Click(kCommandFinish);
    });
    EXPECT_TRUE(Run({&m_a, &m_b, &m_c}));
    // Return leads from a to c because b is disabled, Back returns to a, OK leads to c again, and
    // Finish leaves c.
    EXPECT_EQ(m_log, "+a-a+c-c+a-a+c-c");
    EXPECT_FALSE(m_a.IsWindow());
}

TEST_F(Wizard, APageMayRefuseToBeLeft)
{
    m_a.agrees = false;
    OnceShowing(m_a, [&](Driver& user) {
        EXPECT_EQ(Buttons(), "Finish");
        user.PressKey(kKeyReturn);
        user.PressKey(kKeyEscape);
        EXPECT_TRUE(m_wizard.IsWindow());
        m_a.agrees = true;
        m_a.Close();
    });
    EXPECT_FALSE(Run({&m_a}));
    // Cancelling ends the wizard without OnKillActive, so there is no "-a".
    EXPECT_EQ(m_log, "+a");
}

TEST_F(Wizard, AJobReportsAndMovesOn)
{
    // Asked for before the wizard runs, this makes page a move on without a click. With c disabled
    // the job page is the last one, so its default button finishes the wizard and also marks the
    // job as cancelled.
    m_a.RequestAdvance();
    m_c.enabled = false;
    m_job.job = [&] {
        EXPECT_EQ(m_job.GetStaticText(7602), "");
        m_job.SetStatusText("Copying");
        m_job.SetStatusText("nowhere", 3);
        EXPECT_EQ(m_job.GetStaticText(7602), "Copying");
        EXPECT_FALSE(m_job.IsCancelled());
        m_job.PressDefaultButton();
        EXPECT_TRUE(m_job.IsCancelled());
    };
    EXPECT_TRUE(Run({&m_a, &m_job, &m_c}));
}

TEST_F(Wizard, CancelEndsARunningJob)
{
    bool running = false;
    bool stopped = false;
    m_job.job = [&] {
        running = true;
        stopped = m_job.WaitForStop();
    };
    // Waiting for the flag keeps the click from coming before the job has begun.
    m_script.When([&] { return running; }, [&] { Driver(m_wizard).Click(kCommandCancel); });
    EXPECT_FALSE(Run({&m_job, &m_c}));
    EXPECT_TRUE(stopped);
}

TEST(PropertySheet, FitsItselfToThePageOfTheChosenTab)
{
    std::string log;
    Logged<LPropertyPage> small(log, 's'), large(log, 'l');
    LPropertySheet sheet;
    sheet.AddPage(small, "Small", {300, 80});
    sheet.AddPage(large, "Large", {400, 200});

    Script script;
    script.InDialog("Properties", [&](Driver& user) {
        EXPECT_FALSE(large.WasActivated());
        user.Click(75, {100, 10});
        // The sheet has grown to the 400 pixels of the large page plus 32 around it.
        EXPECT_EQ(sheet.GetClientSize().width, 432);
        large.Close();
    });
    EXPECT_FALSE(sheet.DoModal(nullptr, "Properties"));
    EXPECT_EQ(log, "+s-s+l");
}

TEST_F(Wizard, AJobPageRulesTheButtonsOnlyWhileItIsShown)
{
    m_job.job = [&] {
        EXPECT_FALSE(m_wizard.IsControlEnabled(kCommandOk));
        // Moves on to page a although the Next button is disabled at this moment.
        m_job.PressDefaultButton();
    };
    OnceShowing(m_a, [&](Driver&) {
        EXPECT_TRUE(m_wizard.IsControlEnabled(kCommandOk));
        // Ends the wizard with success from a middle page, so c is never shown.
        m_wizard.Finish();
    });
    EXPECT_TRUE(Run({&m_job, &m_a, &m_c}));
}

} // namespace
} // namespace tolvane
