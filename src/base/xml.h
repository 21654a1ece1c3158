// XML as a tree of elements.
#pragma once

#include "base/text.h"

#include <algorithm>
#include <atomic>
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

// A name or a text of a document, in one pointer: a text of up to 6 bytes is held in it, a longer one in the heap.
// Its characters are never changed once made, so that copies share them: the names that a document repeats are held
// once, and a copy of a tree copies none of its texts.
class XmlString {
public:
    XmlString() noexcept = default;
    explicit XmlString(std::string_view text);
    XmlString(const char* text) : XmlString(std::string_view(text)) {}
    XmlString(const std::string& text) : XmlString(std::string_view(text)) {}
    XmlString(const XmlString& other) noexcept : m_bits(other.m_bits)
    {
        if (Block* const block = GetBlock())
            block->references.fetch_add(1, std::memory_order_relaxed);
    }
    XmlString(XmlString&& other) noexcept : m_bits(std::exchange(other.m_bits, 0)) {}
    XmlString& operator=(XmlString other) noexcept
    {
        std::swap(m_bits, other.m_bits);
        return *this;
    }
    ~XmlString() { Release(); }

    bool empty() const noexcept { return m_bits == 0; }
    size_t size() const noexcept
    {
        const Block* const block = GetBlock();
        return block ? block->size : (m_bits & 0xFF) >> 1;
    }
    // Ends in a NUL.
    const char* c_str() const noexcept
    {
        if (const Block* const block = GetBlock())
            return block->Characters();
        return m_bits ? reinterpret_cast<const char*>(&m_bits) + 1 : "";
    }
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
        return string.m_bits == other.m_bits || string.view() == other.view();
    }

private:
    // Where the lowest bit is set, the string is in the pointer's own bytes: the first holds its size, shifted
    // left by one, and the characters follow.
    static constexpr size_t kMostInPlace = sizeof(uintptr_t) - 2;

    struct Block {
        std::atomic<uint32_t> references{1};
        uint32_t size = 0;
        char* Characters() { return reinterpret_cast<char*>(this + 1); }
        const char* Characters() const { return reinterpret_cast<const char*>(this + 1); }
    };

    Block* GetBlock() const noexcept { return (m_bits & 1) == 0 ? reinterpret_cast<Block*>(m_bits) : nullptr; }
    void Release() noexcept;

    uintptr_t m_bits = 0; // 0 while empty
};

// What a map of an element holds, kept in name order in one block of the heap, and none while it is empty.
template <typename Value>
class XmlMap {
public:
    using value_type = std::pair<XmlString, Value>;
    using const_iterator = const value_type*;

