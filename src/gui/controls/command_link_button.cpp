/*
 * Shows a title with a dot before it and a note below, and posts its control id to the window on a
 * click, a space or Return. GetPreferredSize and Paint both take their text sizes from
 * MeasureTexts, so the room asked for fits what is drawn; margins changed in one must be changed
 * in the other. SetLook keeps the hovered and pressed state for Paint. Attach has to come first,
 * as the size is empty until then.
 */
#include "gui/controls/command_link_button.h"

#include "base/text.h"
#include "gui/controls/control_colors.h"
#include "gui/core/window.h"

namespace tolvane {
namespace {

constexpr int kBorder = CharsWide(0.25);
constexpr int kGapX = CharsWide(1.25);
constexpr int kGapY = CharsHigh(0.59);
constexpr int kDotSize = CharsWide(1.2);
constexpr int kNoteIndent = CharsWide(1.5);
constexpr int kWidestNote = CharsWide(62);
// From the left: the border, a gap, the dot and another gap.
constexpr LPoint kTitleOrigin{kBorder + 2 * kGapX + kDotSize, kBorder + kGapY};

LGuiFont TitleFont()
{
    return LGuiFont::CreateScaled(1.25f);
}

LGuiFont NoteFont()
{
    return LGuiFont::CreateScaled(0.85f);
}

} // namespace

// Mnemonics are taken out once, here, so that measuring and drawing work on the same strings.
LCommandLinkButton::LCommandLinkButton(std::string_view title, std::string_view note)
    : m_title(CutUtf8(CopyWithoutMnemonics(title))), m_note(CutUtf8(CopyWithoutMnemonics(note)))
{}

void LCommandLinkButton::Attach(LWindowBase& window, int id)
{
    LPaintControl::Attach(window, id);
    SetFocusPolicy(FocusPolicy::ByClickOrTab);
}

LCommandLinkButton::TextSizes LCommandLinkButton::MeasureTexts() const
{
    LPaintContext context;
    context.SetFont(TitleFont());
    const LSize title = context.MeasureText(m_title);
    context.SetFont(NoteFont());
    // Measured twice: the width on one line, cut to the widest allowed, then the height when
    // wrapped to that width.
    const int noteWidth = std::min(context.MeasureText(m_note).width, kWidestNote - kNoteIndent);
    return {title, {noteWidth, context.MeasureText(m_note, noteWidth).height}};
}

LSize LCommandLinkButton::GetPreferredSize() const
{
    if (!IsAttached())
        return {};
    const auto [title, note] = MeasureTexts();
    // The wider text decides. As the title starts two gaps in, kBorder + kDotSize remain to its
    // right; the three vertical gaps lie above the title, between the texts and below the note.
    return {std::max(title.width, kNoteIndent + note.width) + 2 * (kBorder + kDotSize + kGapX),
            title.height + note.height + 2 * kBorder + 3 * kGapY};
}

void LCommandLinkButton::Paint(LPaintContext& context)
{
    // A press whose pointer has left the button keeps the dark outline and the underline but loses
    // the fill.
    const bool lit = m_hovered || m_pressed;
    const LRectangle bounds = GetBounds();
    if (m_hovered)
        context.FillRect(m_pressed ? kCommandLinkPressedColor : kCommandLinkHoveredColor,
                         bounds.Inflated(-kBorder, -kBorder));
    // Through the pixel centres from the top-left pixel to the last but one of each edge.
    context.StrokeRoundedRect({lit ? kWindowFrameColor : kLightGreyColor},
                              {bounds.left, bounds.top, bounds.right - 1, bounds.bottom - 1}, kBorder + 0.5f);
    if (HasFocus())
        context.StrokeRoundedRect(
            {kAccentColor}, {bounds.left + 1, bounds.top + 1, bounds.right - 2, bounds.bottom - 2}, kBorder - 0.5f);

    const auto [title, note] = MeasureTexts();
    const auto [left, top] = kTitleOrigin;
    // Centred on the title's height: a title of 20 and a dot of 12 put it 4 below the title's top.
    context.FillEllipse(kCommandLinkDotColor,
                        LRectangle::FromSize(kBorder + kGapX, top + (title.height - kDotSize) / 2, kDotSize, kDotSize));
    context.SetFont(TitleFont());
    context.SetTextColor(kBlack);
    context.DrawTextInRect(m_title, LRectangle::FromSize(title).Moved(left, top));
    if (lit) {
        context.SetPen({GetSystemColor(SystemColor::ControlText)});
        context.DrawLine(left, top + title.height, left + title.width, top + title.height);
    }

    context.SetFont(NoteFont());
    context.DrawTextInRect(m_note, LRectangle::FromSize(note).Moved(left + kNoteIndent, top + title.height + kGapY),
                           {.wrap = true});
}

void LCommandLinkButton::OnLButtonUp(int, int)
{
    // m_pressed is read before SetLook clears it, so a release without a press posts nothing.
    if (m_pressed)
        PostCommand();
    SetLook(m_hovered, false);
}

bool LCommandLinkButton::OnKeyDown(LKey key)
{
    // Keys act as they go down and do not show the pressed look.
    if (key != ' ' && key != kKeyReturn && key != kKeyEnter)
        return false;
    PostCommand();
    return true;
}

void LCommandLinkButton::SetLook(bool hovered, bool pressed)
{
    m_hovered = hovered;
    m_pressed = pressed;
    Invalidate();
}

void LCommandLinkButton::PostCommand() const
{
    // Without a window the command is dropped.
    if (const LWindow* window = GetWindow())
        window->PostCommandToSelf(GetControlId());
}

} // namespace tolvane
