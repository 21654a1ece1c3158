// A page of the gallery. Each is a file of its own:
//
//     class ButtonsPage : public GalleryPage {
//         void OnInit() override { AddButton(...); }
//     };
//     const RegisterGalleryPage<ButtonsPage> g_page("buttons");
//
// `gallery buttons` opens it; `gallery --screenshots FOLDER` saves a picture of every page. Tests with real input run
// pages too, and read what they Report().
#pragma once

#include "gui/core/key_dialog_window.h"

#include <map>

namespace tolvane {

// The window is resizable and 720 by 520, unless OnInit says otherwise.
// It reports "ready", "active", "command N" and "closed".
class GalleryPage : public LResizableDialog {
public:
    void OnCommand(int command, intptr_t extra) override;
    void OnWindowReady() override { Report("ready"); }
    void OnActivate() override { Report("active"); }

    // Writes a line to the standard output.
    static void Report(std::string_view line);
};

using GalleryPages = std::map<std::string, std::unique_ptr<GalleryPage> (*)()>;
GalleryPages& GetGalleryPages();

template <typename Page>
struct RegisterGalleryPage {
    explicit RegisterGalleryPage(const char* name)
    {
        GetGalleryPages()[name] = []() -> std::unique_ptr<GalleryPage> { return std::make_unique<Page>(); };
    }
};

} // namespace tolvane
