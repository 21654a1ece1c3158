// XML as a tree of elements.
#pragma once

#include "base/text.h"

#include <list>
#include <map>
#include <span>

namespace tolvane {

struct XmlParseResult;

// How many children of that name an element keeps at most. Those past it are read over, and only counted, so that a
// document of a great many of them takes no more memory than its reader uses.
struct XmlChildLimit {
    std::string_view name;
    size_t most = 0;
};

// What a reader keeps of a document. With `onlyLimited`, an element that no limit names is read over with all that it
// holds, and not even counted: a reader that names what it uses then pays nothing for whatever else a file repeats.
struct XmlKeep {
    std::span<const XmlChildLimit> limits;
    bool onlyLimited = false;
};

struct LXmlNode {
    std::string name;
    LStringMap attributes;
    std::string text;             // white space that only separates children is not kept
    std::list<LXmlNode> children; // a list, so that adding one leaves references to the others valid
    // By name, the children that a limit read over. Write keeps their number, as empty elements after the others, one
    // line of them for each name, so that they take no more room than they took in the document.
    std::map<std::string, size_t, std::less<>> omitted;

    // Refuses entity declarations and nesting deeper than any of our documents, so that no input can exhaust us.
    static XmlParseResult Parse(std::string_view document, XmlKeep keep = {});

    LXmlNode& AddChild(std::string_view childName, std::string_view childText = {});

    // The first child of that name, or null.
    const LXmlNode* FindChild(std::string_view childName) const;
    LXmlNode* FindChild(std::string_view childName);

    std::vector<const LXmlNode*> Children(std::string_view childName) const;
    // Those of that name that the document had, also those that a limit read over.
    size_t CountChildren(std::string_view childName) const;

    // Its own text, else its first child's.
    const std::string& GetText() const;
    std::string GetChildText(std::string_view childName, std::string_view fallback = {}) const;

    bool HasAttribute(std::string_view attribute) const { return attributes.contains(attribute); }
    std::string GetAttribute(std::string_view attribute, std::string_view fallback = {}) const;
    void SetAttribute(std::string_view attribute, std::string_view value);

    // Indented with tabs from `level` on; level -1 writes none. Any bytes that a file name can hold come back from
    // Parse as they were, also those that XML itself does not allow.
    std::string Write(int level = 0) const;

    // With the XML declaration in front.
    std::string WriteDocument(int level = 0) const;
};

struct XmlParseResult {
    std::optional<LXmlNode> root;
    std::string error; // "Ln %d, Col %d: %s" when there is no root
};

// The file may be in UTF-8 or UTF-16. One whose tree might not fit into memory is refused.
XmlParseResult LoadXmlFile(const std::string& path, XmlKeep keep = {});

} // namespace tolvane
