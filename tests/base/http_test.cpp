/*
 * Runs the HTTP client's downloads and posts against servers that live as long as one test. Except
 * in the certificate test, a WebServer is first given canned answers by path, and the client then
 * fetches them through a RecordingTask, which stands for the running job and can cancel it.
 * Outcomes are read from the returned response (result, status, body, failure) and, for downloads
 * to a file, from whether the target exists afterwards. Limits on size, time and redirects are set
 * so that just one of them can end a transfer.
 */
#include "base/file_system.h"
#include "base/http.h"
#include "tests/support/files.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"
#include "tests/support/web_server.h"

#include <gmock/gmock.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tolvane::test {
namespace {

using testing::HasSubstr;

TEST(Http, FollowsRedirectsButNeverToAFile)
{
    WebServer server;
    server.Serve("/page", {.body = "content"});
    server.Serve("/moved", {.status = 302, .location = "/page"});
    // The target exists and can be read, so a failure below comes from the refused scheme and not
    // from a missing file.
    server.Serve("/local", {.status = 302, .location = "file://" + WriteTestFile("secret", "secret")});

    RecordingTask task;
    EXPECT_EQ(HttpGetToBuffer(task, server.Host() + "/moved", 100).body, "content");
    // "content" has seven bytes: it fits the limit of 100 above and breaks this one of 3.
    EXPECT_EQ(HttpGetToBuffer(task, server.Host() + "/page", 3).result, TaskResult::Failed);
    EXPECT_EQ(HttpGetToBuffer(task, server.Host() + "/local", 100).result, TaskResult::Failed);
    // An error page still reports its status to the caller.
    EXPECT_EQ(HttpGetToBuffer(task, server.Host() + "/missing", 100).status, 404);
}

TEST(Http, RefusesABodyOverItsLimitAsSoonAsItShows)
{
    // One MiB. tooLong is one byte longer, and tooLong.substr(1) below is exactly at the limit.
    constexpr uint64_t kLimit = 1 << 20;
    const std::string tooLong(kLimit + 1, 'x');
    WebServer server;
    // Half of it comes, and then nothing: only the announced length can end this before the test's Cancel does.
    server.Serve("/announced", {.body = tooLong, .stalls = true});
    // With no length announced, the excess can only be noticed by counting the bytes that arrive.
    server.Serve("/unannounced", {.body = tooLong + tooLong, .sendsLength = false});
    server.Serve("/fits", {.body = tooLong.substr(1), .sendsLength = false});

    for (const std::string path : {"/announced", "/unannounced"}) {
        SCOPED_TRACE(path);
        RecordingTask task;
        // True as soon as progress is counted, which keeps the stalled answer from holding up the
        // test. The lambda refers to the task that stores it, so both have to live in the same
        // pass of the loop.
        task.cancelWhen = [&] { return task.progress > 0; };
        EXPECT_EQ(HttpGetToFile(task, server.Host() + path, TestPath("got"), {kLimit, kHttpTimeoutMs}).result,
                  TaskResult::Failed);
        // Both paths share one target, so a file left by the first would also fail the second.
        EXPECT_FALSE(FileExists(TestPath("got")));
    }
    RecordingTask task;
    // The limit is inclusive: a body of exactly kLimit bytes is kept whole.
    EXPECT_EQ(HttpGetToFile(task, server.Host() + "/fits", TestPath("got"), {kLimit, kHttpTimeoutMs}).result,
              TaskResult::Done);
    EXPECT_EQ(ReadText(TestPath("got")), tooLong.substr(1));
}

TEST(Http, GivesUpOnATrickleAndOnARedirectLoop)
{
    WebServer server;
    // 1000 bytes at 20 ms each take about 20 s. The gaps are short, so a timeout on silence would
    // not end this; the 500 ms for the whole transfer does.
    server.Serve("/trickle", {.body = std::string(1000, 'x'), .byteIntervalMs = 20});
    server.Serve("/there", {.status = 302, .location = "/back"});
    server.Serve("/back", {.status = 302, .location = "/there"});

    for (const std::string path : {"/trickle", "/there"}) {
        SCOPED_TRACE(path);
        RecordingTask task;
        EXPECT_EQ(HttpGetToFile(task, server.Host() + path, TestPath("got"), {1 << 20, 500}).result,
                  TaskResult::Failed);
        EXPECT_EQ(HttpGetToBuffer(task, server.Host() + path, 1 << 20, 500).result, TaskResult::Failed);
        EXPECT_FALSE(FileExists(TestPath("got")));
    }
    // Both paths are fetched twice. A loop that ends after 10 redirects costs 11 requests, so 2 *
    // 11 for the loop and 2 for the trickle make 24; a client that went on until its deadline
    // would pass 30.
    EXPECT_LT(server.Requests().size(), 30U);
}

TEST(Http, SaysWhyADownloadFailed)
{
    WebServer server;
    server.Serve("/long", {.body = std::string(2000, 'x')});
    server.Serve("/there", {.status = 302, .location = "/back"});
    server.Serve("/back", {.status = 302, .location = "/there"});
    server.Serve("/trickle", {.body = std::string(1000, 'x'), .byteIntervalMs = 20});
    // The server is destroyed when the lambda returns, and its address is kept by value, so that
    // nobody listens there any more.
    const std::string closed = [] {
        WebServer gone;
        return gone.Host();
    }();
    // A server on loopback that answers one request with what is no HTTP.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose a free port; getsockname then writes the chosen one into the
    // same struct.
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // From here on the kernel queues connections, so the client may connect before the thread has
    // reached accept.
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::thread junk([listener] {
        const int connection = accept(listener, nullptr, nullptr);
        char request[4096];
        // The request is taken before the connection closes: closing a socket with unread input
        // can reset it, and the client might then see a broken connection instead of the junk.
        EXPECT_GT(read(connection, request, sizeof request), 0);
        constexpr std::string_view kJunk = "SSH-2.0-junk\r\n\r\n";
        EXPECT_GT(write(connection, kJunk.data(), kJunk.size()), 0);
        close(connection);
    });
    const std::string notHttp = FormatString("http://127.0.0.1:%d", ntohs(address.sin_port));

    // All cases run with 1000 bytes and 2 s. "/long" has twice the bytes, while "/trickle" has
    // exactly 1000, so size is no reason to refuse it and only the deadline remains.
    const struct {
        std::string url;
        std::string why;
    } cases[] = {
        {server.Host() + "/missing", "the server answered with status 404"},
        {server.Host() + "/long", "larger than the 1000 bytes allowed"},
        {server.Host() + "/there", "redirected more than 10 times"},
        {server.Host() + "/trickle", "did not end within 2 s"},
        {closed + "/any", "the server could not be reached"},
        {notHttp + "/any", "the server's answer is not HTTP"},
        {"ftp://127.0.0.1/any", "it was sent to an address that is neither http nor https"},
    };
    for (const auto& [url, why] : cases) {
        SCOPED_TRACE(url);
        RecordingTask task;
        const HttpResponse file = HttpGetToFile(task, url, TestPath("got"), {.maxBytes = 1000, .deadlineMs = 2000});
        EXPECT_EQ(file.result, TaskResult::Failed);
        EXPECT_THAT(file.failure, HasSubstr(why));
        EXPECT_FALSE(FileExists(TestPath("got")));
    }
    // The thread ends only after it has served a connection, so the notHttp case has to run before
    // this. The listener is closed last because the thread accepts on it.
    junk.join();
    close(listener);
    RecordingTask task;
    EXPECT_THAT(HttpGetToBuffer(task, server.Host() + "/long", 1000).failure, HasSubstr("1000 bytes"));
    // A body that just fits its limit leaves the failure text empty.
    EXPECT_EQ(HttpGetToBuffer(task, server.Host() + "/long", 2000).failure, "");
}

TEST(Http, PostsFormsAndFiles)
{
    WebServer server;
    server.Serve("/post", {});
    RecordingTask task;
    EXPECT_EQ(HttpPostForm(task, server.Host() + "/post", "a=1&b=2").result, TaskResult::Done);
    EXPECT_EQ(
        HttpPostMultipartFile(task, server.Host() + "/post", WriteTestFile("a", "DUMP"), "a.log", "text/plain").result,
        TaskResult::Done);

    // Fatal on a mismatch, because the lines below index both entries.
    ASSERT_EQ(server.Requests().size(), 2U);
    EXPECT_EQ(server.Requests()[0].body, "a=1&b=2");
    EXPECT_THAT(server.Requests()[1].body,
                HasSubstr("name=\"file\"; filename=\"a.log\"\r\nContent-Type: text/plain\r\n\r\nDUMP\r\n"));

    // What is too large is the server's answer, not what was sent.
    server.Serve("/endless", {.body = std::string((1 << 20) + 1, 'x'), .sendsLength = false});
    // Both posts are sent while the list is built, before the loop body runs. Neither call passes
    // a limit, so the 1 MiB is the client's own for answers to a post. TestPath("a") is the file
    // written above.
    for (const HttpResponse& response :
         {HttpPostForm(task, server.Host() + "/endless", "a=1"),
          HttpPostMultipartFile(task, server.Host() + "/endless", TestPath("a"), "a.log", "text/plain")})
        EXPECT_EQ(response.failure, "the server's answer is larger than the 1 MiB allowed");
}

TEST(Http, RefusesACertificateThatNobodyVouchesFor)
{
    // The certificate is signed with its own key, so no authority stands behind it. Its name
    // matches the address that is fetched.
    RunTool({"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "key.pem",
             "-out", "certificate.pem"});
    auto server = ChildProcess::Start(
        {"openssl", "s_server", "-www", "-accept", "127.0.0.1:0", "-key", "key.pem", "-cert", "certificate.pem"},
        {.output = ChildProcess::Stream::Pipe, .folder = TestPath()});
    ASSERT_TRUE(server);
    std::string printed;
    // Read byte by byte, since the server keeps the pipe open and a larger read could wait for
    // output that never comes. The loop ends once the text after "ACCEPT " has its line break, so
    // the port is complete.
    for (uint8_t byte = 0; !SkipPast(printed, "ACCEPT ").ends_with('\n'); printed += char(byte))
        ASSERT_EQ(ReadAll(server->Output().Get(), {&byte, 1}), 1U);
    const std::string url = FormatString("https://%s/", Trim(SkipPast(printed, "ACCEPT ")));

    // A client that does not check certificates fetches the page first, so that the status 0 below
    // is about the certificate and not about a server that fails to answer.
    RunTool({"python3", "-c",
             "import ssl, sys, urllib.request as u; u.urlopen(sys.argv[1], context=ssl._create_unverified_context())",
             url});
    RecordingTask task;
    EXPECT_EQ(HttpGetToBuffer(task, url, 100'000).status, 0);
}

} // namespace
} // namespace tolvane::test
