/*
 * Draws a page picture with the owner's caption over it and reports a finished click to that
 * owner, while each setter stores its value and asks for a repaint.
 */
#include "gui/controls/template_page_control.h"

namespace tolvane {

void TemplatePageControl::SetNumber(ImageId picture)
{
    m_picture = picture;
    Invalidate();
}

void TemplatePageControl::SetAlternate(bool alternate)
{
    m_alternate = alternate;
    Invalidate();
}

void TemplatePageControl::SetColor(LGuiColor captionColor)
{
    m_color = captionColor;
    Invalidate();
}

void TemplatePageControl::SetFont(const LGuiFont& captionFont)
{
    m_font = captionFont;
    Invalidate();
}

void TemplatePageControl::Paint(LPaintContext& context)
{
    // The alternate picture replaces m_picture only while the flag is set; the stored one is kept.
    LGuiImage(m_alternate ? ImageId::TemplatePageAlternate : m_picture).DrawScaled(context, GetBounds());
    if (!m_owner)
        return;
    context.SetFont(m_font);
    context.SetTextColor(m_color);
    context.DrawTextInRect(m_owner->GetPageCaption(), GetBounds().Inflated(-CharsWide(1), 0),
                           {.vertical = VerticalAlign::Centre});
}

void TemplatePageControl::OnLButtonUp(int, int)
{
    // Capture is given up before the owner is told, and also when there is no owner.
    ReleaseMouseCapture();
    if (m_owner)
        m_owner->OnPageClicked();
}

} // namespace tolvane
