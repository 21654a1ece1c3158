// A modal dialog that leads through pages, each under a title and a subtitle, with Back, Next and Finish.
#pragma once

#include "gui/controls/property_page.h"

#include <optional>

namespace tolvane {

class LModalSessionWait;
class LWizard;

// Also the ids of their buttons. Next is kCommandOk.
constexpr int kCommandBack = CommandId("Back");
constexpr int kCommandFinish = CommandId("fin!");

// Its window is created when it is first shown. OnOK is asked before it is left forwards, and OnCancel before the
// wizard is cancelled.
class LWizardPage : public LPropertyPage {
public:
    // Next and Back skip a page that answers false.
    virtual bool IsPageEnabled() { return true; }
    // A session that the wizard keeps open while the page is shown.
    virtual LModalSessionWait* GetModalSession() { return nullptr; }

    void Close() override;
    void OnHelp() override;

    // The wizard's buttons. Each of the first two also enables the other's button.
    void EnableNext(bool enable) { EnableBackAndNext(true, enable); }
    void EnableBack(bool enable) { EnableBackAndNext(enable, true); }
    void ShowNext(bool show) { ShowButton(kCommandOk, show); }
    void ShowFinish(bool show) { ShowButton(kCommandFinish, show); }
    void ShowCancel(bool show) { ShowButton(kCommandCancel, show); }
    void ShowFinishOnly();
    // The page's usual buttons, disabled.
    void ShowButtonsDisabled();
    void PressDefaultButton();

    // Has the wizard move on as soon as it has shown this page.
    void RequestAdvance() { m_advanceRequested = true; }

    // Null unless the wizard is open.
    LWizard* GetWizard() const;

private:
    friend class LWizard;

    struct Buttons {
        bool back = true;
        bool next = true;
        bool finish = false;
        bool help = false;
    };

    void EnableBackAndNext(bool back, bool next);
    void ShowButton(int id, bool show);

    WindowRef m_wizard;
    Buttons m_buttons;
    bool m_advanceRequested = false;
};

class LWizard : public LDialogWindow {
public:
    // Pages must outlive the run. The first form takes its size in units of two pixels.
    void AddPage(LWizardPage& page, std::string_view title, std::string_view subtitle, int halfWidth, int halfHeight,
                 bool showHelp = false);
    void AddPageWithData(LWizardPage& page, const LDialogGenData& data, std::string_view title,
                         std::string_view subtitle, bool showHelp = false);

    // True when it was finished, false when it was cancelled.
    bool DoModal(LWindow* parent, std::string_view title);
    using LDialogWindow::DoModal;

    void SetCancelText(std::string_view text);
    void SetFinishText(std::string_view text);

    // Past the last enabled page this finishes.
    void GoNext();
    void GoBack();
    void Finish();
    LWizardPage* GetCurrentPage() const { return m_current < 0 ? nullptr : m_pages[m_current].page; }

    void OnInit() override;
    void OnWindowReady() override;
    bool OnCancel() override;
    void UpdateControls() override;
    void OnCommand(int command, intptr_t extra) override;
    void OnHelp() override;

private:
    friend class LWizardPage;

    struct Entry {
        LWizardPage* page;
        std::string title;
        std::string subtitle;
        LDialogGenData data;
    };

    PixelRect PageArea() const;
    PixelSize DialogSize() const;
    void AddFrame();
    void LayoutButtons();
    void ShowButtons(const LWizardPage::Buttons& buttons, bool enabled);

    void SelectPage(int index);
    // The nearest enabled page in the direction of `step`.
    std::optional<int> FindEnabledPage(int step) const;
    // False when the page refuses, or the wizard has gone meanwhile.
    bool LeaveForwards();
    bool LeavePage();

    std::vector<Entry> m_pages;
    int m_current = -1;
    PixelSize m_largestPage;
};

} // namespace tolvane
