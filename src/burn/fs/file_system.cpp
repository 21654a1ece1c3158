#include "burn/fs/file_system.h"

#include "base/date_time.h"
#include "burn/fs/sector_source.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr int kFirstNameNumber = 2;
constexpr int kLastNameNumber = 1999;

std::string LastComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path.substr(path.rfind('/') + 1));
}

std::unique_ptr<LFileSystemNode> MakeRoot(std::string label)
{
    auto root = std::make_unique<LFileSystemNode>("", true, 0, GetCurrentTime());
    root->SetName(std::move(label));
    return root;
}

} // namespace

LFileSystemNode::LFileSystemNode(std::string sourcePath, bool isDirectory, uint64_t size, int64_t time,
                                 std::any sourceObject)
    : m_name(LastComponent(sourcePath)), m_sourcePath(std::move(sourcePath)), m_isDirectory(isDirectory), m_time(time),
      m_size(isDirectory ? 0 : size), m_totalSize(m_size), m_totalRoundedSize(RoundedSize()),
      m_sourceObject(std::move(sourceObject))
{}

void LFileSystemNode::SetName(std::string name)
{
    if (!m_parent) {
        m_name = std::move(name);
        return;
    }
    m_parent->ForgetNameNumbers();
    auto handle = m_parent->m_children.extract(m_parent->PositionOf(*this));
    m_name = std::move(name);
    m_parent->m_children.insert(std::move(handle));
}

// Empty when every number is taken.
std::string LFileSystemNode::NumberedName(const std::string& name)
{
    if (!m_nameNumbers)
        m_nameNumbers = std::make_unique<std::unordered_map<std::string, int>>();
    int& number = m_nameNumbers->try_emplace(name, kFirstNameNumber).first->second;
    const size_t dot = name.rfind('.');
    const size_t position = dot == std::string::npos || dot == 0 ? name.size() : dot;
    for (; number <= kLastNameNumber; ++number) {
        std::string candidate = name;
        candidate.insert(position, std::to_string(number));
        if (!FindChild(candidate))
            return candidate;
    }
    return {};
}

uint64_t LFileSystemNode::RoundedSize() const
{
    return SectorsFor(m_size) * kSectorSize;
}

LFileSystemNode* LFileSystemNode::FindChild(std::string_view name) const
{
    const auto position = m_children.lower_bound(name);
    return position != m_children.end() && (*position)->m_name == name ? position->get() : nullptr;
}

LFileSystemNode* LFileSystemNode::AddChild(std::unique_ptr<LFileSystemNode> node)
{
    if (FindChild(node->m_name)) {
        node->m_name = NumberedName(node->m_name);
        if (node->m_name.empty())
            return nullptr;
    }
    return InsertChild(std::move(node));
}

LFileSystemNode* LFileSystemNode::AddFile(std::string sourcePath, uint64_t size, int64_t time)
{
    return AddChild(std::make_unique<LFileSystemNode>(std::move(sourcePath), false, size, time));
}

LFileSystemNode* LFileSystemNode::AddFolder(std::string sourcePath, int64_t time)
{
    return AddChild(std::make_unique<LFileSystemNode>(std::move(sourcePath), true, 0, time));
}

LFileSystemNode* LFileSystemNode::InsertChild(std::unique_ptr<LFileSystemNode> node)
{
    if (!m_isDirectory)
        return nullptr;
    node->m_parent = this;
    m_subfolderCount += node->m_isDirectory;
    for (LFileSystemNode* folder = this; folder; folder = folder->m_parent) {
        folder->m_totalSize += node->m_totalSize;
        folder->m_totalRoundedSize += node->m_totalRoundedSize;
    }
    return m_children.insert(std::move(node))->get();
}

std::unique_ptr<LFileSystemNode> LFileSystemNode::DetachChild(const LFileSystemNode& node)
{
    if (node.m_parent != this)
        return nullptr;
    ForgetNameNumbers();
    std::unique_ptr<LFileSystemNode> child = std::move(m_children.extract(PositionOf(node)).value());
    child->m_parent = nullptr;
    m_subfolderCount -= child->m_isDirectory;
    for (LFileSystemNode* folder = this; folder; folder = folder->m_parent) {
        folder->m_totalSize -= child->m_totalSize;
        folder->m_totalRoundedSize -= child->m_totalRoundedSize;
    }
    return child;
}

std::unique_ptr<LFileSystemNode> LFileSystemNode::Clone() const
{
    auto copy = std::make_unique<LFileSystemNode>(m_sourcePath, m_isDirectory, m_size, m_time, m_sourceObject);
    copy->m_name = m_name;
    for (const auto& child : m_children)
        copy->InsertChild(child->Clone());
    return copy;
}

LFileSystemNode::ChildSet::const_iterator LFileSystemNode::PositionOf(const LFileSystemNode& child) const
{
    return std::find_if(m_children.lower_bound(child.m_name), m_children.end(),
                        [&](const auto& candidate) { return candidate.get() == &child; });
}

LAbstractFileSystem::LAbstractFileSystem(std::string label) : m_root(MakeRoot(std::move(label))) {}

void LAbstractFileSystem::Reset()
{
    m_root = MakeRoot(Label());
}

bool IsValidDiscFileNameChar(char byte)
{
    constexpr std::string_view kForbidden = R"("%&'*+,./:;<=>?[\]^|)";
    return static_cast<unsigned char>(byte) >= ' ' && kForbidden.find(byte) == std::string_view::npos;
}

} // namespace tolvane
