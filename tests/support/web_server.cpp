/*
 * Answers HTTP requests on loopback with replies that a test sets beforehand, and makes signatures
 * and zip archives for it to serve. One thread accepts connections and starts another for each,
 * which reads a single request, records it, looks up the reply and sends it. The replies and the
 * recorded requests are shared with the test's thread under one mutex, which is not held while
 * sending. Signing and zipping run openssl and Python on files in the scratch folder.
 */
#include "tests/support/web_server.h"

#include "base/encoding.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/local_socket.h"
#include "base/path.h"
#include "base/settings.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

namespace tolvane::test {
namespace {

std::optional<WebServer::Request> ReadRequest(LTaskContext& task, int socket)
{
    std::string head;
    // Reads one byte at a time so as to stop exactly at the blank line; a larger read could
    // swallow the start of the body.
    while (!head.ends_with("\r\n\r\n")) {
        uint8_t byte = 0;
        if (ReceiveAll(task, socket, {&byte, 1}, kWaitForever) != TaskResult::Done)
            return std::nullopt;
        head += char(byte);
    }
    // Header names may come in any case, so the search runs on a lowered copy, while the method
    // and target are taken from the head as sent.
    LByteBuffer body(size_t(ParseNumber(SkipPast(StrToLower(head), "content-length:"))));
    const std::vector<std::string_view> words = Split(head, ' ');
    if (words.size() < 2 || ReceiveAll(task, socket, body, kWaitForever) != TaskResult::Done)
        return std::nullopt;
    return WebServer::Request{std::string(words[0]), std::string(words[1]), std::string(AsText(body))};
}

} // namespace

// The port is left at zero, so the system picks a free one and getsockname reads it back for the
// host string. The host is set before the thread starts. The header declares m_connections and
// m_thread last, so they are destroyed before the mutex, replies and requests that their threads
// use; keep that order.
WebServer::WebServer() : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
{
    sockaddr_in address = {.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    EXPECT_TRUE(bind(m_socket.Get(), generic, size) == 0 && listen(m_socket.Get(), 16) == 0 &&
                getsockname(m_socket.Get(), generic, &size) == 0);
    m_host = FormatString("http://127.0.0.1:%d", ntohs(address.sin_port));

    m_thread.Start([this](LThread& thread) {
        while (thread.WaitForDescriptor(m_socket.Get(), POLLIN) == WaitResult::Ready) {
            const int peer = accept4(m_socket.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            // The temporary Descriptor lives until Answer returns, so the connection closes only
            // then. For a reply without a length, that close marks the end of the body.
            m_connections.Start("WEB-PEER", [this, peer](LThread& task) { Answer(task, Descriptor(peer).Get()); });
        }
    });
}

void WebServer::Serve(const std::string& path, Reply reply)
{
    const std::scoped_lock lock(m_mutex);
    // Replaces an earlier reply for the path. An answer already under way keeps its own copy.
    m_replies[path] = std::move(reply);
}

void WebServer::ServeSigned(const std::string& path, const std::string& content)
{
    Serve(path, {.body = content});
    // Only the file name is signed, not the folder: "/a/b.zip" is signed as "b.zip".
    Serve(path + ".sig", {.body = SignPackage(GetFileName(path), content)});
}

std::vector<WebServer::Request> WebServer::Requests() const
{
    const std::scoped_lock lock(m_mutex);
    return m_requests;
}

void WebServer::Answer(LTaskContext& task, int socket)
{
    const std::optional<Request> request = ReadRequest(task, socket);
    if (!request)
        return;

    std::unique_lock lock(m_mutex);
    // Recorded before anything is sent, so a client that has its reply can count on finding its
    // request in Requests().
    m_requests.push_back(*request);
    // The query is left out of the lookup: "/list?x=1" finds "/list". Without a query the whole
    // target is used.
    const auto found = m_replies.find(request->target.substr(0, request->target.find('?')));
    const Reply reply = found == m_replies.end() ? Reply{404, "Not here"} : found->second;
    // Unlocked before sending, since a slow or stalled reply would otherwise block Serve, Requests
    // and other connections.
    lock.unlock();

    // States the full length even for a reply that stalls: of 1,000 bytes the client is promised
    // all, gets 500, and goes on waiting.
    const uint64_t length = reply.file.empty() ? reply.body.size() : GetFileInfo(reply.file).value_or(FileInfo()).size;
    const std::string lengthLine = reply.sendsLength ? FormatString("Content-Length: %d\r\n", length) : "";
    const std::string head =
        FormatString("HTTP/1.0 %d -\r\n%sLocation: %s\r\n\r\n", reply.status, lengthLine, reply.location);
    if (SendAll(task, socket, AsBytes(head), kWaitForever) == TaskResult::Done)
        SendBody(task, socket, reply);
    // Holding this thread keeps the connection open and silent until the server stops.
    if (reply.stalls)
        task.WaitForStop();
}

void WebServer::SendBody(LTaskContext& task, int socket, const Reply& reply)
{
    // A file is sent whole in chunks of 64 KiB; halving and pacing apply to `body` alone.
    if (!reply.file.empty()) {
        const Descriptor file = OpenForReading(reply.file);
        LByteBuffer chunk(size_t{1} << 16);
        for (std::optional<size_t> count; file && (count = ReadAll(file.Get(), chunk)) && *count > 0;) {
            if (SendAll(task, socket, ByteSpan(chunk).first(*count), kWaitForever) != TaskResult::Done)
                return;
        }
        return;
    }
    const std::string_view body = std::string_view(reply.body).substr(0, reply.body.size() / (reply.stalls ? 2 : 1));
    if (reply.byteIntervalMs == 0) {
        SendAll(task, socket, AsBytes(body), kWaitForever);
        return;
    }
    for (const char byte : body) {
        // The pause follows each byte and ends early on a stop: 100 bytes at 20 ms take about 2 s.
        if (SendAll(task, socket, AsBytes(std::string_view(&byte, 1)), kWaitForever) != TaskResult::Done ||
            task.WaitForStop(reply.byteIntervalMs))
            return;
    }
}

std::string SignPackage(const std::string& name, const std::string& content)
{
    constexpr size_t kKeyBytes = 32;
    const std::string key = TestPath("signing/key.pem");
    const std::string message = WriteTestFile("signing/message", name + '\n' + content);
    // The key is made once per scratch folder, and the setting is written only then, so later
    // calls rely on it still being there. An Ed25519 public key in DER is a fixed header followed
    // by the 32 raw bytes, hence the last 32.
    if (!FileExists(key)) {
        RunTool({"openssl", "genpkey", "-algorithm", "ed25519", "-out", key});
        const std::string publicKey = RunTool({"openssl", "pkey", "-in", key, "-pubout", "-outform", "DER"});
        SetSetting("Servers", "SigningKey", Base64Encode(AsBytes(publicKey).last(kKeyBytes)));
    }
    return RunTool({"openssl", "pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", message});
}

std::string MakeZip(const std::vector<ZipEntry>& entries)
{
    LStringList command = {"python3", "-c", R"(
import io, sys, zipfile
data = io.BytesIO()
with zipfile.ZipFile(data, "w") as archive:
    for name, mode, path in zip(*[iter(sys.argv[1:])] * 3):
        entry = zipfile.ZipInfo(name)
        entry.external_attr = int(mode) << 16
        archive.writestr(entry, open(path, "rb").read(), zipfile.ZIP_DEFLATED)
sys.stdout.buffer.write(data.getvalue())
)"};
    for (const ZipEntry& entry : entries) {
        // The command starts with 3 words and grows by 3 for each entry, so the files are named 3,
        // 6, 9 and never clash. Contents travel as files because an argument cannot hold a zero
        // byte.
        const std::string content = WriteTestFile(FormatString("zipping/%d", command.size()), entry.content);
        command.insert(command.end(), {entry.name, IntToString(entry.mode), content});
    }
    return RunTool(command);
}

// Overwrites the uncompressed size at offset 22 of each local header and at offset 24 of its
// central record; the compressed data stays as it was. A central record is 46 bytes plus name,
// extra field and comment, so one for "a.txt" with neither of the latter is 51 bytes long.
std::string WithFalseSizes(const std::string& archive, uint32_t size)
{
    return RunTool({"python3", "-c", R"(
import struct, sys, zipfile
path, size = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
archive = zipfile.ZipFile(path)
central = archive.start_dir
for entry in archive.infolist():
    struct.pack_into("<I", data, entry.header_offset + 22, size)
    struct.pack_into("<I", data, central + 24, size)
    central += 46 + sum(struct.unpack_from("<HHH", data, central + 28))
sys.stdout.buffer.write(data)
)",
                    WriteTestFile("true-sizes.zip", archive), IntToString(size)});
}

} // namespace tolvane::test
