// Buttons that open a wizard, which runs a job, and a property sheet.
#include "gallery_page.h"

#include "gui/controls/progress_wizard.h"

namespace tolvane {
namespace {

enum { kOpenWizard = 1, kOpenSheet };

// The base class is a parameter, so the same text page serves in the wizard and in the property
// sheet.
template <class Page>
class TextPage : public Page {
public:
    // Keeps the pointer and not a copy, so the text must outlive the page. The callers pass string
    // literals, which do.
    explicit TextPage(const char* text) : m_text(text) {}

    // The base depends on the template parameter, so its members are found only through "this".
    void OnInit() override { this->AddStaticTextAt(1, m_text, {}, 20, 0, 260, 60); }
    void OnSetActive() override { GalleryPage::Report(m_text); }

private:
    const char* m_text;
};

class JobPage : public LProgressWizard {
    void OnInit() override
    {
        // The two status lines and the progress bar are created before the base class's OnInit
        // runs.
        AddStaticTextAt(7602, "", {}, 20, 0, 360, kLineHeight);
        AddStaticTextAt(7603, "", {}, 20, 24, 360, kLineHeight);
        AddProgressBar(7605, 20, 60, 360);
        LProgressWizard::OnInit();
    }

    // Counts from 1, so the last step sets the progress to exactly 1. Forty waits of 25
    // milliseconds make the second that the page's subtitle promises.
    void Run() override
    {
        constexpr int kSteps = 40;
        ShowButtonsDisabled();
        SetStatusText("Copying files...");
        for (int step = 1; step <= kSteps; ++step) {
            SetStatusText(FormatString("File %d of %d", step, kSteps), 1);
            SetProgress(static_cast<double>(step) / kSteps);
            // A stop leaves at once, without the button press below that ends a full run.
            if (WaitForStop(25))
                return;
        }
        PressDefaultButton();
    }
};

class WizardsPage : public GalleryPage {
    void OnInit() override
    {
        AddPushButton(kOpenWizard, "Wizard...", 16, 16, 160, kLineHeight);
        AddPushButton(kOpenSheet, "Property Sheet...", 16, 48, 160, kLineHeight);
    }

    void OnCommand(int command, intptr_t extra) override
    {
        // The command number is printed before the dialog opens, and the outcome after it closes.
        GalleryPage::OnCommand(command, extra);
        if (command == kOpenWizard)
            Report(RunWizard() ? "finished" : "cancelled");
        else if (command == kOpenSheet)
            Report(RunSheet() ? "finished" : "cancelled");
    }

    bool RunWizard()
    {
        // The pages are declared before the wizard that refers to them, so they are destroyed
        // after it.
        TextPage<LWizardPage> welcome("Press Next to begin.");
        JobPage job;
        TextPage<LWizardPage> done("All files were copied.");
        LWizard wizard;
        wizard.AddPage(welcome, "Welcome", "This wizard pretends to copy some files", 200, 70, true);
        wizard.AddPage(job, "Copying", "This takes a second", 200, 70);
        wizard.AddPage(done, "Done", "There is nothing more to do", 200, 70);
        return wizard.DoModal(this, "Copy Wizard");
    }

    bool RunSheet()
    {
        // The same order of declaration as in RunWizard. The pages ask for different sizes, 300 by
        // 80 and 400 by 200.
        TextPage<LPropertyPage> general("A small page.");
        TextPage<LPropertyPage> advanced("A larger page.");
        LPropertySheet sheet;
        sheet.AddPage(general, "General", {300, 80});
        sheet.AddPage(advanced, "Advanced", {400, 200});
        return sheet.DoModal(this, "Properties");
    }
};

const RegisterGalleryPage<WizardsPage> g_page("wizard");

} // namespace
} // namespace tolvane
