// XML as a tree of elements.
#pragma once

#include "base/text.h"

#include <list>
#include <map>
#include <memory>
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

// A map that takes one pointer while it is empty, as the maps of most elements of a document are: a file of a great
// many small elements then takes memory of a few times its size.
template <typename Value>
class XmlMap {
public:
    using Map = std::map<std::string, Value, std::less<>>;
    using value_type = typename Map::value_type;
    using const_iterator = typename Map::const_iterator;

    XmlMap() = default;
    XmlMap(std::initializer_list<value_type> values) { *this = values; }
    XmlMap(const XmlMap& other) : m_map(other.m_map ? std::make_unique<Map>(*other.m_map) : nullptr) {}
    XmlMap(XmlMap&&) noexcept = default;
    XmlMap& operator=(const XmlMap& other) { return *this = XmlMap(other); }
    XmlMap& operator=(XmlMap&&) noexcept = default;
    XmlMap& operator=(std::initializer_list<value_type> values)
    {
        m_map = values.size() > 0 ? std::make_unique<Map>(values) : nullptr;
        return *this;
    }

    bool empty() const { return !m_map; }
    size_t size() const { return m_map ? m_map->size() : 0; }
    const_iterator begin() const { return Get().begin(); }
    const_iterator end() const { return Get().end(); }
    const_iterator find(std::string_view key) const { return Get().find(key); }
    bool contains(std::string_view key) const { return m_map && m_map->contains(key); }

    Value& operator[](std::string_view key)
    {
        if (!m_map)
            m_map = std::make_unique<Map>();
        const auto found = m_map->find(key);
        return found != m_map->end() ? found->second : m_map->emplace(std::string(key), Value{}).first->second;
    }
    // Keeps a value that is there already.
    void emplace(std::string_view key, Value value)
    {
        if (!contains(key))
            (*this)[key] = std::move(value);
    }

private:
    const Map& Get() const
    {
        static const Map kEmpty;
        return m_map ? *m_map : kEmpty;
    }

    std::unique_ptr<Map> m_map; // null while empty
};

struct LXmlNode {
    std::string name;
    XmlMap<std::string> attributes;
    std::string text;             // white space that only separates children is not kept
    std::list<LXmlNode> children; // a list, so that adding one leaves references to the others valid
    // By name, the children that a limit read over. Write keeps their number, as empty elements after the others, one
    // line of them for each name, so that they take no more room than they took in the document.
    XmlMap<size_t> omitted;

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

    // With the XML declaration in front. The first child of each name among `replacements` is written as that one
    // instead, and one that has no such child is written after the others: a copy that differs in a few children is
    // written without the memory of a copy.
    std::string WriteDocument(int level = 0, std::span<const LXmlNode> replacements = {}) const;
};

struct XmlParseResult {
    std::optional<LXmlNode> root;
    std::string error; // "Ln %d, Col %d: %s" when there is no root
};

// The file may be in UTF-8 or UTF-16. One whose tree might not fit into memory is refused.
XmlParseResult LoadXmlFile(const std::string& path, XmlKeep keep = {});

} // namespace tolvane
