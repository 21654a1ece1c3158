// The buttons of a menu page as a player knows them: their areas, their neighbours, and the sub-picture that it
// colours where the highlight is.
#pragma once

#include "authoring/dvd/disc_plan.h"
#include "authoring/model/menu_page.h"
#include "base/bytes.h"

namespace tolvane::dvd {

inline constexpr size_t kMaxButtons = kMaxMenuButtons;

// Further buttons are drawn, but cannot be chosen.
inline size_t GetButtonCount(const DvdMenuPgc& page)
{
    return std::min(page.buttons.size(), kMaxButtons);
}

// A player that shrinks a 16:9 menu between bars, for a 4:3 screen, shrinks neither the sub-picture nor the buttons'
// areas. So the page carries both a second time, where the NAV pack has room for that.
bool HasLetterboxHighlight(const DvdMenuPgc& page, const DvdPictureFormat& format);

// For each sub-picture stream of the page, a unit with a frame and an interior for each button. A page without buttons
// has none; a unit that could not be made is empty.
std::vector<LByteBuffer> RenderMenuSubpictures(const DvdMenuPgc& page, const DvdPictureFormat& format);

// The HLI of the page's NAV pack, valid from that time on.
void WriteHighlightInformation(ByteWriter& out, const MenuChain& chain, int64_t startTime,
                               const DvdPictureFormat& format);

} // namespace tolvane::dvd
