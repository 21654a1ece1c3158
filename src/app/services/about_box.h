// The about box: the product and its version, and the libraries that it is made with.
#pragma once

#include "gui/core/dialog_window.h"

namespace tolvane {

class LAboutBox : public LDialogWindow {
public:
    enum ControlId {
        kImage = 101,
        kName = 102,
        kVersion = 103,
        kDistributor = 104,
        kLink = 107,
        kTabs = 108,
        kText = 110
    };

    void OnInit() override;
    void OnCommand(int command, intptr_t extra) override;

private:
    void AddAboutPage();
    void ShowPage(bool about);
};

void ShowAboutBox(LWindow* parent);

// The distributor's address, else the product's page; empty when there is neither.
std::string GetDistributorUrl();

} // namespace tolvane
