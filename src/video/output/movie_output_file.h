// The file that a multiplexer writes. Like the FileWriter that it is, it keeps its first error.
#pragma once

#include "base/file.h"

namespace tolvane {

class LQueuedNotifyDataHandler;

class LMovieOutputFile : private FileWriter {
public:
    // Posted after every MiB, with the int64_t count of bytes written.
    static constexpr int kProgressNotification = 500;

    LMovieOutputFile() = default;
    explicit LMovieOutputFile(const std::string& path) : FileWriter(path) {}

    using FileWriter::Close;
    using FileWriter::Error;
    using FileWriter::Flush;
    using FileWriter::IsOpen;
    using FileWriter::Ok;
    using FileWriter::Path;
    using FileWriter::Seek;
    using FileWriter::Tell;
    using FileWriter::Truncate;
    using FileWriter::WriteAt;

    bool Write(ByteSpan bytes);

    // Closes this file and goes on in a new one, unless anything has failed.
    bool ContinueIn(const std::string& path);

    void SetProgressHandler(LQueuedNotifyDataHandler* handler) { m_progressHandler = handler; }

private:
    LQueuedNotifyDataHandler* m_progressHandler = nullptr;
    int64_t m_bytesWritten = 0; // to all files
    int64_t m_bytesReported = 0;
};

} // namespace tolvane
