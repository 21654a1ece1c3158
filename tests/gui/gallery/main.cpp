// Shows every control of the toolkit, a page at a time.
#include "gallery_page.h"

#include "gui/core/toolkit.h"
#include "gui/widgets/qt_conversions.h"

#include <QWidget>

#include <iostream>

namespace tolvane {

// The map is built on the first call, so code that runs while namespace-scope objects are still
// being constructed finds it ready as well.
GalleryPages& GetGalleryPages()
{
    static GalleryPages pages;
    return pages;
}

// Prints the command id, except for the window-ready one, and then hands every command on to the
// base class.
void GalleryPage::OnCommand(int command, intptr_t extra)
{
    if (command != kCommandWindowReady)
        Report("command " + std::to_string(command));
    LResizableDialog::OnCommand(command, extra);
}

// The flush after each line lets a program that reads the output through a pipe see it at once,
// not when a buffer fills.
void GalleryPage::Report(std::string_view line)
{
    std::cout << line << std::endl;
}

namespace {

// The name must be a key of the map, since at() throws for an unknown one. Both callers see to
// that.
std::unique_ptr<GalleryPage> OpenPage(const std::string& name)
{
    std::unique_ptr<GalleryPage> page = GetGalleryPages().at(name)();
    page->CreateTopLevelWindow(720, 520, WindowStyle::Main);
    page->SetTitle(name);
    page->AttachKeyHandler();
    page->SetResizableHandler(page.get());
    page->PrepareAndShow(Placement::CenterOnScreen);
    return page;
}

int ShowPage(const std::string& name)
{
    // The page outlives the wait and the report, and is freed when the function returns.
    const std::unique_ptr<GalleryPage> page = OpenPage(name);
    page->WaitUntilDestroyed(-1);
    GalleryPage::Report("closed");
    return 0;
}

int SaveScreenshots(const std::string& folder)
{
    // The first picture that can't be saved ends the run with status 1, and the pages after it are
    // not opened.
    for (const auto& entry : GetGalleryPages()) {
        const std::unique_ptr<GalleryPage> page = OpenPage(entry.first);
        PumpPendingEvents();
        if (!page->GetView()->window()->grab().save(ToQt(folder + "/" + entry.first + ".png")))
            return 1;
        page->DestroyWindow();
    }
    return 0;
}

int Run(const std::vector<std::string>& arguments)
{
    if (arguments.size() == 2 && arguments[0] == "--screenshots")
        return SaveScreenshots(arguments[1]);
    if (arguments.size() == 1 && GetGalleryPages().contains(arguments[0]))
        return ShowPage(arguments[0]);

    std::cerr << "Usage: gallery PAGE | --screenshots FOLDER\nPages:";
    for (const auto& entry : GetGalleryPages())
        std::cerr << ' ' << entry.first;
    std::cerr << '\n';
    return 2;
}

} // namespace
} // namespace tolvane

int main(int argc, char** argv)
{
    tolvane::StartToolkit();
    // The braces build the argument list from an iterator range that leaves out the program name.
    // With no arguments the range is empty, and Run prints the usage and returns 2.
    const int status = tolvane::Run({argv + 1, argv + argc});
    tolvane::StopToolkit();
    return status;
}
