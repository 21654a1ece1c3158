/*
 * Builds a palette from a tree whose levels follow the bits of red, green and blue, highest first.
 * Pixels are added one at a time, and a leaf holds a colour and its pixel count. When the leaves
 * outgrow the limit by more than the spare, the inner nodes with the fewest pixels are folded into
 * leaves, and adding goes on in the smaller tree. A last reduction removes the remaining surplus
 * before the leaves are listed. The leaf count steers all this, so whatever adds or merges leaves
 * must keep it exact.
 */
#include "image/codecs/image_codec.h"
#include "image/codecs/quantizers.h"

#include <array>

namespace tolvane {
namespace {

// Reducing sorts the whole tree, so it waits until there are this many leaves to spare.
constexpr size_t kSpareLeaves = 256;

struct ColorOctreeNode {
    Argb color = 0;
    uint64_t pixels = 0; // 0 unless this is a leaf
    std::array<std::unique_ptr<ColorOctreeNode>, 8> children;
};

class ColorOctree {
public:
    explicit ColorOctree(size_t limit) : m_limit(limit) {}

    // A leaf sits as high as it can, and moves down when another colour comes its way.
    void Add(Argb color)
    {
        Node* node = &m_root;
        // In an empty tree the root itself becomes the leaf, and the loop is skipped.
        bool isNew = m_leaves == 0;
        for (int depth = 0; !isNew && !(node->pixels > 0 && node->color == color); ++depth) {
            // A leaf of another colour is in the way, so it moves one level down and this node
            // becomes an inner one. The number of leaves stays the same. If both colours share
            // that child, the next pass moves the leaf again, until their bits differ.
            if (node->pixels > 0)
                ChildFor(*node, node->color, depth) = MakeNode(node->color, std::exchange(node->pixels, 0));
            std::unique_ptr<Node>& child = ChildFor(*node, color, depth);
            isNew = !child;
            if (isNew)
                child = MakeNode(color, 0);
            node = child.get();
        }
        node->color = color;
        ++node->pixels;
        if (isNew && ++m_leaves > m_limit + kSpareLeaves)
            Reduce();
    }

    // Merges the inner nodes with the fewest pixels. A node always comes after those beneath it.
    void Reduce()
    {
        std::vector<Inner> inner;
        for (const auto& child : m_root.children)
            ListInnerNodes(child.get(), 1, inner);
        // An inner node has at least the pixels of any inner node beneath it, and on a tie the
        // deeper goes first. MergeLeaves therefore finds nothing but leaves among the children.
        std::stable_sort(inner.begin(), inner.end(), [](const Inner& a, const Inner& b) {
            return a.pixels != b.pixels ? a.pixels < b.pixels : a.depth > b.depth;
        });
        for (size_t i = 0; i < inner.size() && m_leaves > m_limit; ++i)
            MergeLeaves(*inner[i].node);
    }

    std::vector<Argb> Colors() const
    {
        std::vector<Argb> colors;
        ListColors(&m_root, colors);
        return colors;
    }

private:
    using Node = ColorOctreeNode;

    struct Inner {
        Node* node;
        int depth;
        uint64_t pixels;
    };

    static std::unique_ptr<Node> MakeNode(Argb color, uint64_t pixels)
    {
        return std::make_unique<Node>(Node{color, pixels});
    }

    static std::unique_ptr<Node>& ChildFor(Node& node, Argb color, int depth)
    {
        // Depth 0 looks at the highest bit: red 0x80, green 0 and blue 0xFF choose child 4 + 0 + 1
        // = 5.
        const auto bit = [depth](int channel) { return channel >> (7 - depth) & 1; };
        return node.children[4 * bit(RedOf(color)) + 2 * bit(GreenOf(color)) + bit(BlueOf(color))];
    }

    // Returns the pixels at and beneath the node.
    static uint64_t ListInnerNodes(Node* node, int depth, std::vector<Inner>& inner)
    {
        if (!node || node->pixels > 0)
            return node ? node->pixels : 0;
        uint64_t pixels = 0;
        for (const auto& child : node->children)
            pixels += ListInnerNodes(child.get(), depth + 1, inner);
        inner.push_back({node, depth, pixels});
        return pixels;
    }

    static void ListColors(const Node* node, std::vector<Argb>& colors)
    {
        if (!node)
            return;
        if (node->pixels > 0)
            colors.push_back(node->color);
        for (const auto& child : node->children)
            ListColors(child.get(), colors);
    }

    void MergeLeaves(Node& node)
    {
        ColorMean mean;
        for (std::unique_ptr<Node>& child : node.children) {
            if (child) {
                // Each child weighs 1 here, whatever its pixels, so the weight is also the number
                // of children. Three children become one leaf, which takes 2 off the count.
                mean.Add(child->color);
                node.pixels += child->pixels;
                child.reset();
            }
        }
        node.color = mean.RoundedDown();
        m_leaves -= mean.Weight() - 1;
    }

    Node m_root;
    size_t m_limit;
    size_t m_leaves = 0;
};

} // namespace

TaskResult QuantizeByOctree(LTaskContext& task, const LImageBuffer& image, size_t limit, std::vector<Argb>& colors)
{
    ColorOctree tree(limit);
    const TaskResult result = VisitRows(task, image, RowOrder::TopDown, [&](std::span<const Argb> row) {
        // Gives all colours the same alpha. Two that differed in alpha alone would count as
        // unequal but follow the same path, and the descent would run out of bits.
        for (const Argb color : row)
            tree.Add(color | kOpaqueBlack);
    });
    // Adding tolerates the spare leaves, so up to 256 too many may be left at this point.
    tree.Reduce();
    colors = tree.Colors();
    return result;
}

} // namespace tolvane
