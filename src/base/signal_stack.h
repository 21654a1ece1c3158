// A stack for the signal handlers of one thread. Without it, a thread whose own stack has overflowed dies unreported.
#pragma once

#include <csignal>
#include <memory>

namespace tolvane {

// Serves the thread that constructs it, which must also destroy it.
class SignalStack {
public:
    SignalStack()
    {
        const stack_t stack{.ss_sp = m_memory.get(), .ss_size = kSize};
        sigaltstack(&stack, &m_previous);
    }

    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;
    ~SignalStack() { sigaltstack(&m_previous, nullptr); }

private:
    static constexpr size_t kSize = 64 * size_t{1024};

    std::unique_ptr<char[]> m_memory = std::make_unique_for_overwrite<char[]>(kSize);
    stack_t m_previous = {};
};

} // namespace tolvane
