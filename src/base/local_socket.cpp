#include "base/local_socket.h"

#include "base/clock.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/product.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/sockios.h>
#include <memory>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace tolvane {
namespace {

constexpr int kBacklog = 16;
constexpr size_t kMostConnections = 32;
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// The background service that all our products share.
constexpr std::string_view kDaemonName = "verevido";

Descriptor NewSocket()
{
    return Descriptor(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

// Calls bind or connect. An address holds only about a hundred bytes, so a longer path goes through its open folder.
bool UseAddress(int (*operation)(int, const sockaddr*, socklen_t), int socket, std::string path)
{
    sockaddr_un address = {.sun_family = AF_UNIX};
    Descriptor folder;
    if (path.size() >= sizeof address.sun_path) {
        folder = OpenForReading(GetFolderPath(path));
        path = FormatString("/proc/self/fd/%d/%s", folder.Get(), GetFileName(path));
    }
    if (path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    return operation(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool PeerIsSameUser(int socket)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// Repeats `step(bytes done so far)` whenever the socket is ready for it.
template <typename Step>
TaskResult Transfer(LTaskContext& task, int socket, short events, size_t total, int timeoutMs, Step step)
{
    const Deadline deadline(timeoutMs);
    for (size_t done = 0; done < total;) {
        if (const ssize_t count = step(done); count > 0) {
            done += size_t(count);
            continue;
        } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            return TaskResult::Failed;
        }
        if (const WaitResult wait = task.WaitForDescriptor(socket, events, deadline.RemainingMs());
            wait != WaitResult::Ready)
            return wait == WaitResult::Stopped ? TaskResult::Cancelled : TaskResult::Failed;
    }
    return TaskResult::Done;
}

// The folder of sockets may be shared by several home folders, as XDG_RUNTIME_DIR is by every HOME of the user. A
// home other than the user's own names its sockets for itself, so that each home has instances of its own, and the
// user's own home keeps the names that earlier versions listen on.
std::string NameForHome(std::string_view name)
{
    const std::string home = GetRealPath(GetHomeFolder());
    std::string own;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        own = GetRealPath(found->pw_dir);
    if (home.empty() || home == own || GetRuntimeFolder() == GetCachesFolder())
        return std::string(name);
    // FNV-1a: the same home gives the same name in every process and version.
    uint64_t hash = 0xcbf29ce484222325;
    for (const char byte : home)
        hash = (hash ^ uint8_t(byte)) * 0x100000001b3;
    return FormatString("%s.%016llx", name, static_cast<unsigned long long>(hash));
}

} // namespace

std::string GetPipePath(std::string_view name)
{
    if (name == kDaemonName)
        return PathCombine(GetSharedFolder(), FormatString(".spipe.%s", name));
    // Our other programs name their own sockets.
    return PathCombine(GetRuntimeFolder(), FormatString(".spipe.%s", name == kProductName ? NameForHome(name) : name));
}

Descriptor ConnectPipe(std::string_view name)
{
    const std::string path = GetPipePath(name);
    Descriptor socket = FileExists(path) ? NewSocket() : Descriptor();
    if (!socket || !UseAddress(connect, socket.Get(), path) || !PeerIsSameUser(socket.Get()))
        return {};
    return socket;
}

TaskResult SendAll(LTaskContext& task, int socket, ByteSpan bytes, int timeoutMs)
{
    return Transfer(task, socket, POLLOUT, bytes.size(), timeoutMs,
                    [&](size_t done) { return send(socket, &bytes[done], bytes.size() - done, MSG_NOSIGNAL); });
}

TaskResult ReceiveAll(LTaskContext& task, int socket, MutableByteSpan buffer, int timeoutMs)
{
    return Transfer(task, socket, POLLIN, buffer.size(), timeoutMs,
                    [&](size_t done) { return recv(socket, &buffer[done], buffer.size() - done, 0); });
}

size_t GetUnreadBytes(int socket)
{
    int count = 0;
    return ioctl(socket, SIOCOUTQ, &count) == 0 && count > 0 ? size_t(count) : 0;
}

int GetPeerProcessId(int socket)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? int(peer.pid) : 0;
}

LPipeSocket::LPipeSocket(std::string_view name) : m_path(GetPipePath(name))
{
    if (!Listen() && !m_nameTaken && m_failure == 0)
        m_failure = errno ? errno : EIO;
}

LPipeSocket::~LPipeSocket()
{
    if (IsListening())
        DeleteFile(m_path);
}

// Whoever holds the lock owns the name, so a socket file found under the lock is one that a crash left behind.
bool LPipeSocket::Listen()
{
    if (!CreateFolderRecursive(GetFolderPath(m_path), FolderAccess::Private)) {
        m_failure = errno;
        return false;
    }
    Descriptor claim(open((m_path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly));
    if (!claim) {
        m_failure = errno;
        return false;
    }
    if (!LockFileWithRetry(claim.Get(), LockKind::Exclusive, 0)) {
        m_nameTaken = errno == EWOULDBLOCK;
        return false;
    }
    DeleteFile(m_path);

    Descriptor socket = NewSocket();
    if (!UseAddress(bind, socket.Get(), m_path) || chmod(m_path.c_str(), kOwnerOnly) != 0 ||
        listen(socket.Get(), kBacklog) != 0) {
        m_failure = errno;
        return false;
    }
    m_claim = std::move(claim);
    m_socket = std::move(socket);
    return true;
}

Descriptor LPipeSocket::Accept()
{
    for (;;) {
        Descriptor peer(accept4(m_socket.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!peer || PeerIsSameUser(peer.Get()))
            return peer;
    }
}

LPipeListener::LPipeListener(std::string_view name, Handler handler) : m_socket(name), m_handler(std::move(handler))
{
    if (m_socket.IsListening())
        m_thread.Start([this](LThread& thread) { AcceptConnections(thread); });
}

LPipeListener::~LPipeListener()
{
    m_thread.Stop();
}

// A peer beyond the limit waits in the backlog, and one beyond that is refused at once: whoever opens many
// connections and sends nothing holds neither threads nor descriptors of ours without bound.
void LPipeListener::AcceptConnections(LThread& thread)
{
    constexpr int kRetryMs = 100;
    while (m_connections.WaitUntilFewerThan(thread, kMostConnections) &&
           thread.WaitForDescriptor(m_socket.GetDescriptor(), POLLIN) == WaitResult::Ready) {
        const auto peer = std::make_shared<Descriptor>(m_socket.Accept());
        if (!*peer)
            thread.WaitForStop(kRetryMs);
        else
            m_connections.Start("PIPE-PEER", [this, peer](LThread& task) { m_handler(task, peer->Get()); });
    }
}

} // namespace tolvane
