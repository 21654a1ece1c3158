/*
 * Runs a child process with its input and output on pipes and moves bytes both ways without a
 * deadlock. Write polls both pipes and drains the child's output into m_received before it sends
 * more; Take and TakeBlock go through Await, which calls Receive until enough bytes are there.
 * m_taken marks how far that buffer has been handed out. Fail is final and drops the child, so
 * m_failed has to be checked before m_child is used.
 */
#include "audio/codec_programs/codec_pipe.h"

#include "services/components/components.h"

#include <cerrno>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr size_t kReceiveBytes = 16384;
constexpr size_t kLengthBytes = 4;

// A program that neither reads nor writes for so long has hung.
constexpr int kPatienceMs = 60'000;

} // namespace

CodecPipe::CodecPipe(std::string_view component, LStringList arguments)
{
    if (const std::optional<std::string> program = FindComponent(component)) {
        arguments.insert(arguments.begin(), *program);
        m_child =
            ChildProcess::Start(arguments, {.input = ChildProcess::Stream::Pipe, .output = ChildProcess::Stream::Pipe});
    }
    // The input must not block: a write larger than the room in the pipe would stall here while
    // the child waits for us to empty its output.
    if (!m_child || !SetNonBlocking(m_child->Input().Get()))
        Fail();
}

bool CodecPipe::Write(ByteSpan bytes)
{
    while (!bytes.empty() && !m_failed) {
        const int input = m_child->Input().Get();
        const int output = m_child->Output().Get();
        LPollSet pipes(input, POLLOUT);
        pipes.Add(output);
        if (input < 0 || !pipes.Wait(kPatienceMs)) {
            Fail();
        } else if (output >= 0 && pipes.IsReady(output)) {
            // Output goes first. A child that is stuck on a full output pipe reads no input until
            // we have made room.
            Receive();
        } else if (const ssize_t written = write(input, bytes.data(), bytes.size()); written >= 0) {
            bytes = bytes.subspan(written);
        } else if (errno != EAGAIN && errno != EINTR) {
            Fail();
        }
    }
    return !m_failed;
}

bool CodecPipe::Close()
{
    if (m_failed)
        return false;
    m_child->Input().Close();
    // The buffer can never hold SIZE_MAX bytes, so this collects output until the child closes it
    // or fails. The input has to be closed before, because Receive takes an end of output for a
    // failure while the input is open.
    Await(SIZE_MAX, Wait::Yes);
    LSilentTaskContext task;
    if (!m_failed && (m_child->Wait(task, kPatienceMs) != WaitResult::Ready || m_child->ExitCode() != 0))
        Fail();
    return !m_failed;
}

LByteBuffer CodecPipe::Take(size_t count, Wait wait)
{
    if (!Await(count, wait))
        return {};
    const ByteSpan bytes = ByteSpan(m_received).subspan(m_taken, count);
    m_taken += count;
    return {bytes.begin(), bytes.end()};
}

std::optional<LByteBuffer> CodecPipe::TakeBlock(std::endian lengthOrder, Wait wait)
{
    if (!Await(kLengthBytes, wait))
        return std::nullopt;
    // The length is read out before the next Await, whose Receive may erase the front of
    // m_received and leave this view dangling. Nothing is consumed until the whole block is there:
    // a length of 10 needs 14 bytes, and a Wait::No call that finds 12 can be repeated later.
    ByteReader in(ByteSpan(m_received).subspan(m_taken));
    const size_t length = lengthOrder == std::endian::big ? in.U32Be() : in.U32Le();
    if (length > kMaxCodecBlockBytes)
        Fail();
    if (m_failed || !Await(kLengthBytes + length, wait))
        return std::nullopt;
    m_taken += kLengthBytes;
    return Take(length, wait);
}

// True when that many bytes are ready to be taken.
bool CodecPipe::Await(size_t count, Wait wait)
{
    while (m_received.size() - m_taken < count) {
        if (m_failed || !m_child->Output())
            return false;
        if (LPollSet(m_child->Output().Get()).Wait(wait == Wait::Yes ? kPatienceMs : 0))
            Receive();
        else if (wait == Wait::Yes)
            Fail();
        else
            return false;
    }
    return true;
}

void CodecPipe::Receive()
{
    // Dropping the taken bytes and zeroing m_taken belong together: with 100 bytes held and 60
    // taken, the remaining 40 move to the front and are next in line.
    m_received.erase(m_received.begin(), m_received.begin() + static_cast<ptrdiff_t>(std::exchange(m_taken, 0)));
    uint8_t bytes[kReceiveBytes];
    const ssize_t count = read(m_child->Output().Get(), bytes, sizeof bytes);
    if (count > 0)
        m_received.insert(m_received.end(), bytes, bytes + count);
    else if (count == 0 && !m_child->Input())
        m_child->Output().Close();
    else if (count == 0 || errno != EINTR) // ending before its input does is a failure
        Fail();
}

void CodecPipe::Fail()
{
    // Bytes already in m_received stay, and Take can still hand them out.
    m_failed = true;
    m_child.reset();
}

} // namespace tolvane
