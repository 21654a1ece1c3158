// The suite launcher: the maker's other programs by category, each a click from running.
#pragma once

#include "app/services/suite_controls.h"
#include "base/date_time.h"
#include "gui/core/dialog_window.h"
#include "services/suite/programs.h"

namespace tolvane {

// Makes a picture of a window clickable.
class LClickRegionHandler : public LMouseHandler {
public:
    void AddRegion(LWindow& window, int id, int command, std::string_view toolTip);
    void OnLButtonDown(int, int) override { m_window.PostCommand(m_command); }

private:
    WindowRef m_window;
    int m_command = kNoCommand;
};

class SuiteDialog : public LDialogWindow, private SuiteListener {
public:
    enum ControlId {
        kTabs = 101,
        kTiles = 102,
        kFeatured = 103,
        kSearchIcon = 104,
        kSearchText = 105,
        kSearch = 106,
        kCatalogueIcon = 107,
        kCatalogue = 108,
        kNewsletterIcon = 109,
        kNewsletter = 110,
        kLogo = 113,
    };

    // Without a name, the tab that was showing last.
    explicit SuiteDialog(std::string_view initialTab) : m_initialTab(initialTab) {}
    ~SuiteDialog() override { DestroyWindow(); }

    // Without a parent this product is listed too.
    void ShowSuiteDialog(LWindow* parent);

    const SuiteProgramList& GetTileList() const { return m_tiles; }

    void OnInit() override;
    void OnDestroy() override;
    bool OnOK() override;
    void OnCommand(int command, intptr_t extra) override;
    void OnHelp() override;

private:
    // Each returns the y below what it has added. The last two add nothing that would lead nowhere.
    int AddLists(int y);
    int AddSearchRow(int y);
    int AddLinks(int y);

    void FillTabs();
    void RebuildLists();
    std::string GetCurrentTabLabel() const { return GetTabLabel(kTabs, GetCurrentTab(kTabs)); }
    void Search();
    bool Install(const ProductLinkInfo& link);

    void StartSuiteProgram(SuiteItem item) override;
    void ShowContextMenu(SuiteItem item) override;
    void OpenSuiteProgramPage(const SuiteProgramRow& program) override;

    std::string m_initialTab;
    bool m_standalone = false;
    LDateTime m_opened = 0;
    SuiteItem m_contextItem;
    SuiteProgramList m_tiles{*this};
    SuiteFeaturedTasks m_featured{*this};
    LClickRegionHandler m_logo;
};

} // namespace tolvane
