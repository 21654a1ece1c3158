/*
 * Parses an XML file into a tree after checking that it exists and that its tree should fit in
 * memory.
 */
#include "authoring/menus/xml_file.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/format.h"
#include "base/system_info.h"

namespace tolvane {

XmlParseResult LoadXmlFile(const std::string& path)
{
    constexpr uint64_t kTreeBytesPerFileByte = 20;

    const std::optional<uint64_t> size = GetFileSize(path);
    if (!FileExists(path))
        return {.error = FormatString("File does not exist: %s", path)};
    // At 20 bytes of tree per byte, a 50 MB file needs more than 1000 MB usable. An unknown size
    // skips this test.
    if (size && *size * kTreeBytesPerFileByte >= GetUsableMemory())
        return {.error = "Conversion failed. Low memory. The file is too large to convert."};

    // The parser knows the byte-order marks.
    const std::optional<LByteBuffer> bytes = ReadWholeFile(path);
    if (!bytes)
        return {.error = FormatString("Cannot open xml file: %s", path)};
    return LXmlNode::Parse(AsText(*bytes));
}

} // namespace tolvane
