// XML as a tree of elements.
#pragma once

#include "base/text.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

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

// A name or a text of a document: one pointer, and none of the heap while empty. Its characters are never changed
// once made, so that copies share them: the names that a document repeats are held once, and a copy of a tree copies
// none of its texts.
class XmlString {
public:
    XmlString() noexcept = default;
    explicit XmlString(std::string_view text);
    XmlString(const char* text) : XmlString(std::string_view(text)) {}
    XmlString(const std::string& text) : XmlString(std::string_view(text)) {}
    XmlString(const XmlString& other) noexcept : m_block(other.m_block)
    {
        if (m_block)
            m_block->references.fetch_add(1, std::memory_order_relaxed);
    }
    XmlString(XmlString&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    XmlString& operator=(XmlString other) noexcept
    {
        std::swap(m_block, other.m_block);
        return *this;
    }
    ~XmlString() { Release(); }

    bool empty() const noexcept { return !m_block; }
    size_t size() const noexcept { return m_block ? m_block->size : 0; }
    const char* c_str() const noexcept { return m_block ? m_block->Characters() : ""; }
    std::string_view view() const noexcept { return {c_str(), size()}; }
    operator std::string_view() const noexcept { return view(); }

    friend bool operator==(const XmlString& string, std::string_view other) noexcept { return string.view() == other; }
    friend bool operator==(const XmlString& string, const char* other) noexcept { return string.view() == other; }
    friend bool operator==(const XmlString& string, const std::string& other) noexcept
    {
        return string.view() == other;
    }
    friend bool operator==(const XmlString& string, const XmlString& other) noexcept
    {
        return string.m_block == other.m_block || string.view() == other.view();
    }

private:
    struct Block {
        std::atomic<uint32_t> references{1};
        uint32_t size = 0;
        char* Characters() { return reinterpret_cast<char*>(this + 1); }
        const char* Characters() const { return reinterpret_cast<const char*>(this + 1); }
    };

    void Release() noexcept;

    Block* m_block = nullptr; // null while empty
};

// What a map of an element holds, kept in name order.
template <typename Value>
class XmlMap {
public:
    using value_type = std::pair<XmlString, Value>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    XmlMap() = default;
    XmlMap(std::initializer_list<std::pair<std::string_view, Value>> values) { *this = values; }
    XmlMap(const XmlMap& other) : m_items(other.m_items ? std::make_unique<Items>(*other.m_items) : nullptr) {}
    XmlMap(XmlMap&&) noexcept = default;
    XmlMap& operator=(const XmlMap& other) { return *this = XmlMap(other); }
    XmlMap& operator=(XmlMap&&) noexcept = default;
    XmlMap& operator=(std::initializer_list<std::pair<std::string_view, Value>> values)
    {
        m_items.reset();
        for (const auto& [key, value] : values)
            (*this)[key] = value;
        return *this;
    }

    bool empty() const { return !m_items; }
    size_t size() const { return m_items ? m_items->size() : 0; }
    const_iterator begin() const { return Get().begin(); }
    const_iterator end() const { return Get().end(); }
    const_iterator find(std::string_view key) const
    {
        const auto found = LowerBound(Get(), key);
        return found != Get().end() && found->first == key ? found : Get().end();
    }
    bool contains(std::string_view key) const { return find(key) != end(); }

    Value& operator[](std::string_view key)
    {
        return Insert(key, [&] { return XmlString(key); });
    }
    // Keeps a value that is there already.
    void emplace(const XmlString& key, Value value)
    {
        if (!contains(key))
            Insert(key, [&] { return key; }) = std::move(value);
    }
    // Takes them all at once, in any order, so that an element of a great many is read in n log n. Keys must differ.
    void assign(std::vector<value_type> values)
    {
        if (values.empty())
            return m_items.reset();
        std::ranges::sort(values, {}, [](const value_type& item) { return item.first.view(); });
        m_items = std::make_unique<Items>(std::move(values));
    }

private:
    using Items = std::vector<value_type>;

    template <typename MakeKey>
    Value& Insert(std::string_view key, const MakeKey& makeKey)
    {
        if (!m_items)
            m_items = std::make_unique<Items>();
        const auto found = LowerBound(*m_items, key);
        if (found != m_items->end() && found->first == key)
            return found->second;
        return m_items->emplace(found, makeKey(), Value{})->second;
    }

    template <typename List>
    static auto LowerBound(List& items, std::string_view key)
    {
        return std::ranges::lower_bound(items, key, {}, [](const value_type& item) { return item.first.view(); });
    }

    const Items& Get() const
    {
        static const Items kEmpty;
        return m_items ? *m_items : kEmpty;
    }

