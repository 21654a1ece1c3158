#include "image/buffer/image_store.h"

#include "base/system_info.h"

#include <new>

namespace tolvane {
namespace {

constexpr size_t kAlignment = 64;
// The vector code of swscale and of the encoders may touch a few bytes after the last row.
constexpr size_t kSlack = 64;

} // namespace

LImageMemoryStore::LImageMemoryStore(size_t size) : LImageBufferStore(ImageStoreKind::Memory, {}), m_capacity(size)
{
    if (size == 0 || !CanAllocate(size))
        return;
    size_t space = size + kAlignment + kSlack;
    m_block.reset(new (std::nothrow) uint8_t[space]);
    if (void* start = m_block.get())
        m_planes[0] = static_cast<uint8_t*>(std::align(kAlignment, size, start, space));
}

} // namespace tolvane
