// The value that a caller can keep with a row, a tree item or an entry of a drop-down list.
#pragma once

#include <cstdint>

namespace tolvane {

// A control stores this and hands it back. It never interprets or frees it.
using LItemData = uint64_t;

inline LItemData ToItemData(const void* record)
{
    return reinterpret_cast<uintptr_t>(record);
}

template <typename Record>
Record* FromItemData(LItemData data)
{
    return reinterpret_cast<Record*>(static_cast<uintptr_t>(data));
}

} // namespace tolvane
