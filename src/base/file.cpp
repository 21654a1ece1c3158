#include "base/file.h"

#include "base/encoding.h"
#include "base/file_system.h"
#include "base/format.h"
#include "base/interim_files.h"
#include "base/path.h"
#include "base/system_info.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr size_t kReadBufferBytes = 16 * 1024;
constexpr size_t kWriteBufferBytes = 64 * 1024;
constexpr mode_t kNewFileMode = 0666; // before the umask

Descriptor OpenForWriting(const std::string& path, int flags)
{
    return Descriptor(open(path.c_str(), O_RDWR | O_CLOEXEC | flags, kNewFileMode));
}

} // namespace

Descriptor OpenForReading(const std::string& path)
{
    return Descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}

Descriptor OpenRegularFile(const std::string& path)
{
    const auto refuse = [](const struct stat& status) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : ESPIPE;
        return Descriptor();
    };
    // Looked at before opening, since opening some devices does something; and again after, since the name may have
    // come to mean another file in between. Opening without waiting keeps even that from holding us.
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0)
        return {};
    if (!S_ISREG(status.st_mode))
        return refuse(status);
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file || fstat(file.Get(), &status) != 0)
        return {};
    if (!S_ISREG(status.st_mode))
        return refuse(status);
    return file;
}

std::string DescribeOpenError(int error)
{
    if (error == EISDIR)
        return "it is a folder";
    if (error == ESPIPE)
        return "it is not a regular file but a pipe, a device or a socket";
    return SystemErrorText(error);
}

LBufferedFileReader::LBufferedFileReader(const std::string& path) : m_file(OpenRegularFile(path))
{
    if (!m_file)
        m_error = errno;
}

uint64_t LBufferedFileReader::Size() const
{
    struct stat status = {};
    return fstat(m_file.Get(), &status) == 0 ? uint64_t(status.st_size) : 0;
}

size_t LBufferedFileReader::Read(MutableByteSpan buffer)
{
    const size_t buffered = TakeBuffered(buffer);
    const MutableByteSpan rest = buffer.subspan(buffered);
    if (rest.empty())
        return buffered;

    if (rest.size() >= kReadBufferBytes) {
        const size_t count = ReadFromFile(rest);
        m_position += count;
        return buffered + count;
    }
    m_bufferStart = m_position;
    m_buffer.resize(kReadBufferBytes);
    m_buffer.resize(ReadFromFile(m_buffer));
    return buffered + TakeBuffered(rest);
}

LByteBuffer LBufferedFileReader::ReadBytes(uint64_t count)
{
    if (count > kReadBufferBytes)
        count = std::min(count, std::max(Size(), m_position) - m_position);
    LByteBuffer bytes(CanAllocate(count) ? count : 0);
    bytes.resize(Read(bytes));
    return bytes;
}

LByteBuffer LBufferedFileReader::ReadBytesAt(uint64_t position, uint64_t count)
{
    Seek(position);
    return ReadBytes(count);
}

size_t LBufferedFileReader::TakeBuffered(MutableByteSpan buffer)
{
    if (m_position < m_bufferStart || m_position - m_bufferStart >= m_buffer.size())
        return 0;
    const ByteSpan available = ByteSpan(m_buffer).subspan(m_position - m_bufferStart);
    const size_t count = std::min(available.size(), buffer.size());
    std::copy_n(available.begin(), count, buffer.begin());
    m_position += count;
    return count;
}

size_t LBufferedFileReader::ReadFromFile(MutableByteSpan buffer)
{
    const std::optional<size_t> count = ReadAllAt(m_file.Get(), m_position, buffer);
    if (!count && m_error == 0)
        m_error = errno;
    return count.value_or(0);
}

FileWriter::FileWriter(const std::string& path, Mode mode) : m_mode(mode), m_path(path)
{
    // A device cannot be replaced, only written to.
    if (mode == Mode::Replace && FileExists(path) && !IsRegularFile(path))
        m_mode = Mode::Overwrite;

    if (m_mode == Mode::Replace)
        OpenReplacement();
    else
        m_file = OpenForWriting(path, O_CREAT | (m_mode == Mode::CreateNew ? O_EXCL : O_TRUNC));
    Check(IsOpen());
}

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept
{
    Abandon();
    m_file = std::move(other.m_file);
    m_mode = other.m_mode;
    m_path = std::move(other.m_path);
    m_replacedPath = std::move(other.m_replacedPath);
    m_interimPath = std::move(other.m_interimPath);
    m_interimRecord = std::move(other.m_interimRecord);
    m_buffer = std::move(other.m_buffer);
    m_bufferStart = other.m_bufferStart;
    m_error = other.m_error;
    return *this;
}

