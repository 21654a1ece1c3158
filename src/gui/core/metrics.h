// The character cell of the toolkit's font, and the distances in dialogs that follow from it.
#pragma once

namespace tolvane {

constexpr const char* kSystemFontFamily = "Liberation Sans";
constexpr int kSystemFontPixels = 13;

constexpr int kCharWidth = 8;
constexpr int kCharHeight = 17;

constexpr int CharsWide(double count)
{
    return static_cast<int>(count * kCharWidth + 0.5);
}

constexpr int CharsHigh(double count)
{
    return static_cast<int>(count * kCharHeight + 0.5);
}

constexpr int kDialogMarginX = CharsWide(2);
constexpr int kDialogMarginY = CharsHigh(0.94);
constexpr int kControlGap = CharsWide(1.25);
constexpr int kRowGap = CharsHigh(0.59);
constexpr int kLineHeight = CharsHigh(1.23); // of a text line or a button
constexpr int kDialogButtonWidth = CharsWide(12);
constexpr int kStatusBarHeight = 30;

// The space above, between and below the lines of a wrapped text in a font of this size.
constexpr int LineSpacing(int fontPixels)
{
    return fontPixels / 3;
}

} // namespace tolvane
