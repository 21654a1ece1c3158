// One page of a dialog that has several, and the dialog that shows such pages as tabs.
#pragma once

#include "gui/core/embedded_window.h"

namespace tolvane {

class LPropertySheet;

class LPropertyPage : public LEmbeddedWindow {
public:
    // It has become the visible page.
    virtual void OnSetActive() {}
    // It is about to be left, for another page or for good.
    virtual void OnKillActive() {}

    // Ends the sheet, if the page is in one.
    void EndDialog(int command) override;

    // Whether a sheet has shown it.
    bool WasActivated() const { return m_activated; }

private:
    friend class LPropertySheet;

    LPropertySheet* m_sheet = nullptr;
    bool m_activated = false;
};

// Takes the size of the page that it shows. No window of the program is a property sheet (the wizard hosts every
// page); the sheet is the toolkit's general host for pages, kept for windows that want tabs of pages.
class LPropertySheet : public LDialogWindow {
public:
    // The page must outlive the run.
    void AddPage(LPropertyPage& page, std::string_view label, PixelSize size);
    // True when it ended with OK.
    bool DoModal(LWindow* parent, std::string_view title);
    using LDialogWindow::DoModal;

    void OnInit() override;
    // Asks every page that has been shown.
    bool OnOK() override;
    void OnCommand(int command, intptr_t extra) override;

private:
    struct Entry {
        LPropertyPage* page;
        std::string label;
        PixelSize size;
    };

    void ShowPage(const Entry& entry);
    PixelRect FitTo(PixelSize page);

    std::vector<Entry> m_pages;
    LPropertyPage* m_current = nullptr;
};

} // namespace tolvane
