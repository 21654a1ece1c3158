// Ownership of an object of a C library: `CHandle<DIR, closedir>`.
#pragma once

#include <memory>

namespace tolvane {

template <auto Free>
struct CallDeleter {
    template <typename T>
    void operator()(T* handle) const
    {
        Free(handle);
    }
};

template <typename T, auto Free>
using CHandle = std::unique_ptr<T, CallDeleter<Free>>;

} // namespace tolvane
