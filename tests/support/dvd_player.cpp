/*
 * Pulls a disc through libdvdnav block by block and notes its chapters, pages and stops as text.
 * Play is the one loop that fetches blocks; Press and PressMenuKey give the library a command and
 * then run that loop again. The button methods read the navigation packet of the current position,
 * so Play has to reach a menu page first.
 */
#include "tests/support/dvd_player.h"

#include "base/format.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

// The levels do not tell complaints from remarks, so everything is a complaint that is not listed here.
constexpr std::string_view kRemarks[] = {"Using dvdnav version",    "Encrypted DVD support",   "DVD Title",
                                         "DVD Serial Number",       "DVD disk reports itself", "Language '",
                                         "Menu Languages available"};

void Log(void*, dvdnav_logger_level_t, const char* format, va_list arguments)
{
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    const std::string_view text = line;
    // Only beginnings are compared, since details such as a version follow them. ADD_FAILURE does
    // not throw, so play goes on after a complaint.
    if (std::none_of(std::begin(kRemarks), std::end(kRemarks), [&](auto remark) { return text.starts_with(remark); }))
        ADD_FAILURE() << text;
}

} // namespace

DvdPlayer::DvdPlayer(const std::string& path, std::string menuLanguage)
{
    static constexpr dvdnav_logger_cb kLogger{Log};
    dvdnav_t* nav = nullptr;
    if (dvdnav_open2(&nav, nullptr, &kLogger, path.c_str()) != DVDNAV_STATUS_OK)
        throw std::runtime_error("libdvdnav cannot open " + path);
    m_nav.reset(nav);
    // Chosen before the first block is fetched, so that the disc's opening commands already see
    // the language.
    dvdnav_menu_language_select(nav, menuLanguage.data());
}

std::string DvdPlayer::Play(int maxChapters)
{
    std::string shown;
    for (;;) {
        // Aligned because an event can put a struct here instead of disc data, as VTS_CHANGE does
        // below.
        alignas(8) uint8_t block[DVD_VIDEO_LB_LEN];
        int32_t event = 0, length = 0, title = 0, chapter = 0;
        if (dvdnav_get_next_block(Get(), block, &event, &length) != DVDNAV_STATUS_OK)
            return shown + dvdnav_err_to_string(Get());

        switch (event) {
        case DVDNAV_STOP:
            return shown + "stop";
        case DVDNAV_STILL_FRAME:
            return shown + DescribePage();
        case DVDNAV_WAIT:
            // The library waits for a player to drain its buffers. There are none here, and
            // without the skip the same event would keep coming.
            dvdnav_wait_skip(Get());
            break;
        case DVDNAV_VTS_CHANGE:
            m_titleSet = reinterpret_cast<dvdnav_vts_change_event_t*>(block)->new_vtsN;
            break;
        case DVDNAV_CELL_CHANGE:
            if (!dvdnav_is_domain_vts(Get()))
                break;
            dvdnav_current_title_info(Get(), &title, &chapter);
            shown += FormatString("%d.%d", title, chapter);
            // Tested before the space is added, so a limit of 2 returns "1.1 1.2". A limit of 0
            // drops to -1 and so never stops play.
            if (--maxChapters == 0)
                return shown;
            shown += ' ';
            break;
        }
    }
}

std::string DvdPlayer::DescribePage() const
{
    // The VOB id of the current packet serves as the page number; m_titleSet comes from the last
    // VTS_CHANGE that Play met.
    const int page = dvdnav_get_current_nav_dsi(Get())->dsi_gi.vobu_vob_idn;
    return dvdnav_is_domain_vmgm(Get()) ? FormatString("root/%d", page) : FormatString("set%d/%d", m_titleSet, page);
}

int DvdPlayer::GetHighlightedButton() const
{
    int32_t button = 0;
    dvdnav_get_current_highlight(Get(), &button);
    return button;
}

dvdnav_highlight_area_t DvdPlayer::GetHighlightArea() const
{
    dvdnav_highlight_area_t area{};
    dvdnav_get_highlight_area(GetPci(), GetHighlightedButton(), 0, &area);
    return area;
}

int DvdPlayer::Up()
{
    dvdnav_upper_button_select(Get(), GetPci());
    return GetHighlightedButton();
}

int DvdPlayer::Down()
{
    dvdnav_lower_button_select(Get(), GetPci());
    return GetHighlightedButton();
}

std::string DvdPlayer::Press(int button, int maxChapters)
{
    if (dvdnav_button_select_and_activate(Get(), GetPci(), button) != DVDNAV_STATUS_OK)
        return dvdnav_err_to_string(Get());
    return Play(maxChapters);
}

std::string DvdPlayer::PressMenuKey(DVDMenuID_t menu)
{
    return dvdnav_menu_call(Get(), menu) == DVDNAV_STATUS_OK ? Play() : "refused";
}

} // namespace tolvane::test
