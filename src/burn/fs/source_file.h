// A file whose content goes into an image. It is open only while it is read, so an image can have any number of them.
#pragma once

#include "base/bytes.h"
#include "burn/burn_error.h"

#include <string>

namespace tolvane {

class SourceFile {
public:
    // Checks that the path is a readable regular file, and notes the state that it has to keep from now on.
    BurnErrorCode Examine(std::string path);

    const std::string& Path() const { return m_path; }
    uint64_t Size() const { return m_size; }

    // Fails when the file is no longer as it was examined: the image would hold a mixture of two versions.
    BurnErrorCode Read(uint64_t offset, MutableByteSpan out) const;

private:
    std::string m_path;
    uint64_t m_size = 0;
    timespec m_modified{};
};

} // namespace tolvane
