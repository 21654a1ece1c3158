// Reading and writing the content of files.
#pragma once

#include "base/descriptor.h"
#include "base/interim_files.h"

#include <string>

namespace tolvane {

// Opens without waiting for the other end of a pipe. On failure the result is empty and errno tells why.
Descriptor OpenForReading(const std::string& path);

// The one way to open a file that a user or another file names (a track, a picture, a font, a list, a file that a
// project refers to), for reading here or for handing to a library. Only a regular file is opened: a folder is
// refused with EISDIR, and a pipe, a device or a socket with ESPIPE, at once and before anything could wait on it.
// On failure the result is empty and errno tells why.
Descriptor OpenRegularFile(const std::string& path);

// Why a file could not be opened, in words that can follow "... cannot be read: ": "it is a folder", "it is not a
// regular file ..." or the system's own text.
std::string DescribeOpenError(int error);

// A regular file, read through a buffer.
class LBufferedFileReader {
public:
    LBufferedFileReader() = default;
    explicit LBufferedFileReader(const std::string& path);

    bool IsOpen() const { return bool(m_file); }

    // The errno of the first failure to open or read, or 0. Reaching the end is none.
    int Error() const { return m_error; }

    int GetDescriptor() const { return m_file.Get(); }

    // As it is now: the file may be growing.
    uint64_t Size() const;

    uint64_t Tell() const { return m_position; }
    void Seek(uint64_t position) { m_position = position; }
    void Skip(int64_t count) { m_position += uint64_t(count); }

    // The number of bytes read, which is less than asked only at the end or on failure.
    size_t Read(MutableByteSpan buffer);
    bool ReadExactly(MutableByteSpan buffer) { return Read(buffer) == buffer.size(); }

    // Never allocates more than the file has left, whatever a damaged header claims.
    LByteBuffer ReadBytes(uint64_t count);
    LByteBuffer ReadBytesAt(uint64_t position, uint64_t count);

private:
    size_t TakeBuffered(MutableByteSpan buffer);
    size_t ReadFromFile(MutableByteSpan buffer);

    Descriptor m_file;
    LByteBuffer m_buffer;
    uint64_t m_bufferStart = 0;
    uint64_t m_position = 0;
    int m_error = 0;
};

// The lines of a text file, one at a time, in UTF-8 as ReadTextFileUtf8 gives the whole: UTF-16 is converted and a
// byte-order mark dropped. A line ends at "\n", "\r\n" or "\r". Memory stays within a few times the longest line
// that is taken: a longer one is passed over whole.
class LTextLineReader {
public:
    enum class Line { Taken, TooLong, End };

    explicit LTextLineReader(const std::string& path, size_t maxLineBytes = 64 * 1024);

    bool IsOpen() const { return m_file.IsOpen(); }

    // As LBufferedFileReader's: the errno of the first failure to open or read, or 0.
    int Error() const { return m_file.Error(); }

    // End also after a failure.
    Line ReadLine(std::string& line);

private:
    bool Fill();

    LBufferedFileReader m_file;
    size_t m_maxLineBytes;
    enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be } m_encoding = Encoding::Unknown;
    std::string m_text; // decoded, from m_start on not yet taken
    size_t m_start = 0;
    LByteBuffer m_heldBytes; // of UTF-16 that a block cut in the middle of a character
    bool m_atEnd = false;
};

// A file written through a buffer. It keeps its first error and does nothing after it, so the owner may write on
// and ask once, at Close().
class FileWriter {
public:
    enum class Mode {
        Overwrite, // writes in place
        CreateNew, // fails with EEXIST when the name is taken
        Replace,   // writes beside the path and renames at Close(); until then an earlier file is untouched
    };

    FileWriter() = default;
    explicit FileWriter(const std::string& path, Mode mode = Mode::Overwrite);
    FileWriter(FileWriter&& other) noexcept = default;
    FileWriter& operator=(FileWriter&& other) noexcept;

    // Without a Close(), a replacement is abandoned and any other file is flushed.
    ~FileWriter();

    bool IsOpen() const { return bool(m_file); }
    bool Ok() const { return m_error == 0; }

    // The errno of the first failure, or 0.
    int Error() const { return m_error; }

    const std::string& Path() const { return m_path; }

    // Flush() before using it.
    int GetDescriptor() const { return m_file.Get(); }

    uint64_t Tell() const { return m_bufferStart + m_buffer.size(); }

    // These return Ok().
    bool Write(ByteSpan bytes);
    bool Write(std::string_view text) { return Write(AsBytes(text)); }
    bool WriteAt(uint64_t position, ByteSpan bytes); // Tell() stays
    bool Seek(uint64_t position);
    bool Truncate(uint64_t size);
    bool Flush();
    bool Sync(); // waits until the data is on the disk

    // True when everything has been written. A replacement that failed is removed.
    [[nodiscard]] bool Close();

    // Closes the file and removes what was written.
    void Discard();

private:
    void OpenReplacement();
    void CommitReplacement();
    void Abandon();
    bool Check(bool succeeded);

    Descriptor m_file;
    Mode m_mode = Mode::Overwrite;
    std::string m_path;
    std::string m_replacedPath; // m_path with its links followed
    std::string m_interimPath;  // empty while the replacement has no name
    InterimFileRecord m_interimRecord;
    LByteBuffer m_buffer;
    uint64_t m_bufferStart = 0;
    int m_error = 0;
};

// Empty when the file cannot be read or is larger than `maxBytes`.
std::optional<LByteBuffer> ReadWholeFile(const std::string& path, uint64_t maxBytes = uint64_t{1} << 30);

// Converts UTF-16 and drops a byte-order mark.
std::optional<std::string> ReadTextFileUtf8(const std::string& path);

// Replaces the file in one step, or leaves it as it was; errno then tells why.
[[nodiscard]] bool WriteWholeFile(const std::string& path, ByteSpan bytes);
[[nodiscard]] bool WriteWholeFile(const std::string& path, std::string_view text);

} // namespace tolvane
