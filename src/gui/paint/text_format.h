// How a text is set in its rectangle.
#pragma once

#include "gui/core/text_alignment.h"

namespace tolvane {

enum class VerticalAlign { Top = 0, Centre = 1, Bottom = 2 };

// What happens to a line that is too long, and to the last line when more follow than fit.
enum class TextTrim { None = 0, Character = 1, Word = 2, Ellipsis = 3 };

struct LDrawTextFormat {
    LTextAlignment horizontal = LTextAlignment::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    bool wrap = false;
    TextTrim trim = TextTrim::None;
};

} // namespace tolvane
