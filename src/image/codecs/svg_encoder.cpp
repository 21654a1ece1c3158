// Writes an SVG file that embeds the picture as PNG.
#include "base/encoding.h"
#include "image/codecs/image_codec.h"
#include "image/codecs/image_file.h"

namespace tolvane {
namespace {

constexpr std::string_view kDocument = "<svg\r\n"
                                       " xmlns=\"http://www.w3.org/2000/svg\"\r\n"
                                       " xmlns:xlink=\"http://www.w3.org/1999/xlink\"\r\n"
                                       " version=\"1.1\"\r\n"
                                       " width=\"%d\"\r\n"
                                       " height=\"%d\">\r\n"
                                       " <g>\r\n"
                                       "    <image x=\"0\" y=\"0\" width=\"%d\" height=\"%d\"\r\n"
                                       "       xlink:href=\"data:image/png;base64,%s\"/>\r\n"
                                       " </g>\r\n"
                                       "</svg>\r\n";

} // namespace

TaskResult EncodeSvg(LTaskContext& task, const ImageEncodeRecord& record)
{
    const LByteBuffer png = EncodeImageToMemory(record.source, ImageFileType::Png);
    if (task.IsCancelled())
        return TaskResult::Cancelled;
    if (png.empty())
        return TaskResult::Failed;
    task.SetProgress(0.8);
    const auto [width, height] = record.source.GetSize();
    record.output.Text(FormatString(kDocument, width, height, width, height, Base64Encode(png)));
    task.SetProgress(1);
    return TaskResult::Done;
}

} // namespace tolvane
