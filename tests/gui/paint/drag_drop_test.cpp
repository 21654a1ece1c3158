/*
 * Tests how a window receives dropped files, how data types are named and how text goes through
 * the clipboard. Drops come in two ways: as raw Qt events with a URL list, as another program
 * would send them, or through the test driver with a list of paths. Either way they end in a
 * catcher attached to the window. Delivery may come after the event, so the tests wait for the
 * catcher to fill before they compare.
 */
#include "gui/core/clipboard.h"
#include "gui/core/drag_drop.h"
#include "gui/core/progress_window.h"
#include "gui/core/toolkit.h"
#include "tests/gui/support/driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace tolvane {
namespace {

// Keeps one entry for each drop, so two files dropped together differ from two separate drops.
struct FileCatcher : LDragDropHandler {
    void OnDropFiles(const DraggedFileList& paths) override { drops.push_back(paths); }

    std::vector<DraggedFileList> drops;
};

// Drops a list of URLs as another program sends it. False if the window refuses.
bool DropUrls(const LWindow& window, const char* urls)
{
    // The events hold only a pointer to the data, so it has to outlive them both.
    QMimeData data;
    data.setData("text/uri-list", urls);
    QDragEnterEvent enter({5, 5}, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window.GetView(), &enter);
    QDropEvent drop({5, 5}, Qt::CopyAction, &data, Qt::LeftButton, {});
    // The drop follows only if the window accepted the drag, as in a real one.
    if (enter.isAccepted())
        QApplication::sendEvent(window.GetView(), &drop);
    return enter.isAccepted();
}

TEST(DragDrop, NamesInOtherEncodingsArriveButNothingDoesDuringAJob)
{
    TestWindow window;
    FileCatcher catcher;
    catcher.Attach(window);
    // The job runs inside RunModal and tries its drop from there, when the window must refuse.
    // Once RunModal has returned, the same window accepts again.
    LProgressWindow("Burning").RunModal(&window, [&](LTaskContext&) {
        EXPECT_FALSE(DropUrls(window, "file:///late.mp3\r\n"));
        return TaskResult::Done;
    });

    // %E9 alone is not valid UTF-8, so the path must keep the raw byte. The host "localhost" is
    // dropped from the second name.
    ASSERT_TRUE(DropUrls(window, "file:///caf%E9.mp3\r\nfile://localhost/b.mp3\r\n"));
    ASSERT_TRUE(Eventually([&] { return !catcher.drops.empty(); }));
    EXPECT_EQ(catcher.drops, (std::vector<DraggedFileList>{{"/caf\xE9.mp3", "/b.mp3"}}));
}

TEST(DragDrop, FilesArriveInOrderWithTheirNamesIntactButNotAfterTheWindowHasGone)
{
    TestWindow window;
    FileCatcher catcher;
    catcher.Attach(window);
    // The characters #, % and ? have a meaning in URLs and must come through as part of the name.
    // The last path is 401 characters long.
    const DraggedFileList paths{"/music/b #1 100%.mp3", "/music/ä?.wav", "/" + std::string(400, 'x')};
    Driver(window).DropFiles(paths);
    ASSERT_TRUE(Eventually([&] { return !catcher.drops.empty(); }));
    EXPECT_EQ(catcher.drops, std::vector<DraggedFileList>{paths});

    // The window is destroyed before the events are pumped, so a drop still on its way must not
    // reach the catcher.
    Driver(window).DropFiles(paths);
    window.DestroyWindow();
    PumpPendingEvents();
    EXPECT_EQ(catcher.drops.size(), 1u);
}

TEST(DragDrop, TypeNamesKeepTheirIds)
{
    const DataTypeId rows = GetDataTypeId("application/x-rows");
    EXPECT_NE(GetDataTypeId("application/x-other"), rows);
    EXPECT_EQ(GetDataTypeId("application/x-rows"), rows);
    EXPECT_EQ(GetDataTypeName(rows), "application/x-rows");
    EXPECT_EQ(GetDataTypeId(GetDataTypeName(kFileListType)), kFileListType);
    // Id 0 has no name. A known name gives its old id again, and a new one gets an id of its own.
    EXPECT_EQ(GetDataTypeName(0), "");

    // Case doesn't matter, but the leading dot does.
    EXPECT_TRUE(IsKnownMediaExtension(".MP3"));
    EXPECT_FALSE(IsKnownMediaExtension("mp3"));
}

TEST(Clipboard, HoldsText)
{
    SetClipboardText("Ça va");
    EXPECT_TRUE(ClipboardHasText());
    EXPECT_EQ(GetClipboardText(), "Ça va");
}

} // namespace
} // namespace tolvane