    std::unique_ptr<Items> m_items; // null while empty
};

// The children of an element, in order: one pointer, and none of the heap while there are none. Each child has a
// place of its own, so that adding one leaves references to the others valid, and a great many children are held
// without the room that a growing array of whole elements would leave unused.
template <typename Node>
class XmlChildren {
public:
    template <typename Item>
    class Iterator {
    public:
        using value_type = std::remove_const_t<Item>;
        using difference_type = std::ptrdiff_t;
        using iterator_concept = std::random_access_iterator_tag;

        Iterator() = default;
        explicit Iterator(Node* const* at) : m_at(at) {}
        Item& operator*() const { return **m_at; }
        Item* operator->() const { return *m_at; }
        Item& operator[](difference_type offset) const { return *m_at[offset]; }
        Iterator& operator++() { return ++m_at, *this; }
        Iterator operator++(int) { return Iterator(m_at++); }
        Iterator& operator--() { return --m_at, *this; }
        Iterator operator--(int) { return Iterator(m_at--); }
        Iterator& operator+=(difference_type offset) { return m_at += offset, *this; }
        Iterator& operator-=(difference_type offset) { return m_at -= offset, *this; }
        friend Iterator operator+(Iterator at, difference_type offset) { return at += offset; }
        friend Iterator operator+(difference_type offset, Iterator at) { return at += offset; }
        friend Iterator operator-(Iterator at, difference_type offset) { return at -= offset; }
        friend difference_type operator-(Iterator end, Iterator start) { return end.m_at - start.m_at; }
        friend bool operator==(Iterator, Iterator) = default;
        friend auto operator<=>(Iterator, Iterator) = default;

    private:
        Node* const* m_at = nullptr;
    };
    using iterator = Iterator<Node>;
    using const_iterator = Iterator<const Node>;

    XmlChildren() noexcept = default;
    XmlChildren(const XmlChildren& other)
    {
        try {
            Reserve(other.size());
            for (const Node& child : other)
                push_back(child);
        } catch (...) {
            clear();
            throw;
        }
    }
    XmlChildren(XmlChildren&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    XmlChildren& operator=(XmlChildren other) noexcept
    {
        std::swap(m_block, other.m_block);
        return *this;
    }
    ~XmlChildren() { clear(); }

    bool empty() const noexcept { return size() == 0; }
    size_t size() const noexcept { return m_block ? m_block->size : 0; }
    iterator begin() noexcept { return iterator(Items()); }
    iterator end() noexcept { return iterator(Items() + size()); }
    const_iterator begin() const noexcept { return const_iterator(Items()); }
    const_iterator end() const noexcept { return const_iterator(Items() + size()); }
    Node& front() { return *begin(); }
    const Node& front() const { return *begin(); }
    Node& back() { return end()[-1]; }
    const Node& back() const { return end()[-1]; }

    Node& push_back(Node child) { return emplace_back(std::move(child)); }
    template <typename... Arguments>
    Node& emplace_back(Arguments&&... arguments)
    {
        if (size() == Capacity())
            Reserve(std::max<size_t>(4, Capacity() + Capacity() / 2));
        Node* const child = new Node(std::forward<Arguments>(arguments)...);
        Items()[m_block->size++] = child;
        return *child;
    }
    // Lets go of the room that adding left unused.
    void shrink_to_fit()
    {
        if (m_block && m_block->size < m_block->capacity)
            Resize(m_block->size);
    }
    void clear() noexcept
    {
        for (Node& child : *this)
            delete &child;
        std::free(m_block);
        m_block = nullptr;
    }

private:
    // The pointers follow the header in the same block, which grows in place where it can.
    struct Block {
        size_t size;
        size_t capacity;
    };

    Node** Items() const noexcept { return m_block ? reinterpret_cast<Node**>(m_block + 1) : nullptr; }
    size_t Capacity() const noexcept { return m_block ? m_block->capacity : 0; }

    void Reserve(size_t capacity)
    {
        if (capacity > Capacity())
            Resize(capacity);
    }
    void Resize(size_t capacity)
    {
        const size_t count = size();
        void* const grown = std::realloc(m_block, sizeof(Block) + capacity * sizeof(Node*));
        if (!grown)
            throw std::bad_alloc();
        m_block = static_cast<Block*>(grown);
        *m_block = {.size = count, .capacity = capacity};
    }

    Block* m_block = nullptr; // null while there are none
};

struct LXmlNode {
    XmlString name;
    XmlMap<XmlString> attributes;
    XmlString text; // white space that only separates children is not kept
    XmlChildren<LXmlNode> children;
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
    std::string_view GetText() const;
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