    XmlMap() noexcept = default;
    XmlMap(std::initializer_list<std::pair<std::string_view, Value>> values) { *this = values; }
    XmlMap(const XmlMap& other)
    {
        if (other.empty())
            return;
        m_block = Allocate(other.size());
        for (const value_type& item : other)
            new (Items() + m_block->size++) value_type(item);
    }
    XmlMap(XmlMap&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    XmlMap& operator=(XmlMap other) noexcept
    {
        std::swap(m_block, other.m_block);
        return *this;
    }
    XmlMap& operator=(std::initializer_list<std::pair<std::string_view, Value>> values)
    {
        XmlMap made;
        for (const auto& [key, value] : values)
            made[key] = value;
        return *this = std::move(made);
    }
    ~XmlMap() { Clear(); }

    bool empty() const noexcept { return size() == 0; }
    size_t size() const noexcept { return m_block ? m_block->size : 0; }
    const_iterator begin() const noexcept { return Items(); }
    const_iterator end() const noexcept { return Items() + size(); }
    const_iterator find(std::string_view key) const
    {
        const value_type* const found = LowerBound(key);
        return found != end() && found->first == key ? found : end();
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
        Clear();
        if (values.empty())
            return;
        std::ranges::sort(values, {}, [](const value_type& item) { return item.first.view(); });
        m_block = Allocate(values.size());
        for (value_type& item : values)
            new (Items() + m_block->size++) value_type(std::move(item));
    }

private:
    struct Block {
        uint32_t size = 0;
        uint32_t capacity = 0;
    };

    static Block* Allocate(size_t capacity)
    {
        static_assert(alignof(value_type) <= alignof(std::max_align_t) && sizeof(Block) % alignof(value_type) == 0);
        void* const room = ::operator new(sizeof(Block) + capacity * sizeof(value_type));
        return new (room) Block{.capacity = uint32_t(capacity)};
    }

    value_type* Items() const noexcept { return m_block ? reinterpret_cast<value_type*>(m_block + 1) : nullptr; }

    value_type* LowerBound(std::string_view key) const
    {
        return std::ranges::lower_bound(Items(), Items() + size(), key, {},
                                        [](const value_type& item) { return item.first.view(); });
    }

    template <typename MakeKey>
    Value& Insert(std::string_view key, const MakeKey& makeKey)
    {
        value_type* at = LowerBound(key);
        if (at != Items() + size() && at->first == key)
            return at->second;
        value_type made(makeKey(), Value{});
        const size_t index = size_t(at - Items());
        if (size() == (m_block ? m_block->capacity : 0)) {
            Block* const grown = Allocate(std::max<size_t>(1, 2 * size()));
            value_type* const items = reinterpret_cast<value_type*>(grown + 1);
            for (size_t each = 0; each < size(); ++each)
                new (items + each) value_type(std::move(Items()[each]));
            grown->size = uint32_t(size());
            Clear();
            m_block = grown;
        }
        value_type* const items = Items();
        new (items + m_block->size) value_type(std::move(made));
        std::rotate(items + index, items + m_block->size, items + m_block->size + 1);
        ++m_block->size;
        return items[index].second;
    }

    void Clear() noexcept
    {
        for (value_type& item : std::span(Items(), size()))
            item.~value_type();
        ::operator delete(m_block);
        m_block = nullptr;
    }

    Block* m_block = nullptr; // null while empty
};

// The children of an element, in order: one pointer, and none of the heap while there are none. They lie in a chain
// of blocks that never move once made, so that adding one leaves references to the others valid; each block is as
// large as all before it, up to a bound, so that a great many children take little more than their own size. Beside
// them are counted, by name, the children that a limit read over, which only the first block has room for.
template <typename Node>
class XmlChildren {
    struct Block {
        Block* next = nullptr;
        Block* last = nullptr; // of the chain, kept by its first block
        uint32_t size = 0;     // only the first block can be empty, where it holds only the omitted
        uint32_t capacity = 0;
        size_t count = 0;         // in the chain, kept by its first block
        XmlMap<size_t> omitted{}; // kept by its first block

        Node* Items() { return reinterpret_cast<Node*>(this + 1); }
    };

public:
    template <typename Item>
    class Iterator {
    public:
        using value_type = std::remove_const_t<Item>;
        using difference_type = std::ptrdiff_t;
        using iterator_concept = std::forward_iterator_tag;

        Iterator() = default;
        explicit Iterator(Block* block) : m_block(block) {}
        Item& operator*() const { return m_block->Items()[m_index]; }
        Item* operator->() const { return &**this; }
        Iterator& operator++()
        {
            if (++m_index == m_block->size)
                *this = Iterator(m_block->next);
            return *this;
        }
        Iterator operator++(int)
        {
            const Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(Iterator, Iterator) = default;

    private:
        Block* m_block = nullptr; // null at the end
        uint32_t m_index = 0;
    };
    using iterator = Iterator<Node>;
    using const_iterator = Iterator<const Node>;

    XmlChildren() noexcept = default;
    XmlChildren(const XmlChildren& other)
    {
        try {
            for (const Node& child : other)
                Add(other.size(), child);
            if (!other.omitted().empty())
                omitted() = other.omitted();
        } catch (...) {
            clear();
            throw;
        }
    }
    XmlChildren(XmlChildren&& other) noexcept : m_first(std::exchange(other.m_first, nullptr)) {}
    XmlChildren& operator=(XmlChildren other) noexcept
    {
        std::swap(m_first, other.m_first);
        return *this;
    }
    ~XmlChildren() { clear(); }

    bool empty() const noexcept { return size() == 0; }
    size_t size() const noexcept { return m_first ? m_first->count : 0; }
    iterator begin() noexcept { return iterator(First()); }
    iterator end() noexcept { return {}; }
    const_iterator begin() const noexcept { return const_iterator(First()); }
    const_iterator end() const noexcept { return {}; }
    Node& front() { return *begin(); }
    const Node& front() const { return *begin(); }
    Node& back() { return m_first->last->Items()[m_first->last->size - 1]; }
    const Node& back() const { return m_first->last->Items()[m_first->last->size - 1]; }

    Node& push_back(Node child) { return emplace_back(std::move(child)); }
    template <typename... Arguments>
    Node& emplace_back(Arguments&&... arguments)
    {
        return Add(std::clamp<size_t>(size(), kFewestInBlock, kMostInBlock), std::forward<Arguments>(arguments)...);
    }

