// A DVD player without a screen, on libdvdnav. A test fails at any complaint of that library or of libdvdread.
#pragma once

#include "base/c_handle.h"

#include <cstdint>
#include <dvdnav/dvdnav.h>
#include <string>

namespace tolvane::test {

class DvdPlayer {
public:
    // The path of an image or of a folder.
    explicit DvdPlayer(const std::string& path, std::string menuLanguage = "en");

    // Plays until the disc stops, waits at a menu page or has begun so many chapters, and tells what was shown:
    // "1.1 1.2 2.1 stop" for titles with their chapters, "root/2" or "set3/1" for a page.
    std::string Play(int maxChapters = 100);

    // These work on the page that is waiting.
    int GetButtonCount() const { return GetPci()->hli.hl_gi.btn_ns; }
    int GetHighlightedButton() const;
    dvdnav_highlight_area_t GetHighlightArea() const;
    int Up();
    int Down();
    std::string Press(int button, int maxChapters = 100);

    std::string PressMenuKey(DVDMenuID_t menu);

    dvdnav_t* Get() const { return m_nav.get(); }

private:
    pci_t* GetPci() const { return dvdnav_get_current_nav_pci(Get()); }
    std::string DescribePage() const;

    CHandle<dvdnav_t, dvdnav_close> m_nav;
    int m_titleSet = 0;
};

} // namespace tolvane::test
