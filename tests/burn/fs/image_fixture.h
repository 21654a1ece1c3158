// Makes images of folders, and reads them back with other people's readers.
#pragma once

#include "burn/fs/disc_image.h"

#include <map>
#include <memory>
#include <optional>

struct udfread;

namespace tolvane::test {

// The tree of a folder in the scratch folder, with the label "Test Disc".
LAbstractFileSystem ScanFolder(std::string_view folder);

// Returns the path of the image, or fails the test.
std::string MakeImage(const LAbstractFileSystem& tree, const DiscImageOptions& options,
                      std::string_view name = "disc.iso");

// By path: the time of everything below a folder, and a digest of each file's content.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::string& folder);

enum class Reader { XorrisoPrimary, XorrisoJoliet, SevenZipUdf };
Snapshot Extract(const std::string& image, Reader reader);

// An image as libudfread sees it, which is how Blu-ray player software does.
class UdfImage {
public:
    explicit UdfImage(const std::string& path);

    // Nothing when the file is not found.
    std::optional<std::string> Read(const std::string& file, int64_t offset = 0, size_t count = 1 << 20) const;
    uint32_t FirstSector(const std::string& file) const;

private:
    std::shared_ptr<udfread> m_reader;
};

// Writes into an existing file, or makes a sparse one.
void Overwrite(const std::string& path, uint64_t offset, std::string_view bytes);

} // namespace tolvane::test
