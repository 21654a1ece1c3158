#include "base/xml.h"

#include "base/c_handle.h"
#include "base/encoding.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/format.h"
#include "base/system_info.h"
#include "base/text.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <map>
#include <new>
#include <set>
#include <stdexcept>

#include <expat.h>

namespace tolvane {
namespace {

constexpr const char* kNoMemory = "there is not enough memory for the document";

// A data project nests an element for each folder of a path, whose name and slash take two bytes at the least, so
// that its folders reach as deep as the system's paths can; and a few elements more for its root and a file.
constexpr size_t kMaxDepth = PATH_MAX / 2 + 8;

// Far more names of elements and attributes than any of our documents has. The parser keeps each name that it meets
// for as long as it reads, so that a document of ever new names would take memory of many times its size.
constexpr size_t kMostNames = 10'000;

// A byte that XML cannot hold is written as this private-use character plus its value.
constexpr char32_t kRawBytes = 0x10FE00;

bool StandsForRawByte(char32_t character)
{
    return character - kRawBytes <= 0xFF;
}

// XML 1.0, 2.2.
bool IsXmlCharacter(char32_t c)
{
    return c >= ' ' ? c != 0xFFFE && c != 0xFFFF : c == '\t' || c == '\n' || c == '\r';
}

void AppendEscaped(std::string& out, std::string_view text)
{
    const std::string markup = EscapeMarkup(text);
    for (std::string_view rest = markup; !rest.empty();) {
        std::string_view after = rest;
        const std::optional<char32_t> character = TakeUtf8Character(after);
        if (!character || !IsXmlCharacter(*character) || StandsForRawByte(*character)) {
            AppendUtf8(out, kRawBytes + uint8_t(rest.front()));
            after = rest.substr(1);
        } else if (*character < ' ') {
            out += FormatString("&#%d;", *character); // a parser would normalise the character itself
        } else {
            AppendUtf8(out, *character);
        }
        rest = after;
    }
}

std::string WithRawBytes(std::string_view text)
{
    std::string restored;
    while (const std::optional<char32_t> character = TakeUtf8Character(text)) {
        if (StandsForRawByte(*character) && *character != kRawBytes)
            restored += char(*character - kRawBytes);
        else
            AppendUtf8(restored, *character);
    }
    return restored;
}

// What is written, which goes to a file, where there is one, each time that it has grown to a piece.
struct XmlOutput {
    static constexpr size_t kPieceBytes = 1 << 20;

    std::string text;
    FileWriter* file = nullptr;

