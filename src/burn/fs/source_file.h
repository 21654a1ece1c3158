// A file whose content goes into an image. It is open only while it is read, so an image can have any number of them.
#pragma once

#include "base/bytes.h"
#include "base/file.h"
#include "base/file_system.h"
#include "burn/burn_error.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {

class SourceFile {
public:
    // Checks that the path is a readable regular file, and notes the state that it has to keep from now on.
    BurnErrorCode Examine(std::string path);

    const std::string& Path() const { return m_path; }
    uint64_t Size() const { return m_state.size; }

    // Fails when the file is no longer as it was examined: the image would hold a mixture of two versions.
    BurnErrorCode Read(uint64_t offset, MutableByteSpan out) const;

    // The same into an image file, inside the kernel, leaving out a range that is all hole. Nothing when the two files
    // do not allow it: the caller then reads.
    std::optional<BurnErrorCode> CopyTo(uint64_t offset, uint64_t size, const FileWriter& image,
                                        uint64_t imageOffset) const;

private:
    BurnErrorCode CheckUnchanged(int file, bool complete) const;

    std::string m_path;
    FileState m_state;
};

// The error for a file that was not the same when it had been read.
BurnErrorCode MakeSourceChangedError(std::string_view path);

// The states of the files that a job reads, taken before it reads them: a file that changes meanwhile may give the
// disc a part of each version, or silence.
class SourceStates {
public:
    void Take(const std::string& path) { m_states.emplace_back(path, GetFileState(path)); }
    // The first file that is no longer as it was; none when all are as they were or could not be looked at.
    BurnErrorCode FindChanged() const;

private:
    std::vector<std::pair<std::string, std::optional<FileState>>> m_states;
};

} // namespace tolvane
