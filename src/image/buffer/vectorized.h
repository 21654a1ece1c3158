// Runs a kernel with the widest vectors of the processor at hand, while the program keeps to the baseline.
#pragma once

namespace tolvane::pixel {

#if defined(__x86_64__)
// Everything that `kernel` calls is inlined here, and so compiled a second time.
template <typename Kernel>
__attribute__((target("avx2"), flatten)) void RunWithAvx2(const Kernel& kernel)
{
    kernel();
}
#endif

template <typename Kernel>
void RunVectorized(const Kernel& kernel)
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return RunWithAvx2(kernel);
#endif
    kernel();
}

} // namespace tolvane::pixel