    void TakePiece()
    {
        if (file && text.size() >= kPieceBytes) {
            file->Write(text);
            text.clear();
        }
    }
};

// The first child of each name among `replacements` is written as that one instead; one of no such child comes last.
void WriteElement(XmlOutput& output, const LXmlNode& node, int level, std::span<const LXmlNode> replacements = {})
{
    output.TakePiece();
    std::string& out = output.text;
    const std::string indent(size_t(std::max(level, 0)), '\t');
    const std::string_view lineEnd = level >= 0 ? "\n" : "";

    out.append(indent).append("<").append(node.name.view());
    for (const auto& [name, value] : node.attributes) {
        out.append(" ").append(name.view()).append("=\"");
        AppendEscaped(out, value);
        out += '"';
    }
    if (node.text.empty() && node.children.empty() && node.Omitted().empty() && replacements.empty()) {
        out.append("/>").append(lineEnd);
        return;
    }
    out += '>';
    AppendEscaped(out, node.text);
    if (!node.children.empty() || !node.Omitted().empty() || !replacements.empty()) {
        out += lineEnd;
        const int childLevel = level >= 0 ? level + 1 : level;
        std::vector<bool> isWritten(replacements.size());
        for (const LXmlNode& child : node.children) {
            const auto replacement = std::ranges::find_if(
                replacements, [&](const LXmlNode& candidate) { return candidate.name == child.name; });
            const size_t index = size_t(replacement - replacements.begin());
            const bool isReplaced = replacement != replacements.end() && !isWritten[index];
            WriteElement(output, isReplaced ? *replacement : child, childLevel);
            if (isReplaced)
                isWritten[index] = true;
        }
        for (size_t index = 0; index < replacements.size(); ++index) {
            if (!isWritten[index])
                WriteElement(output, replacements[index], childLevel);
        }
        const std::string childIndent = level >= 0 ? indent + '\t' : indent;
        for (const auto& [name, count] : node.Omitted()) {
            out += childIndent;
            for (size_t each = 0; each < count; ++each)
                out.append("<").append(name.view()).append("/>");
            out += lineEnd;
        }
        out += indent;
    }
    out.append("</").append(node.name.view()).append(">\n");
}

// The text of an element that also has children. Layout begins or ends at a line break; blanks on the text's own line
// belong to it, as they may to a folder's name.
std::string_view WithoutLayout(std::string_view text)
{
    const std::string_view core = Trim(text);
    if (core.empty())
        return {};
    const size_t start = core.data() - text.data();
    const size_t end = std::min(text.find_first_not_of(' ', start + core.size()), text.size());
    const size_t first = text.find_first_not_of(' ') == start ? 0 : start;
    return text.substr(first, end - first);
}

class TreeBuilder {
public:
    explicit TreeBuilder(XmlKeep keep) : m_limits(keep.limits), m_onlyLimited(keep.onlyLimited)
    {
        XML_Parser parser = m_parser.get();
        XML_SetUserData(parser, this);
        XML_SetElementHandler(
            parser,
            [](void* self, const char* name, const char** attributes) {
                Self(self).Guarded([&](TreeBuilder& builder) { builder.Open(name, attributes); });
            },
            [](void* self, const char*) { Self(self).Guarded([](TreeBuilder& builder) { builder.Close(); }); });
        XML_SetCharacterDataHandler(parser, [](void* self, const char* text, int length) {
            Self(self).Guarded([&](TreeBuilder& builder) {
                if (builder.m_skipped == 0)
                    builder.m_texts.back().append(text, size_t(length));
            });
        });
        XML_SetEntityDeclHandler(parser,
                                 [](void* self, auto...) { Self(self).Refuse("entity declarations are not allowed"); });
    }

    XmlParseResult Parse(std::string_view document)
    {
        XML_Parser parser = m_parser.get();
        const int length = int(std::min<size_t>(document.size(), INT_MAX));
        return Result(XML_Parse(parser, document.data(), length, XML_TRUE) == XML_STATUS_OK);
    }

    // A piece at a time, so that neither the file nor a copy of it is held whole. Null when it cannot be read.
    std::optional<XmlParseResult> Parse(LBufferedFileReader& file)
    {
        constexpr int kPieceBytes = 1 << 20;
        XML_Parser parser = m_parser.get();
        for (;;) {
            void* piece = XML_GetBuffer(parser, kPieceBytes);
            if (!piece) {
                Refuse(kNoMemory);
                return Result(false);
            }
            const size_t length = file.Read(MutableByteSpan(static_cast<uint8_t*>(piece), kPieceBytes));
            if (file.Error() != 0)
                return std::nullopt;
            if (XML_ParseBuffer(parser, int(length), length == 0) != XML_STATUS_OK || length == 0)
                return Result(length == 0 && XML_GetErrorCode(parser) == XML_ERROR_NONE && !m_refusal);
        }
    }

private:
    XmlParseResult Result(bool parsed)
    {
        XML_Parser parser = m_parser.get();
        if (parsed)
            return {.root = std::move(m_document.children.front())};

        const char* reason = m_refusal ? m_refusal : XML_ErrorString(XML_GetErrorCode(parser));
        return {.error = FormatString("Ln %d, Col %d: %s", XML_GetCurrentLineNumber(parser),
                                      XML_GetCurrentColumnNumber(parser) + 1, reason),
                .outOfMemory = m_refusal == kNoMemory || XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY};
    }

    static TreeBuilder& Self(void* userData) { return *static_cast<TreeBuilder*>(userData); }

    // No exception may pass through the parser's C code: a tree that outgrows memory ends the parse instead. Once
    // the parse is refused, the calls that the parser still makes are passed over.
    template <class Handler>
    void Guarded(const Handler& handler) noexcept
    {
        if (m_refusal)
            return;
        try {
            handler(*this);
        } catch (const std::bad_alloc&) {
            Refuse(kNoMemory);
        }
    }

