#include "gui/controls/file_panels.h"

#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/path.h"
#include "gui/core/main_menu.h"
#include "gui/core/message_box.h"
#include "gui/core/window.h"
#include "gui/widgets/qt_conversions.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeView>

namespace tolvane {
namespace {

constexpr QSize kPanelSize(760, 480);
constexpr int kPlacesWidth = 140;

QList<QUrl> WithUsualPlaces(QList<QUrl> places)
{
    using Paths = QStandardPaths;
    for (const auto location :
         {Paths::DocumentsLocation, Paths::DownloadLocation, Paths::MusicLocation, Paths::MoviesLocation}) {
        const QString folder = Paths::writableLocation(location);
        if (IsFolder(FromQt(folder)) && !places.contains(QUrl::fromLocalFile(folder)))
            places.append(QUrl::fromLocalFile(folder));
    }
    return places;
}

// Qt's own dialog on every desktop: the others match file types by letter case, and cannot offer files and folders
// together.
class Panel : public QFileDialog {
public:
    Panel(LWindow* owner, const std::string& title, const std::string& folder, const std::string& prompt)
        : QFileDialog(owner && owner->GetView() ? owner->GetView()->window() : nullptr, ToQt(title))
    {
        setOptions(DontUseNativeDialog | HideNameFilterDetails | DontConfirmOverwrite);
        resize(kPanelSize);
        setDirectory(ToQt(IsFolder(folder) ? folder : GetHomeFolder()));
        setSidebarUrls(WithUsualPlaces(sidebarUrls()));
        if (const auto* details = findChild<QTreeView*>("treeView")) {
            details->header()->setStretchLastSection(false);
            details->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
            details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
            details->header()->setResizeContentsPrecision(0); // by the rows in sight, however many files there are
        }
        if (auto* splitter = findChild<QSplitter*>("splitter"))
            splitter->setSizes({kPlacesWidth, kPanelSize.width() - kPlacesWidth});

        if (!prompt.empty())
            setLabelText(Accept, ToQtCaption(prompt));
    }

    void OfferTypes(const ParsedFileTypes& types, int group, const char* label)
    {
        if (types.typeCount == 0)
            return;
        QStringList filters;
        for (const auto& [description, extensions] : types.groups) {
            const std::string patterns = extensions.empty() ? "*" : "*." + Join(extensions, " *.");
            filters.append(ToQt(description + " (" + patterns + ")"));
        }
        setNameFilters(filters);
        m_group = group >= 1 && group <= filters.size() ? group : 1;
        selectNameFilter(filters[m_group - 1]);
        // The dialog's own signal names a group by its description, which need not be unique.
        if (const auto* list = findChild<QComboBox*>("fileTypeCombo"))
            connect(list, &QComboBox::currentIndexChanged, this, [this](int index) { m_group = index + 1; });
        setLabelText(FileType, label);
    }

    // Counted from 1; 0 when no types are offered.
    int SelectedGroup() const { return m_group; }

    void AllowFoldersAmongFiles() { m_foldersAmongFiles = true; }

    // What was confirmed; empty when nothing was.
    QStringList Chosen() const { return m_typed.isEmpty() ? SelectedFiles() : QStringList{m_typed}; }

    void accept() override
    {
        const std::optional<QString> typed = TypedSingleName();
        const bool saving = acceptMode() == AcceptSave;
        if (typed && (saving || IsRegularFile(FromQt(*typed)))) {
            if (saving && !MayWrite(FromQt(*typed)))
                return;
            m_typed = *typed;
            return done(Accepted);
        }
        const QStringList chosen = SelectedFiles();
        const auto exists = [](const QString& path) { return FileExists(FromQt(path)); };
        if (m_foldersAmongFiles && !IsFolderTyped() && !chosen.isEmpty() &&
            std::all_of(chosen.begin(), chosen.end(), exists))
            done(Accepted); // the base class would open a folder
        else if (acceptMode() == AcceptOpen || chosen.isEmpty() || MayWrite(FromQt(chosen.front())))
            QFileDialog::accept();
    }

private:
    // While a name is typed the dialog selects what matches it in the list, and that selection can outlive a move to
    // another folder: a folder that was typed to open it would be chosen beside the file then chosen in it. What is
    // chosen in the folder on show is what counts; names typed with another folder stand as they are.
    QStringList SelectedFiles() const
    {
        QStringList chosen = selectedFiles();
        const QString shown = directory().absolutePath();
        const auto elsewhere = [&](const QString& path) { return QFileInfo(path).absolutePath() != shown; };
        if (!std::all_of(chosen.begin(), chosen.end(), elsewhere))
            chosen.removeIf(elsewhere);
        return chosen;
    }

    // The base class reads quotes in a typed name as the marks around several names, and so would save or open
    // another file than the one named. Where only one file can be meant, a name that holds quotes is taken whole.
    std::optional<QString> TypedSingleName() const
    {
        const auto* edit = findChild<QLineEdit*>("fileNameEdit");
        if (fileMode() == ExistingFiles || fileMode() == Directory || !edit || !edit->text().contains(u'"'))
            return std::nullopt;
        const QString path = QDir(directory()).absoluteFilePath(edit->text());
        return IsFolder(FromQt(path)) ? std::nullopt : std::optional(path);
    }

    // A folder named alone in the field is where the user means to go, as in any other panel.
    bool IsFolderTyped() const
    {
        const auto* edit = findChild<QLineEdit*>("fileNameEdit");
        return edit && !edit->text().isEmpty() && IsFolder(FromQt(QDir(directory()).absoluteFilePath(edit->text())));
    }

