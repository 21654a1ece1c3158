// Lets the user pick and install the menu templates that the server offers.
#pragma once

#include "app/dialogs/standard_dialog.h"
#include "authoring/menus/template_download.h"

namespace tolvane {

// Asks the server and runs the dialog. True when templates may have been installed.
bool CheckForNewTemplates(LWindow& parent);

class TemplateDownloadDialog : public StandardDialog {
public:
    enum Id { kText = 102, kList = 103, kSelectAll = 104, kCheckChanged = 1000 };

    explicit TemplateDownloadDialog(TemplateManifestEntries entries);

private:
    void CreateControls() override;
    bool OnOK() override;
    void UpdateControls() override;
    void OnCommand(int command, intptr_t extra) override;

    TemplateManifestEntries GetCheckedEntries() const;
    bool AreAllChecked() const { return GetCheckedEntries().size() == m_entries.size(); }

    const TemplateManifestEntries m_entries; // one for each row
};

} // namespace tolvane
