/*
 * Reports over-long names in one of two ways, chosen by whether messages are hidden: as log lines
 * with a limit, or as a modal window whose read-only list shows them all.
 */
#include "app/dialogs/long_names_dialog.h"

#include "base/format.h"
#include "base/text.h"
#include "gui/core/dialog_window.h"

namespace tolvane {
namespace {

constexpr std::string_view kExplanation =
    "The following names are too long to be compatible with the ISO/Joliet file system. Please rename them to no "
    "longer than 64 characters per name, or change to use a UDF file system.";

constexpr size_t kMostNamed = 10;

enum ControlId { kExplanationText = 2000, kNames = 2001 };

} // namespace

void ShowNamesTooLong(Messages& messages, std::string_view names)
{
    if (messages.IsHidden()) {
        // A tree may hold millions of them: the first few are named, and the others counted.
        messages.Log(kExplanation);
        size_t count = 0;
        for (const std::string_view line : SplitLines(names)) {
            // The increment runs for each non-empty line, also past the limit, because it is
            // evaluated before the comparison. With 13 names, ten are logged and count ends at 13,
            // which leaves 3 for the summary.
            if (!line.empty() && ++count <= kMostNamed)
                messages.Log(line);
        }
        if (count > kMostNamed)
            messages.Log(FormatString("%d more names are too long.", count - kMostNamed));
        return;
    }
    constexpr int kWidth = 560;
    constexpr int kInnerWidth = kWidth - 2 * kDialogMarginX;
    // The list's top follows from this height, but its own height and the window's are fixed
    // numbers, so a longer explanation means adjusting those too.
    constexpr int kExplanationHeight = 3 * kLineHeight;
    const auto createControls = [&](LDialogWindow& window, int, int, bool) {
        window.AddStaticTextAt(kExplanationText, kExplanation, {}, kDialogMarginX, kDialogMarginY, kInnerWidth,
                               kExplanationHeight);
        window.AddEditViewAt(kNames,
                             {.readOnly = true, .border = true, .horizontalScroll = true, .verticalScroll = true},
                             kDialogMarginX, kDialogMarginY + kExplanationHeight + kRowGap, kInnerWidth, 140);
        window.SetItemText(kNames, names);
        window.AddOkButton(0, 0, kDialogButtonWidth);
    };
    LDialogWindow().DoModalFromTemplate(messages.Parent(),
                                        {"File or Folder Name(s) Too Long", kWidth, 280, createControls});
}

} // namespace tolvane
