#include "tests/support/displays.h"

#include "base/descriptor.h"
#include "base/file_system.h"
#include "base/format.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

constexpr int kFirstTcpPort = 6000; // that of display 0

// Past the numbers that X servers choose for themselves, and spread so that tests side by side seldom meet.
constexpr int kFirstNumber = 1000;
constexpr int kNumbers = 20000;

bool Connects(const sockaddr* address, socklen_t size, int family)
{
    const Descriptor socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return socket && connect(socket.Get(), address, size) == 0;
}

// An X server listens on a socket in /tmp/.X11-unix, on the same name in the abstract namespace, and maybe on TCP.
bool IsListenedOn(int number)
{
    const std::string path = FormatString("/tmp/.X11-unix/X%d", number);
    if (FileExists(path))
        return true;
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    std::memcpy(local.sun_path + 1, path.data(), path.size()); // the abstract name begins with a zero byte
    if (Connects(reinterpret_cast<const sockaddr*>(&local),
                 socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size()), AF_UNIX))
        return true;
    sockaddr_in tcp{};
    tcp.sin_family = AF_INET;
    tcp.sin_port = htons(uint16_t(kFirstTcpPort + number));
    tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return Connects(reinterpret_cast<const sockaddr*>(&tcp), sizeof tcp, AF_INET);
}

} // namespace

AbsentDisplay::AbsentDisplay()
{
    const int start = int(getpid() % kNumbers);
    for (int offset = 0; offset < kNumbers && m_number < 0; ++offset) {
        const int number = kFirstNumber + (start + offset) % kNumbers;
        const std::string lock = FormatString("/tmp/.X%d-lock", number);
        // As an X server writes it: its process's number, which the others find alive.
        const Descriptor file(open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444));
        if (!file)
            continue;
        const std::string owner = FormatString("%10d\n", int(getpid()));
        if (write(file.Get(), owner.data(), owner.size()) != ssize_t(owner.size()) || IsListenedOn(number)) {
            unlink(lock.c_str());
            continue;
        }
        m_number = number;
        m_lock = lock;
    }
    EXPECT_GE(m_number, 0) << "no display number is free";
}

AbsentDisplay::~AbsentDisplay()
{
    if (!m_lock.empty())
        unlink(m_lock.c_str());
}

std::string AbsentDisplay::Local() const
{
    return FormatString(":%d", m_number);
}

std::string AbsentDisplay::OverTcp() const
{
    return FormatString("localhost:%d", m_number);
}

} // namespace tolvane::test
