/*
 * Fetches the list of templates on offer, lets the user check some of them and installs those.
 * CheckForNewTemplates is the way in: FetchOffers downloads the manifest and reduces it to a list,
 * and the dialog opens only when that list has entries. The dialog keeps the list unchanged and
 * ties each row to its entry by index alone. Confirming downloads the checked entries behind a
 * progress window and then reports what was installed and what was not.
 */
#include "app/video/menus/template_download_dialog.h"

#include "gui/core/progress_window.h"
#include "services/components/signed_package.h"
#include "services/servers.h"

namespace tolvane {
namespace {

// Builds the closing report, with the installed names first and then one line for each failure
// with its reason.
std::string DescribeInstalled(const TemplateManifestEntries& entries, const std::vector<TemplateInstallFailure>& failed)
{
    std::string text = entries.empty() ? "Update complete.  No templates were installed."
                                       : "Update complete.  The following templates\nwere successfully installed:\n\n";
    for (const TemplateManifestEntry& entry : entries)
        text += entry.name + "\n";
    // Sets the failures off by one blank line. After a list of names the last line is already
    // ended, so one line break is enough, while the sentence for an empty list needs two.
    if (!failed.empty())
        text += entries.empty() ? "\n\n" : "\n";
    for (const TemplateInstallFailure& failure : failed)
        text += FormatString("Could not install %s: %s.\n", failure.name, failure.reason);
    return text;
}

// Says why when there is nothing to choose from.
TemplateManifestEntries FetchOffers(LWindow& parent)
{
    if (!HasServer(Server::Templates)) {
        parent.InfoBox("No template server has been set up, so there are no further templates to download.",
                       "Templates");
        return {};
    }
    if (!HasSigningKey()) {
        parent.InfoBox("No signing key has been set up to check templates with, so none can be downloaded.",
                       "Templates");
        return {};
    }
    HttpResponse manifest;
    // The task fills manifest by reference. It is read only after RunModal has returned, when the
    // result is known.
    const TaskResult result = LProgressWindow("Downloading manifest").RunModal(&parent, [&](LTaskContext& task) {
        manifest = DownloadTemplateManifest(task);
        return manifest.result;
    });
    // A status other than 0 means that the server answered. A cancelled download matches neither
    // branch and so ends without a message.
    if (result == TaskResult::Failed && manifest.status != 0) {
        // The server was there, so the connection is not what to look at.
        parent.ErrorBox(
            FormatString("The list of templates could not be downloaded: %s.",
                         manifest.failure.empty() ? "the server's answer was not accepted" : manifest.failure),
            "Network Error");
    } else if (result == TaskResult::Failed) {
        const std::string text = "Could not connect to server. Make sure this computer has an active internet "
                                 "connection or try again at a later time.";
        parent.ErrorBox(
            manifest.failure.empty() ? text : FormatString("%s\n\nThe download failed: %s.", text, manifest.failure),
            "Network Error");
    }
    if (result != TaskResult::Done)
        return {};

    // No value means that the list could not be worked out, and an empty list means that there is
    // nothing new. The user is told which it was, but the caller gets an empty list for both and
    // opens no dialog.
    const std::optional<TemplateManifestEntries> offers = ListOfferedTemplates();
    if (!offers)
        parent.ErrorBox("Could not resolve templates to download at this time. Please try again at a later time.",
                        "Error");
    else if (offers->empty())
        parent.InfoBox("All templates are up to date.", "Update Complete");
    return offers.value_or(TemplateManifestEntries());
}

} // namespace

// The result of the dialog is not looked at: once it has been shown the answer is true, and
// TemplatesPanel reloads its gallery.
bool CheckForNewTemplates(LWindow& parent)
{
    TemplateManifestEntries offers = FetchOffers(parent);
    if (offers.empty())
        return false;
    // An installation that was cancelled may have finished some of its templates.
    TemplateDownloadDialog(std::move(offers)).Run(&parent);
    return true;
}

TemplateDownloadDialog::TemplateDownloadDialog(TemplateManifestEntries entries)
    : StandardDialog({"Select Templates", 600, 382, "selecttemplatedownload", "Download", true, kSelectAll}),
      m_entries(std::move(entries))
{}

void TemplateDownloadDialog::CreateControls()
{
    AddStaticTextAt(kText,
                    "The following templates are available.  Check the templates to download and install and click "
                    "the Download button when finished.",
                    {}, 18, 14, 564, 55);
    AddListView(kList, {.noHorizontalScroller = true}, 18, 81, 564, 238);
    SetListViewColumns(kList, {{.title = "Template", .resizable = true}});
    SetListCheckboxColumn(kList);
    SetListCheckChangeCommand(kList, kCheckChanged);
    // Rows are added in the order of m_entries, and GetCheckedEntries takes row 2 to be
    // m_entries[2]. A list that was sorted or filtered would install the wrong templates.
    for (const TemplateManifestEntry& entry : m_entries)
        AddListRow(kList, entry.isUpdate ? entry.name + " (new version)" : entry.name);

    AddButton(kSelectAll, "Unselect All"); // the longer of its captions gives it its width
}

TemplateManifestEntries TemplateDownloadDialog::GetCheckedEntries() const
{
    TemplateManifestEntries checked;
    for (size_t row = 0; row < m_entries.size(); ++row) {
        if (IsListRowChecked(kList, int(row)))
            checked.push_back(m_entries[row]);
    }
    return checked;
}

// The Download button needs at least one check. The other button names what its next click will
// do, by the same test that OnCommand uses.
void TemplateDownloadDialog::UpdateControls()
{
    EnableControl(kCommandOk, !GetCheckedEntries().empty());
    SetButtonText(kSelectAll, AreAllChecked() ? "Unselect All" : "Select All");
}

void TemplateDownloadDialog::OnCommand(int command, intptr_t extra)
{
    if (command != kSelectAll)
        return StandardDialog::OnCommand(command, extra);
    // Worked out once, before any row changes. Asked again inside the loop, with three rows
    // checked, it would uncheck the first, find that not all were checked any more, and check the
    // rest. A partly checked list becomes fully checked first.
    const bool check = !AreAllChecked();
    for (int row = 0; row < GetListRowCount(kList); ++row)
        SetListRowCheck(kList, row, check);
}

// Returns true only after an installation that ran to its end. With nothing checked, or when the
// task was cancelled or failed, it returns false before the report.
bool TemplateDownloadDialog::OnOK()
{
    // The task works on this local list by reference, and the report names what the list holds
    // once the task is done.
    TemplateManifestEntries chosen = GetCheckedEntries();
    std::vector<TemplateInstallFailure> failed;
    const auto install = [&](LTaskContext& task) { return DownloadTemplateArchive(task, chosen, &failed); };
    if (chosen.empty() || LProgressWindow("Installing Templates").RunModal(this, install) != TaskResult::Done)
        return false;
    InfoBox(DescribeInstalled(chosen, failed), "Update Complete");
    return true;
}

} // namespace tolvane