FileWriter::~FileWriter()
{
    Abandon();
}

bool FileWriter::Write(ByteSpan bytes)
{
    if (!Ok() || (m_buffer.size() + bytes.size() >= kWriteBufferBytes && !Flush()))
        return false;
    if (bytes.size() < kWriteBufferBytes && IsOpen()) {
        m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
        return true;
    }
    m_bufferStart += bytes.size();
    return Check(WriteAllAt(m_file.Get(), m_bufferStart - bytes.size(), bytes));
}

bool FileWriter::WriteAt(uint64_t position, ByteSpan bytes)
{
    return Flush() && Check(WriteAllAt(m_file.Get(), position, bytes));
}

bool FileWriter::Seek(uint64_t position)
{
    Flush();
    m_bufferStart = position;
    return Ok();
}

bool FileWriter::Truncate(uint64_t size)
{
    return Seek(std::min(Tell(), size)) && Check(ftruncate(m_file.Get(), off_t(size)) == 0);
}

bool FileWriter::Flush()
{
    if (Ok())
        Check(WriteAllAt(m_file.Get(), m_bufferStart, m_buffer));
    m_bufferStart += m_buffer.size();
    m_buffer.clear();
    return Ok();
}

bool FileWriter::Sync()
{
    // EINVAL comes from files that have no disk behind them.
    return Flush() && Check(fdatasync(m_file.Get()) == 0 || errno == EINVAL);
}

bool FileWriter::Close()
{
    if (!IsOpen())
        return Ok();
    Flush();
    if (m_mode == Mode::Replace)
        CommitReplacement();
    else
        Check(m_file.Close());
    return Ok();
}

void FileWriter::Discard()
{
    if (!IsOpen())
        return;
    m_buffer.clear();
    m_file.Close();
    const std::string& written = m_mode == Mode::Replace ? m_interimPath : m_path;
    if (IsRegularFile(written))
        DeleteFile(written);
    m_interimRecord.Drop();
}

// Where the file system allows it the new file has no name at first, so that not even a killed process leaves it
// behind.
void FileWriter::OpenReplacement()
{
    struct stat earlier = {};
    const bool exists = stat(m_path.c_str(), &earlier) == 0;
    if (exists && access(m_path.c_str(), W_OK) != 0)
        return;

    m_replacedPath = exists ? GetRealPath(m_path) : m_path;
    const std::string folder = GetFolderPath(m_replacedPath);
    m_file = OpenForWriting(folder.empty() ? "." : folder, O_TMPFILE);
    if (!m_file) {
        m_interimPath = MakeInterimPath(m_replacedPath);
        m_file = OpenForWriting(m_interimPath, O_CREAT | O_EXCL);
        if (m_file)
            m_interimRecord = InterimFileRecord(m_interimPath, m_file.Get());
    }
    if (m_file && exists)
        fchmod(m_file.Get(), earlier.st_mode & ACCESSPERMS);
}

void FileWriter::CommitReplacement()
{
    // An earlier file gives way only to data that is on the disk, so that a power cut leaves one of the two whole.
    // It also keeps the rename quick: ext4 would write the data out inside it, which took a second for a large
    // image, and a kill in that second left the new file under its interim name beside the earlier one.
    if (FileExists(m_replacedPath))
        Sync();
    if (Ok() && m_interimPath.empty()) {
        m_interimPath = MakeInterimPath(m_replacedPath);
        m_interimRecord = InterimFileRecord(m_interimPath, m_file.Get());
        const std::string nameless = FormatString("/proc/self/fd/%d", m_file.Get());
        Check(linkat(AT_FDCWD, nameless.c_str(), AT_FDCWD, m_interimPath.c_str(), AT_SYMLINK_FOLLOW) == 0);
    }
    if (!Check(m_file.Close()) || !Check(rename(m_interimPath.c_str(), m_replacedPath.c_str()) == 0))
        DeleteFile(m_interimPath);
    m_interimRecord.Drop();
}

void FileWriter::Abandon()
{
    if (m_mode == Mode::Replace)
        Discard();
    else if (IsOpen())
        Flush();
}

bool FileWriter::Check(bool succeeded)
{
    if (!succeeded && m_error == 0)
        m_error = errno != 0 ? errno : EIO;
    return Ok();
}

