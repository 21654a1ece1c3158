#include "gui/core/menu.h"

#include "base/text.h"

#include <algorithm>

namespace tolvane {
namespace {

using Items = std::vector<MenuItem>;
using Kind = MenuItem::Kind;

// Depth first, until `visit(siblings, index)` answers true.
template <typename List, typename Visit>
bool Walk(List& items, const Visit& visit)
{
    for (size_t index = 0; index < items.size(); ++index) {
        if (visit(items, index) || Walk(items[index].items, visit))
            return true;
    }
    return false;
}

void RemoveFrom(Items& items, int command)
{
    std::erase_if(items, [command](const MenuItem& item) { return item.command == command; });
    for (MenuItem& item : items)
        RemoveFrom(item.items, command);
}

Items::iterator FindSubmenu(Items& items, std::string_view cleanTitle)
{
    return std::ranges::find_if(
        items, [cleanTitle](const MenuItem& item) { return item.kind == Kind::Submenu && item.title == cleanTitle; });
}

MenuItem MakeSubmenu(std::string_view title, Items items)
{
    return {.kind = Kind::Submenu, .title = GetMenuTextWithoutAccelerator(title), .items = std::move(items)};
}

} // namespace

MenuItem LMenu::MakeItem(int command, std::string_view title) const
{
    return {.command = std::max(command, kNoCommand),
            .title = GetMenuTextWithoutAccelerator(title),
            .key = FindAcceleratorKey(m_shortcuts, command)};
}

void LMenu::AddItem(int command, std::string_view title)
{
    m_items.push_back(MakeItem(command, title));
}

void LMenu::AddItemWithShortcut(int command, std::string_view title, LKey key)
{
    AddItem(command, title);
    if (key.code != 0)
        m_items.back().key = key;
}

void LMenu::AddItemWithImage(int command, std::string_view title, LGuiImage image)
{
    AddItem(command, title);
    m_items.back().image = std::move(image);
}

void LMenu::AddSeparator()
{
    m_items.push_back({.kind = Kind::Separator});
}

void LMenu::AddSubmenu(const LMenu& submenu, std::string_view title, bool merge)
{
    MenuItem added = MakeSubmenu(title, submenu.m_items);
    if (const auto existing = FindSubmenu(m_items, added.title); merge && existing != m_items.end()) {
        std::ranges::move(existing->items, std::back_inserter(added.items));
        m_items.erase(existing);
    }
    m_items.push_back(std::move(added));
}

// Takes rows off the front, up to and including the end of the current submenu.
Items LMenu::ReadTable(std::span<const MenuTableRow>& rows, AcceleratorTable shortcuts) const
{
    Items items;
    while (!rows.empty()) {
        const MenuTableRow row = rows.front();
        rows = rows.subspan(1);
        if (row.command == kEndSubmenu.command) {
            if (!row.title)
                break;
            items.push_back(MakeSubmenu(row.title, ReadTable(rows, shortcuts)));
        } else if (row.command == kMenuSeparator.command) {
            if (!row.title)
                items.push_back({.kind = Kind::Separator});
        } else if (row.title) {
            MenuItem& item = items.emplace_back(MakeItem(std::abs(row.command), row.title));
            if (const LKey key = FindAcceleratorKey(shortcuts, item.command); key.code != 0)
                item.key = key;
            else if (row.command > 0 && row.image != ImageId::None)
                item.image = LGuiImage(row.image);
        }
    }
    return items;
}

void LMenu::BuildFromTable(std::span<const MenuTableRow> table, AcceleratorTable shortcuts)
{
    for (MenuItem& item : ReadTable(table, shortcuts)) {
        if (const auto old = FindSubmenu(m_items, item.title); item.kind == Kind::Submenu && old != m_items.end())
            m_items.erase(old);
        m_items.push_back(std::move(item));
    }
}

void LMenu::Insert(int reference, int offset, MenuItem item)
{
    Walk(m_items, [&](Items& siblings, size_t index) {
        if (reference < 0 || siblings[index].command != reference)
            return false;
        siblings.insert(siblings.begin() + static_cast<ptrdiff_t>(index) + offset, std::move(item));
        return true;
    });
}

void LMenu::InsertItemBefore(int reference, int command, std::string_view title)
{
    Insert(reference, 0, MakeItem(command, title));
}

void LMenu::InsertItemAfter(int reference, int command, std::string_view title)
{
    Insert(reference, 1, MakeItem(command, title));
}

void LMenu::InsertSeparatorBefore(int reference, int separatorCommand)
{
    Insert(reference, 0, {.kind = Kind::Separator, .command = separatorCommand});
}

void LMenu::RemoveItem(int command)
{
    if (command >= 0)
        RemoveFrom(m_items, command);
}

void LMenu::RemoveSubmenu(std::string_view title)
{
    if (const auto found = FindSubmenu(m_items, GetMenuTextWithoutAccelerator(title)); found != m_items.end())
        m_items.erase(found);
}

void LMenu::EnableSubmenu(std::string_view title, bool enable)
{
    Walk(m_items, [&](Items& siblings, size_t index) {
        if (siblings[index].kind == Kind::Submenu && siblings[index].title == title)
            siblings[index].enabled = enable;
        return false;
    });
}

void LMenu::ForEachItem(int command, const std::function<void(MenuItem&)>& change)
{
    Walk(m_items, [&](Items& siblings, size_t index) {
        if (command >= 0 && siblings[index].command == command)
            change(siblings[index]);
        return false;
    });
}

void LMenu::EnableItem(int command, bool enable)
{
    ForEachItem(command, [=](MenuItem& item) { item.enabled = enable; });
}

void LMenu::CheckItem(int command, bool checked)
{
    ForEachItem(command, [=](MenuItem& item) { item.checked = checked; });
}

void LMenu::ShowItem(int command, bool show)
{
    ForEachItem(command, [=](MenuItem& item) { item.visible = show; });
}

void LMenu::SetItemTitle(int command, std::string_view title)
{
    ForEachItem(command, [=](MenuItem& item) { item.title = GetMenuTextWithoutAccelerator(title); });
}

void LMenu::SetItemToolTip(int command, std::string_view text)
{
    ForEachItem(command, [=](MenuItem& item) { item.toolTip = text; });
}

void LMenu::SetItemShortcut(int command, LKey key)
{
    ForEachItem(command, [=](MenuItem& item) { item.key = key; });
}

void LMenu::SetItemImage(int command, const LGuiImage& image)
{
    ForEachItem(command, [&](MenuItem& item) { item.image = image; });
}

const MenuItem* LMenu::FindItem(int command) const
{
    const MenuItem* found = nullptr;
    Walk(m_items, [&](const Items& siblings, size_t index) {
        if (command >= 0 && siblings[index].command == command)
            found = &siblings[index];
        return found != nullptr;
    });
    return found;
}

bool LMenu::IsItemEnabled(int command) const
{
    const MenuItem* item = FindItem(command);
    return item && item->enabled;
}

std::vector<Accelerator> LMenu::GetAccelerators() const
{
    std::vector<Accelerator> accelerators;
    Walk(m_items, [&](const Items& siblings, size_t index) {
        if (const MenuItem& item = siblings[index]; item.visible && item.key.code != 0)
            accelerators.push_back({item.key, item.command});
        return false;
    });
    return accelerators;
}

} // namespace tolvane
