// Between the toolkit's plain values and Qt's.
#pragma once

#include "gui/core/view.h"

#include <QRect>
#include <QString>

#include <string>
#include <string_view>

namespace tolvane {

inline QString ToQt(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text)
{
    return text.toStdString();
}

inline QRect ToQt(const PixelRect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

inline PixelRect FromQt(const QRect& rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

inline Qt::ScrollBarPolicy ScrollBarIf(bool wanted)
{
    return wanted ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
}

// Doubles each '&', which Qt would read as a mnemonic.
inline QString EscapeMnemonics(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

// For buttons, tabs and menu items.
inline QString ToQtCaption(std::string_view text)
{
    return EscapeMnemonics(ToQt(text));
}

// For tool tips, where Qt would guess at markup.
inline QString ToQtToolTip(std::string_view text)
{
    if (text.empty())
        return {};
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(ToQt(text).toHtmlEscaped());
}

} // namespace tolvane
