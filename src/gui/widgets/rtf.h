// Rich Text Format 1.9, as far as the edit view can show it: fonts, sizes, colours, emphasis, indents, paragraph
// spacing and alignment. Anything else in a file is passed over.
#pragma once

#include <string>
#include <string_view>

class QTextDocument;

namespace tolvane {

// A point of the format is a pixel of the toolkit.
constexpr double kTwipsPerPixel = 20;

// Replaces the document's text.
void ReadRtf(std::string_view rtf, QTextDocument& document);
std::string WriteRtf(const QTextDocument& document);

} // namespace tolvane
