#include "base/memory_shortage.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <dlfcn.h>
#include <pthread.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TOLVANE_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOLVANE_SANITIZED_ALLOCATOR 1
#endif

namespace tolvane {
namespace {

// Constant-initialised, so that an allocation before any constructor has run can count.
std::atomic<uint64_t> g_failedAllocations = 0;

// A request of more than this is a size that a file claimed, such as FFmpeg refuses of its own allocator, rather than
// a shortage: its failure is not counted.
constexpr uint64_t kMostRequestOfAShortage = INT_MAX;

void CountFailure(const void* block, uint64_t bytes)
{
    if (!block && bytes > 0 && bytes <= kMostRequestOfAShortage)
        g_failedAllocations.fetch_add(1, std::memory_order_relaxed);
}

#if !defined(TOLVANE_SANITIZED_ALLOCATOR)

size_t TotalBytes(size_t count, size_t each)
{
    size_t total = 0;
    return __builtin_mul_overflow(count, each, &total) ? SIZE_MAX : total;
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
#endif

} // namespace

uint64_t CountFailedAllocations()
{
    return g_failedAllocations.load(std::memory_order_relaxed);
}

void CountRefusedAllocation(uint64_t bytes)
{
    CountFailure(nullptr, bytes);
}

} // namespace tolvane

#if !defined(TOLVANE_SANITIZED_ALLOCATOR)
// The C library's allocator, behind ours. Its own names for them need no lookup, which would allocate.
extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t each);
void* __libc_realloc(void* block, size_t bytes);
void* __libc_memalign(size_t alignment, size_t bytes);
}

// Every library of the process, FFmpeg's and the codecs' that it drives among them, allocates through these in place
// of the C library's own: the program defines the names, and the dynamic linker binds them first. They count what
// fails and hand back what the C library does, so that a library that tells a failure by a code of its own can be
// found to have run out of memory (base/memory_shortage.h).
extern "C" void* malloc(size_t bytes)
{
    void* block = __libc_malloc(bytes);
    tolvane::CountFailure(block, bytes);
    return block;
}

extern "C" void* calloc(size_t count, size_t each)
{
    void* block = __libc_calloc(count, each);
    tolvane::CountFailure(block, tolvane::TotalBytes(count, each));
    return block;
}

extern "C" void* realloc(void* block, size_t bytes)
{
    void* moved = __libc_realloc(block, bytes);
    tolvane::CountFailure(moved, bytes);
    return moved;
}

extern "C" void* memalign(size_t alignment, size_t bytes)
{
    void* block = __libc_memalign(alignment, bytes);
    tolvane::CountFailure(block, bytes);
    return block;
}

extern "C" void* aligned_alloc(size_t alignment, size_t bytes)
{
    static const auto next = tolvane::Next<void* (*)(size_t, size_t)>("aligned_alloc");
    void* block = next(alignment, bytes);
    tolvane::CountFailure(block, bytes);
    return block;
}

extern "C" int posix_memalign(void** block, size_t alignment, size_t bytes)
{
    static const auto next = tolvane::Next<int (*)(void**, size_t, size_t)>("posix_memalign");
    const int result = next(block, alignment, bytes);
    if (result == ENOMEM)
        tolvane::CountFailure(nullptr, bytes);
    return result;
}

// A thread whose stack cannot be mapped is refused for want of memory as well.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument)
{
    static const auto next =
        tolvane::Next<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
    const int result = next(thread, attributes, start, argument);
    if (result == EAGAIN)
        tolvane::CountFailure(nullptr, 1);
    return result;
}
#endif
