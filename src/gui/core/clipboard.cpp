/*
 * Reads and writes the desktop clipboard's text through Qt, converting between QString and
 * standard strings on the way.
 */
#include "gui/core/clipboard.h"

#include "gui/widgets/qt_conversions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tolvane {

bool ClipboardHasText()
{
    const QMimeData* contents = QGuiApplication::clipboard()->mimeData();
    return contents && contents->hasText();
}

std::string GetClipboardText()
{
    const std::string text = FromQt(QGuiApplication::clipboard()->text());
    // Keeps what precedes the first null character; without one, find returns npos and the whole
    // text stays.
    return text.substr(0, text.find('\0'));
}

void SetClipboardText(std::string_view text)
{
    QGuiApplication::clipboard()->setText(ToQt(text));
}

} // namespace tolvane