std::optional<LByteBuffer> ReadWholeFile(const std::string& path, uint64_t maxBytes)
{
    LBufferedFileReader file(path);
    if (file.Size() > maxBytes) {
        errno = EFBIG;
        return std::nullopt;
    }
    // Read until the end rather than by size: the files of /proc claim to be empty.
    LByteBuffer bytes;
    for (size_t wanted = file.Size() + 1; file.IsOpen() && bytes.size() <= maxBytes; wanted = kReadBufferBytes) {
        const size_t start = bytes.size();
        bytes.resize(start + wanted);
        bytes.resize(start + file.Read(MutableByteSpan(bytes).subspan(start)));
        if (bytes.size() < start + wanted)
            break;
    }
    errno = bytes.size() > maxBytes ? EFBIG : file.Error();
    return errno == 0 ? std::optional(std::move(bytes)) : std::nullopt;
}

LTextLineReader::LTextLineReader(const std::string& path, size_t maxLineBytes)
    : m_file(path), m_maxLineBytes(maxLineBytes)
{}

LTextLineReader::Line LTextLineReader::ReadLine(std::string& line)
{
    bool tooLong = false;
    size_t searched = 0; // of what follows m_start, without a line break
    for (;;) {
        const size_t end = m_text.find_first_of("\r\n", m_start + searched);
        // A carriage return at the end of what was read may be the first half of a line break.
        if (end != std::string::npos && (m_text[end] == '\n' || end + 1 < m_text.size() || m_atEnd)) {
            tooLong = tooLong || end - m_start > m_maxLineBytes;
            if (!tooLong)
                line.assign(m_text, m_start, end - m_start);
            m_start = end + (m_text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
            return tooLong ? Line::TooLong : Line::Taken;
        }
        searched = (end == std::string::npos ? m_text.size() : end) - m_start;
        if (searched > m_maxLineBytes) { // what has been read of it is let go
            tooLong = true;
            m_text.erase(m_start, searched);
            searched = 0;
        }
        if (!Fill()) {
            if (m_start == m_text.size() && !tooLong)
                return Line::End;
            // The last line, and the carriage return that may end it.
            const size_t end = m_text.size() - (m_text.ends_with('\r') ? 1 : 0);
            tooLong = tooLong || end - m_start > m_maxLineBytes;
            if (!tooLong)
                line.assign(m_text, m_start, end - m_start);
            m_start = m_text.size();
            return tooLong ? Line::TooLong : Line::Taken;
        }
    }
}

// False at the end of the file, or after a failure.
bool LTextLineReader::Fill()
{
    if (m_atEnd)
        return false;
    LByteBuffer bytes = std::exchange(m_heldBytes, {});
    const size_t held = bytes.size();
    bytes.resize(held + kReadBufferBytes * 4);
    bytes.resize(held + m_file.Read(MutableByteSpan(bytes).subspan(held)));
    m_atEnd = bytes.size() == held;
    if (m_atEnd && held == 0)
        return false;
    m_text.erase(0, m_start);
    m_start = 0;
    ByteSpan text(bytes);
    if (m_encoding == Encoding::Unknown) {
        const std::string_view start = AsText(text);
        m_encoding = start.starts_with("\xFF\xFE")   ? Encoding::Utf16Le
                     : start.starts_with("\xFE\xFF") ? Encoding::Utf16Be
                                                     : Encoding::Utf8;
        text = text.subspan(m_encoding != Encoding::Utf8 ? 2 : start.starts_with("\xEF\xBB\xBF") ? 3 : 0);
    }
    if (m_encoding == Encoding::Utf8) {
        m_text.append(AsText(text));
        return true;
    }
    // A character is held back until the block that completes it: the odd byte of a unit, or the first of a pair.
    size_t whole = m_atEnd ? text.size() : text.size() / 2 * 2;
    if (!m_atEnd && whole >= 2) {
        const size_t high = m_encoding == Encoding::Utf16Le ? whole - 1 : whole - 2;
        if ((text[high] & 0xFC) == 0xD8)
            whole -= 2;
    }
    m_heldBytes.assign(text.begin() + ptrdiff_t(whole), text.end());
    m_text.append(
        Utf16ToUtf8(text.first(whole), m_encoding == Encoding::Utf16Le ? std::endian::little : std::endian::big));
    return true;
}

std::optional<std::string> ReadTextFileUtf8(const std::string& path)
{
    const std::optional<LByteBuffer> bytes = ReadWholeFile(path);
    return bytes ? std::optional(DecodeTextFile(*bytes)) : std::nullopt;
}

bool WriteWholeFile(const std::string& path, ByteSpan bytes)
{
    FileWriter file(path, FileWriter::Mode::Replace);
    file.Write(bytes);
    file.Sync();
    const bool written = file.Close();
    errno = file.Error();
    return written;
}

bool WriteWholeFile(const std::string& path, std::string_view text)
{
    return WriteWholeFile(path, AsBytes(text));
}

} // namespace tolvane
