// The one dialog behind all encoder settings pages. A page is a description: its rows, and what it refuses.
#pragma once

#include "app/video/settings/page_rows.h"
#include "video/output/video_output_settings.h"

#include <optional>

namespace tolvane {

// Why OK is refused. It is shown in a bubble at the control.
struct PageRefusal {
    int id = 0;
    std::string text;
    bool reload = false; // the control goes back to the stored value
};
using PageVerdict = std::optional<PageRefusal>;

struct EncoderPage {
    void Append(std::vector<PageRow> more);

    std::string title;
    int helpArticle = 0; // 0: none
    int width = 800;     // the height follows from the rows
    std::vector<PageRow> rows;

    // With an id, the page has a "Restore Defaults" button, for which the function copies the page's block.
    int restoreDefaultsId = 0;
    std::function<void(const LVideoOutputSettings& defaults)> restoreDefaults;

    // After the rows have been loaded from the record: at first, and after Restore Defaults.
    PageAction loaded;

    // On OK, once the rows have been stored. It may store more. A refusal puts the whole record back as it was.
    std::function<PageVerdict(LWindow& page)> check;
};

// The rows are bound to `settings`, which only OK and Restore Defaults change. Nothing is saved. True for OK.
bool RunEncoderPage(LWindow* parent, LVideoOutputSettings& settings, EncoderPage page);

} // namespace tolvane