    const XmlMap<size_t>& omitted() const noexcept
    {
        static const XmlMap<size_t> kNone;
        return m_first ? m_first->omitted : kNone;
    }
    XmlMap<size_t>& omitted()
    {
        if (!m_first) {
            m_first = Allocate(kFewestInBlock);
            m_first->last = m_first;
        }
        return m_first->omitted;
    }

    // Lets go of the room that adding left unused. References to the last children added may no longer be valid.
    void shrink_to_fit()
    {
        Block* const last = m_first ? m_first->last : nullptr;
        if (!last || last->size == last->capacity)
            return;
        Block* const exact = Allocate(last->size);
        for (uint32_t index = 0; index < last->size; ++index) {
            new (exact->Items() + index) Node(std::move(last->Items()[index]));
            last->Items()[index].~Node();
        }
        exact->size = last->size;
        if (last == m_first) {
            exact->count = m_first->count;
            exact->omitted = std::move(m_first->omitted);
            m_first = exact;
        } else {
            Block* before = m_first;
            while (before->next != last)
                before = before->next;
            before->next = exact;
        }
        m_first->last = exact;
        last->~Block();
        ::operator delete(last);
    }

    void clear() noexcept
    {
        for (Block* block = m_first; block;) {
            for (uint32_t index = 0; index < block->size; ++index)
                block->Items()[index].~Node();
            Block* const next = block->next;
            block->~Block();
            ::operator delete(block);
            block = next;
        }
        m_first = nullptr;
    }

private:
    static constexpr size_t kFewestInBlock = 4;
    static constexpr size_t kMostInBlock = 4096;

    // The first block that holds children, since the very first may hold none.
    Block* First() const noexcept { return m_first && m_first->size == 0 ? m_first->next : m_first; }

    static Block* Allocate(size_t capacity)
    {
        static_assert(alignof(Node) <= alignof(Block) && sizeof(Block) % alignof(Node) == 0);
        void* const room = ::operator new(sizeof(Block) + capacity * sizeof(Node));
        return new (room) Block{.capacity = uint32_t(capacity)};
    }

    // A new block, of room for `capacity`, is linked only once the child is in it.
    template <typename... Arguments>
    Node& Add(size_t capacity, Arguments&&... arguments)
    {
        Block* const last = m_first ? m_first->last : nullptr;
        if (last && last->size < last->capacity) {
            Node* const child = new (last->Items() + last->size) Node(std::forward<Arguments>(arguments)...);
            ++last->size;
            ++m_first->count;
            return *child;
        }
        Block* const block = Allocate(capacity);
        Node* child = nullptr;
        try {
            child = new (block->Items()) Node(std::forward<Arguments>(arguments)...);
        } catch (...) {
            block->~Block();
            ::operator delete(block);
            throw;
        }
        block->size = 1;
        if (last) {
            last->next = block;
        } else {
            m_first = block;
        }
        m_first->last = block;
        ++m_first->count;
        return *child;
    }

    Block* m_first = nullptr; // null while there are none
};

struct LXmlNode {
    XmlString name;
    XmlMap<XmlString> attributes;
    XmlString text; // white space that only separates children is not kept
    XmlChildren<LXmlNode> children;

    // Refuses entity declarations and nesting deeper than any of our documents, so that no input can exhaust us.
    static XmlParseResult Parse(std::string_view document, XmlKeep keep = {});

    LXmlNode& AddChild(std::string_view childName, std::string_view childText = {});

    // The first child of that name, or null.
    const LXmlNode* FindChild(std::string_view childName) const;
    LXmlNode* FindChild(std::string_view childName);

    std::vector<const LXmlNode*> Children(std::string_view childName) const;
    // Those of that name that the document had, also those that a limit read over.
    size_t CountChildren(std::string_view childName) const;
    // By name, the children that a limit read over. Write keeps their number, as empty elements after the others, one
    // line of them for each name, so that they take no more room than they took in the document.
    const XmlMap<size_t>& Omitted() const { return children.omitted(); }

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
    std::string error;        // "Ln %d, Col %d: %s" when there is no root
    bool outOfMemory = false; // the document may be sound, but its tree cannot be held
};

inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// As WriteDocument with that declaration in front, a piece at a time, so that neither the document nor a copy of it is
// held whole; a file that was there is replaced only once all of it is written. False, with errno set, when it
// cannot be.
[[nodiscard]] bool WriteXmlFile(const std::string& path, const LXmlNode& root,
                                std::string_view declaration = kXmlDeclaration, int level = 0,
                                std::span<const LXmlNode> replacements = {});

// The file may be in UTF-8 or UTF-16. One whose tree might not fit into memory is refused.
XmlParseResult LoadXmlFile(const std::string& path, XmlKeep keep = {});

} // namespace tolvane
