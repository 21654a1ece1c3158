// The file that a multiplexer writes. Like the FileWriter that it is, it keeps its first error.
#pragma once

#include "base/file.h"

namespace tolvane {

class LMovieOutputFile : private FileWriter {
public:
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

    using FileWriter::Write;

    // Closes this file and goes on in a new one, unless anything has failed.
    bool ContinueIn(const std::string& path);
};

} // namespace tolvane