    void Open(const char* name, const char** attributes)
    {
        if (m_open.size() + m_skipped >= kMaxDepth) {
            Refuse("elements are nested too deeply");
            return;
        }
        bool known = Meet(name);
        for (const char** attribute = attributes; *attribute && known; attribute += 2)
            known = Meet(*attribute);
        if (!known) {
            Refuse("the document names more kinds of elements and attributes than any document that is read here");
            return;
        }
        if (m_skipped > 0) {
            ++m_skipped;
            return;
        }
        const auto limit = std::ranges::find(m_limits, std::string_view(name), &XmlChildLimit::name);
        // The root is kept whatever its name, so that a reader can tell what kind of document it is.
        if (limit == m_limits.end() && m_onlyLimited && m_open.size() > 1) {
            ++m_skipped;
            return;
        }
        if (limit != m_limits.end() && m_kept.back()[size_t(limit - m_limits.begin())]++ >= limit->most) {
            ++m_skipped;
            ++m_open.back()->children.omitted()[name];
            return;
        }
        LXmlNode& node = m_open.back()->children.emplace_back(LXmlNode{.name = Intern(name)});
        std::vector<std::pair<XmlString, XmlString>> values;
        for (; *attributes; attributes += 2)
            values.emplace_back(Intern(attributes[0]), XmlString(WithRawBytes(attributes[1])));
        node.attributes.assign(std::move(values)); // the parser has refused an element that names one twice
        m_open.push_back(&node);
        m_texts.emplace_back();
        m_kept.emplace_back(m_limits.size(), 0);
    }

    // False once the document has named too many.
    bool Meet(std::string_view name)
    {
        if (m_met.contains(name))
            return true;
        if (m_met.size() == kMostNames)
            return false;
        m_met.emplace(name);
        return true;
    }

    // The names that a document repeats are held once.
    const XmlString& Intern(std::string_view name)
    {
        if (const auto found = m_names.find(name); found != m_names.end())
            return found->second;
        return m_names.emplace(std::string(name), XmlString(name)).first->second;
    }

    void Close()
    {
        if (m_skipped > 0) {
            --m_skipped;
            return;
        }
        m_kept.pop_back();
        LXmlNode& node = *m_open.back();
        const std::string text = std::move(m_texts.back());
        m_texts.pop_back();
        node.text = XmlString(WithRawBytes(node.children.empty() ? std::string_view(text) : WithoutLayout(text)));
        node.children.shrink_to_fit();
        m_open.pop_back();
    }

    void Refuse(const char* reason)
    {
        m_refusal = reason;
        XML_StopParser(m_parser.get(), XML_FALSE);
    }

