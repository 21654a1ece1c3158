// Display numbers for tests that need a display to be absent: one that no X server of this machine has, whatever
// others run beside the tests.
#pragma once

#include <string>

namespace tolvane::test {

// A number that no X server listens on, locally or by TCP. While the object lives, its lock file keeps the number
// from the X servers that start meanwhile, as an X server keeps its own.
class AbsentDisplay {
public:
    AbsentDisplay();
    AbsentDisplay(const AbsentDisplay&) = delete;
    AbsentDisplay& operator=(const AbsentDisplay&) = delete;
    ~AbsentDisplay();

    int Number() const { return m_number; }
    // ":N", on this machine.
    std::string Local() const;
    // "localhost:N", by TCP.
    std::string OverTcp() const;

private:
    int m_number = -1;
    std::string m_lock;
};

} // namespace tolvane::test
