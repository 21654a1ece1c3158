/*
 * Drives the open, save and folder panels as Qt dialogs and checks what they return and what they
 * write back into FilePanel. The Show calls return once the dialog is closed, so a Script is
 * filled beforehand with conditions and answers to use while the panel is up. OpenPanel and
 * ListedNames let those steps look into the dialog. Several tests pass the same FilePanel to more
 * than one call, and its folder and group then carry over.
 */
#include "base/file_system.h"
#include "gui/controls/file_panels.h"
#include "gui/widgets/qt_conversions.h"
#include "tests/gui/support/driver.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>

namespace tolvane {
namespace {

using test::TestPath;
using test::WriteTestFile;

const FileTypeFilter kImages{{"ISO Image (*.iso,*.img)", "*.iso;*.img;"}, {"Text", "*.txt"}, {"All Files", "*.*"}};

// Gives null while no modal widget is up or when it is of another kind, such as a message box, so
// the function itself can serve as a Script condition.
QFileDialog* OpenPanel()
{
    return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
}

LStringList ListedNames()
{
    // Stays empty without a panel or its list view, so a condition can poll it before the dialog
    // is there.
    LStringList names;
    const auto* list = OpenPanel() ? OpenPanel()->findChild<QListView*>("listView") : nullptr;
    for (int row = 0; list && row < list->model()->rowCount(list->rootIndex()); ++row)
        names.push_back(list->model()->index(row, 0, list->rootIndex()).data().toString().toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileTypeFilter, FindsTheGroupOfTheDefaultExtension)
{
    const ParsedFileTypes types = ParseFileTypeFilter(kImages, ".TXT");
    // The closing semicolon of the first pattern adds no empty extension, and *.* gives an empty
    // list. Groups count from 1 in defaultGroup: .TXT finds Text, at index 1, and gives 2, while
    // wav is in no group and gives 0.
    EXPECT_EQ(types.groups[0].extensions, (LStringList{"iso", "img"}));
    EXPECT_EQ(types.groups[2].extensions, LStringList{});
    EXPECT_EQ(types.typeCount, 3);
    EXPECT_EQ(types.defaultGroup, 2);
    EXPECT_EQ(ParseFileTypeFilter(kImages, "wav").defaultGroup, 0);
}

TEST(OpenPanel, FiltersWithoutRegardToCase)
{
    for (const char* name : {"discs/A.ISO", "discs/b.Img", "discs/c.txt"})
        WriteTestFile(name, "");
    // Group 1 goes before the default extension, which by itself would pick group 2, so the disc
    // images are listed first.
    FilePanel panel{.folder = TestPath("discs"), .filter = kImages, .defaultExtension = "txt", .group = 1};
    Script script;
    script.When(
        [] {
            return ListedNames() == LStringList{"A.ISO", "b.Img"};
        },
        [] { OpenPanel()->selectNameFilter(OpenPanel()->nameFilters()[2]); });
    script.When([] { return ListedNames().size() == 3; }, [] {});
    const std::string elsewhere = WriteTestFile("other/d.wav", "");
    script.AnswerFilePanel({elsewhere});

    EXPECT_EQ(ShowOpenFileDialog(nullptr, panel), elsewhere);
    EXPECT_EQ(panel.folder, TestPath("other"));
    EXPECT_EQ(panel.group, 3);

    script.AnswerFilePanel({});
    EXPECT_EQ(ShowOpenFilesDialog(nullptr, panel), LStringList{});
    EXPECT_EQ(panel.folder, TestPath("other"));
}

TEST(OpenPanel, TakesFilesAndFoldersTogetherOrAFolderAlone)
{
    const std::string file = WriteTestFile("data/a.txt", "");
    WriteTestFile("data/photos/b.txt", "");
    const std::string folder = TestPath("data/photos");
    TestWindow owner;
    FilePanel panel;
    Script script;
    script.AnswerFilePanel({file, folder});
    EXPECT_EQ(ShowOpenFilesOrFoldersDialog(&owner, panel), (LStringList{file, folder}));

    // Accepting with nothing picked returns the folder being shown. The initial folder does not
    // exist, so that is the one in folder.
    script.When(OpenPanel, [] { static_cast<QDialog*>(OpenPanel())->accept(); });
    EXPECT_EQ(ShowChooseFolderDialog(&owner, {.initialFolder = TestPath("missing"), .folder = folder}), folder);
}

// Return after a typed folder opens it; a folder chosen in the list and confirmed is taken.
TEST(OpenPanel, OpensATypedFolderAndTakesOneChosenInTheList)
{
    const std::string file = WriteTestFile("data/photos/b.txt", "");
    const std::string folder = TestPath("data/photos");
    TestWindow owner;
    FilePanel panel{.folder = TestPath("data")};
    const auto isIn = [](const std::string& path) {
        return [=] { return OpenPanel() && FromQt(OpenPanel()->directory().absolutePath()) == path; };
    };
    const auto type = [](const std::string& text) {
        OpenPanel()->findChild<QLineEdit*>("fileNameEdit")->setText(ToQt(text));
        static_cast<QDialog*>(OpenPanel())->accept();
    };
    Script script;
    // Accepting a typed folder moves the panel there and keeps it open, and the bare name b.txt is
    // then looked up in that folder.
    script.When(isIn(TestPath("data")), [&] { type(folder); });
    script.When(isIn(folder), [&] { type("b.txt"); });
    EXPECT_EQ(ShowOpenFilesOrFoldersDialog(&owner, panel), LStringList{file});

    script.When([] { return ListedNames() == LStringList{"photos"}; },
                [] {
                    auto* list = OpenPanel()->findChild<QListView*>("listView");
                    list->selectionModel()->select(list->model()->index(0, 0, list->rootIndex()),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    static_cast<QDialog*>(OpenPanel())->accept();
                });
    panel.folder = TestPath("data");
    EXPECT_EQ(ShowOpenFilesOrFoldersDialog(&owner, panel), LStringList{folder});
}

TEST(SavePanel, ProposesANameAndAsksBeforeReplacing)
{
    const std::string existing = WriteTestFile("out/Holiday.iso", "precious");
    FilePanel panel{.folder = "/", .filter = kImages, .defaultExtension = "iso"};
    Script script;
    // The proposal is accepted as it stands: Holiday.tvp has become Holiday.iso through the
    // default extension, and its own folder has replaced "/". Cancel leads back to the panel,
    // Replace ends it.
    script.When(OpenPanel, [] { static_cast<QDialog*>(OpenPanel())->accept(); });
    script.AnswerMessageBox("\"Holiday.iso\" already exists", "Cancel");
    script.AnswerFilePanel({existing});
    script.AnswerMessageBox("already exists", "Replace");

    EXPECT_EQ(ShowSaveFileDialog(nullptr, panel, TestPath("out/Holiday.tvp")), existing);
    EXPECT_EQ(panel.folder, TestPath("out"));
    // Agreeing to replace writes nothing; the old content is still there when the path is
    // returned.
    EXPECT_EQ(test::ReadText(existing), "precious");
}

TEST(FilePanels, TakeATypedNameWithQuotesWhole)
{
    const std::string quoted = TestPath("my \"best\" disc.tvp");
    FilePanel panel{.filter = {{"Project", "*.tvp"}}, .defaultExtension = "tvp"};
    Script script;
    script.AnswerFilePanel({quoted});
    EXPECT_EQ(ShowSaveFileDialog(nullptr, panel), quoted);

    WriteTestFile("my \"best\" disc.tvp", "");
    script.AnswerFilePanel({quoted});
    script.AnswerMessageBox("already exists", "Replace");
    script.AnswerFilePanel({quoted});
    EXPECT_EQ(ShowSaveFileDialog(nullptr, panel), quoted);
    EXPECT_EQ(ShowOpenFileDialog(nullptr, panel), quoted);
}

TEST(SavePanel, QuestionsAMissingOrUnexpectedExtension)
{
    FilePanel panel{.filter = {{"Project", "*.tvp"}}, .defaultExtension = "tvp"};
    Script script;
    script.AnswerFilePanel({TestPath("plain")});
    script.AnswerMessageBox("without an extension", "Repeat Selection");
    script.AnswerFilePanel({TestPath("disc.IMG")});
    script.AnswerMessageBox("with \".IMG\" extension while the default is \"tvp\"", "Use .IMG");
    EXPECT_EQ(ShowSaveFileDialog(nullptr, panel), TestPath("disc.IMG"));

    script.AnswerFilePanel({TestPath("plain")});
    script.AnswerMessageBox("without an extension", "Cancel");
    EXPECT_EQ(ShowSaveFileDialog(nullptr, panel), std::nullopt);

    panel = {.filter = kImages, .defaultExtension = "iso"};
    // IMG is not the default here either, but it shares a group with iso, so no question is
    // expected.
    script.AnswerFilePanel({TestPath("disc.IMG")});
    EXPECT_EQ(ShowSaveFileDialog(nullptr, panel), TestPath("disc.IMG"));
}

} // namespace
} // namespace tolvane