    CHandle<XML_ParserStruct, XML_ParserFree> m_parser{XML_ParserCreate(nullptr)};
    std::span<const XmlChildLimit> m_limits;
    bool m_onlyLimited = false;
    LXmlNode m_document;
    std::vector<LXmlNode*> m_open{&m_document};
    std::vector<std::string> m_texts{std::string()}; // of each open element, until it is closed
    std::map<std::string, XmlString, std::less<>> m_names;
    std::set<std::string, std::less<>> m_met; // the names of elements and attributes, kept or not
    std::vector<std::vector<size_t>> m_kept{std::vector<size_t>(m_limits.size())}; // by limit, for each open element
    size_t m_skipped = 0;                                                          // open elements read over
    const char* m_refusal = nullptr;
};

} // namespace

XmlString::XmlString(std::string_view text)
{
    static_assert(std::endian::native == std::endian::little, "the size must be in the lowest byte of the pointer");
    if (text.empty())
        return;
    if (text.size() <= kMostInPlace) {
        m_bits = uintptr_t(text.size() << 1 | 1);
        std::copy(text.begin(), text.end(), reinterpret_cast<char*>(&m_bits) + 1);
        return;
    }
    if (text.size() > UINT32_MAX)
        throw std::length_error("a text of a document is larger than 4 GB");
    void* const room = ::operator new(sizeof(Block) + text.size() + 1);
    Block* const block = new (room) Block{.size = uint32_t(text.size())};
    std::copy(text.begin(), text.end(), block->Characters());
    block->Characters()[text.size()] = '\0';
    m_bits = reinterpret_cast<uintptr_t>(block);
}

void XmlString::Release() noexcept
{
    if (Block* const block = GetBlock(); block && block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        ::operator delete(block);
    }
    m_bits = 0;
}

XmlParseResult LXmlNode::Parse(std::string_view document, XmlKeep keep)
{
    return TreeBuilder(keep).Parse(document);
}

LXmlNode& LXmlNode::AddChild(std::string_view childName, std::string_view childText)
{
    // A list of children of one name holds the name once.
    XmlString name =
        !children.empty() && children.back().name == childName ? children.back().name : XmlString(childName);
    return children.emplace_back(LXmlNode{.name = std::move(name), .text = XmlString(childText)});
}

const LXmlNode* LXmlNode::FindChild(std::string_view childName) const
{
    for (const LXmlNode& child : children) {
        if (child.name == childName)
            return &child;
    }
    return nullptr;
}

LXmlNode* LXmlNode::FindChild(std::string_view childName)
{
    return const_cast<LXmlNode*>(std::as_const(*this).FindChild(childName));
}

std::vector<const LXmlNode*> LXmlNode::Children(std::string_view childName) const
{
    std::vector<const LXmlNode*> found;
    for (const LXmlNode& child : children) {
        if (child.name == childName)
            found.push_back(&child);
    }
    return found;
}

size_t LXmlNode::CountChildren(std::string_view childName) const
{
    const auto past = Omitted().find(childName);
    size_t count = past == Omitted().end() ? 0 : past->second;
    for (const LXmlNode& child : children)
        count += child.name == childName;
    return count;
}

std::string_view LXmlNode::GetText() const
{
    return text.empty() && !children.empty() ? children.front().text : text;
}

std::string LXmlNode::GetChildText(std::string_view childName, std::string_view fallback) const
{
    const LXmlNode* child = FindChild(childName);
    return std::string(child ? child->GetText() : fallback);
}

std::string LXmlNode::GetAttribute(std::string_view attribute, std::string_view fallback) const
{
    const auto found = attributes.find(attribute);
    return std::string(found == attributes.end() ? fallback : found->second.view());
}

void LXmlNode::SetAttribute(std::string_view attribute, std::string_view value)
{
    attributes[attribute] = XmlString(value);
}

std::string LXmlNode::Write(int level) const
{
    XmlOutput output;
    WriteElement(output, *this, level);
    return std::move(output.text);
}

std::string LXmlNode::WriteDocument(int level, std::span<const LXmlNode> replacements) const
{
    XmlOutput output{.text = std::string(kXmlDeclaration)};
    WriteElement(output, *this, level, replacements);
    return std::move(output.text);
}

bool WriteXmlFile(const std::string& path, const LXmlNode& root, std::string_view declaration, int level,
                  std::span<const LXmlNode> replacements)
{
    FileWriter file(path, FileWriter::Mode::Replace);
    XmlOutput output{.text = std::string(declaration), .file = &file};
    WriteElement(output, root, level, replacements);
    file.Write(output.text);
    file.Sync();
    const bool written = file.Close();
    errno = file.Error();
    return written;
}

XmlParseResult LoadXmlFile(const std::string& path, XmlKeep keep)
{
    // A tree takes many times the bytes of its file, unless limits keep it to what its reader uses: then mostly the
    // file itself is held.
    const uint64_t bytesPerFileByte = keep.limits.empty() && !keep.onlyLimited ? 20 : 2;

    // Any other reason, such as a loop of links, is told by the opening.
    if (!FileExists(path) && (errno == ENOENT || errno == ENOTDIR))
        return {.error = FormatString("File does not exist: %s", EscapeName(path))};
    if (GetFileSize(path).value_or(0) > GetUsableMemory() / bytesPerFileByte)
        return {.error = "Conversion failed. Low memory. The file is too large to convert.", .outOfMemory = true};

    LBufferedFileReader file(path);
    std::optional<XmlParseResult> parsed = file.IsOpen() ? TreeBuilder(keep).Parse(file) : std::nullopt;
    if (!parsed)
        return {.error =
                    FormatString("Cannot open xml file %s: %s", EscapeName(path), DescribeOpenError(file.Error()))};
    return std::move(*parsed);
}

} // namespace tolvane
