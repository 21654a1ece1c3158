// The parts of the driver that no other test of the toolkit leans on, but the application's tests do.
#include "gui/core/drag_drop.h"
#include "gui/widgets/qt_conversions.h"
#include "tests/gui/support/driver.h"
#include "tests/support/files.h"

#include <gmock/gmock.h>

#include <QFileDialog>

namespace tolvane {
namespace {

TEST(Driver, AnswersFilePanelsOfEveryKind)
{
    const std::string first = test::WriteTestFile("music/a b.wav", "");
    const std::string second = test::WriteTestFile("music/c.wav", "");
    // The panel for a new file gets a path that is not written beforehand, and the directory
    // exists because the two files were put into it. The empty list stands for a cancelled panel.
    const std::pair<QFileDialog::FileMode, std::vector<std::string>> cases[] = {
        {QFileDialog::ExistingFile, {first}},
        {QFileDialog::ExistingFiles, {first, second}},
        {QFileDialog::AnyFile, {test::TestPath("new.iso")}},
        {QFileDialog::Directory, {test::TestPath("music")}},
        {QFileDialog::ExistingFile, {}},
    };
    for (const auto& [mode, paths] : cases) {
        Script script;
        script.AnswerFilePanel(paths);
        QFileDialog panel;
        panel.setFileMode(mode);
        std::vector<std::string> chosen;
        // exec() has to finish before the selection is read. A cancelled panel yields an empty
        // list, which equals the empty paths of the last case.
        for (const QString& path : panel.exec() ? panel.selectedFiles() : QStringList())
            chosen.push_back(FromQt(path));
        EXPECT_EQ(chosen, paths);
    }
}

TEST(Driver, DropsFiles)
{
    // Declared before the window, so the handler is still alive when the window is destroyed.
    struct : LDragDropHandler {
        void OnDropFiles(const DraggedFileList& paths) override { dropped = paths; }
        DraggedFileList dropped;
    } handler;
    TestWindow window;
    handler.Attach(window);
    const std::string path = test::WriteTestFile("a.wav", "");
    Driver(window).DropFiles({path});
    // The drop need not have arrived when DropFiles returns, so the test waits for it.
    EXPECT_TRUE(Eventually([&] { return !handler.dropped.empty(); }));
    EXPECT_THAT(handler.dropped, testing::ElementsAre(path));
}

} // namespace
} // namespace tolvane
