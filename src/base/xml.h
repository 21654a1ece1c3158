// XML as a tree of elements.
#pragma once

#include "base/text.h"

#include <list>

namespace tolvane {

struct XmlParseResult;

struct LXmlNode {
    std::string name;
    LStringMap attributes;
    std::string text;             // white space that only separates children is not kept
    std::list<LXmlNode> children; // a list, so that adding one leaves references to the others valid

    // Refuses entity declarations and nesting deeper than any of our documents, so that no input can exhaust us.
    static XmlParseResult Parse(std::string_view document);

    LXmlNode& AddChild(std::string_view childName, std::string_view childText = {});

    // The first child of that name, or null.
    const LXmlNode* FindChild(std::string_view childName) const;
    LXmlNode* FindChild(std::string_view childName);

    std::vector<const LXmlNode*> Children(std::string_view childName) const;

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
    std::string WriteDocument() const;
};

struct XmlParseResult {
    std::optional<LXmlNode> root;
    std::string error; // "Ln %d, Col %d: %s" when there is no root
};

// The file may be in UTF-8 or UTF-16. One whose tree might not fit into memory is refused.
XmlParseResult LoadXmlFile(const std::string& path);

} // namespace tolvane