    static bool MayWrite(const std::string& path)
    {
        if (!IsRegularFile(path))
            return true;
        const std::string question =
            FormatString("\"%s\" already exists. Do you want to replace it?", GetFileName(path));
        LMessageBox box(nullptr, question, "Confirm Replace");
        box.style = AlertStyle::Warning;
        box.buttons = {"Cancel", "Replace"};
        box.escapeButton = 1;
        return box.Run() == 2;
    }

    int m_group = 0;
    bool m_foldersAmongFiles = false;
    QString m_typed;
};

struct Choice {
    std::vector<std::string> paths; // none when cancelled
    int group = 0;
};

// Runs the panel and deletes it, unless its owner has taken it along in the meantime.
Choice Run(const QPointer<Panel>& panel)
{
    DisableMainMenu();
    const bool confirmed = panel->exec() == QDialog::Accepted;
    EnableMainMenu();
    if (!panel)
        return {};
    Choice choice{.group = panel->SelectedGroup()};
    for (const QString& path : confirmed ? panel->Chosen() : QStringList())
        choice.paths.push_back(FromQt(path));
    delete panel;
    return choice;
}

std::optional<std::string> FirstOf(const std::vector<std::string>& paths)
{
    return paths.empty() ? std::nullopt : std::optional(paths.front());
}

enum class Opening { OneFile, Files, FilesOrFolders };

std::vector<std::string> RunOpenPanel(LWindow* owner, FilePanel& request, Opening opening)
{
    auto* panel = new Panel(owner, request.title, request.folder, request.prompt);
    panel->setFileMode(opening == Opening::OneFile ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
    if (opening == Opening::FilesOrFolders)
        panel->AllowFoldersAmongFiles();
    const ParsedFileTypes types = ParseFileTypeFilter(request.filter, request.defaultExtension);
    panel->OfferTypes(types, request.group > 0 ? request.group : types.defaultGroup, "Enable:");

    const Choice choice = Run(panel);
    if (!choice.paths.empty()) {
        request.folder = GetFolderPath(choice.paths.front());
        request.group = choice.group > 0 ? choice.group : request.group;
    }
    return choice.paths;
}

std::string ProposedName(std::string_view path, std::string_view defaultExtension)
{
    const std::string title = GetFileTitle(path);
    const std::string_view extension = WithoutLeadingDot(defaultExtension);
    return (title.empty() ? "Untitled" : title) + (extension.empty() ? "" : "." + std::string(extension));
}

// The buttons of the questions about an extension.
enum class Verdict { Repeat = 1, Cancel = 2, Keep = 3 };

Verdict CheckExtension(const LWindow* owner, const std::string& path, const std::string& wanted, int typeCount)
{
    const auto ask = [owner](const std::string& text, const char* title, const std::string& keepCaption) {
        LMessageBox box(owner, text, title);
        box.buttons = {"Repeat Selection", "Cancel", keepCaption};
        box.escapeButton = static_cast<int>(Verdict::Cancel);
        return static_cast<Verdict>(box.Run());
    };

    const std::string extension = GetFileExtension(path);
    if (wanted.empty())
        return Verdict::Keep;
    if (extension.empty())
        return ask(
            "You provided a file without an extension. Would you like to repeat the selection so you could add one?",
            "Selection Has No File Extension", "Proceed Without An Extension");
    if (typeCount > 1 || EqualsNoCase(WithoutLeadingDot(extension), WithoutLeadingDot(wanted)))
        return Verdict::Keep;
    return ask(FormatString("You provided a file with \"%s\" extension while the default is \"%s\". "
                            "Would you like to repeat the selection?",
                            extension, wanted),
               "Selection Has Different File Extension", "Use " + extension);
}

} // namespace

std::optional<std::string> ShowOpenFileDialog(LWindow* owner, FilePanel& panel)
{
    return FirstOf(RunOpenPanel(owner, panel, Opening::OneFile));
}

std::vector<std::string> ShowOpenFilesDialog(LWindow* owner, FilePanel& panel)
{
    return RunOpenPanel(owner, panel, Opening::Files);
}

std::vector<std::string> ShowOpenFilesOrFoldersDialog(LWindow* owner, FilePanel& panel)
{
    return RunOpenPanel(owner, panel, Opening::FilesOrFolders);
}

std::optional<std::string> ShowSaveFileDialog(LWindow* owner, FilePanel& request, std::string_view path)
{
    const ParsedFileTypes types = ParseFileTypeFilter(request.filter, request.defaultExtension);
    const std::string folder = IsFolder(GetFolderPath(path)) ? GetFolderPath(path) : request.folder;
    for (;;) {
        auto* panel = new Panel(owner, request.title, folder, request.prompt);
        panel->setAcceptMode(QFileDialog::AcceptSave);
        panel->OfferTypes(types, types.defaultGroup, "Format:");
        panel->selectFile(ToQt(ProposedName(path, request.defaultExtension)));

        const Choice choice = Run(panel);
        request.group = choice.group;
        if (choice.paths.empty())
            return std::nullopt;
        const std::string& chosen = choice.paths.front();
        const Verdict verdict = CheckExtension(owner, chosen, request.defaultExtension, types.typeCount);
        if (verdict == Verdict::Keep) {
            request.folder = GetFolderPath(chosen);
            return chosen;
        }
        if (verdict != Verdict::Repeat)
            return std::nullopt;
    }
}

std::optional<std::string> ShowChooseFolderDialog(LWindow* owner, const FolderPanel& request)
{
    std::string start = IsFolder(request.initialFolder) ? request.initialFolder : request.folder;
    if (!IsFolder(start))
        start = GetDocumentsFolder();
    auto* panel = new Panel(owner, request.title, start, request.prompt);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    return FirstOf(Run(panel).paths);
}

} // namespace tolvane
