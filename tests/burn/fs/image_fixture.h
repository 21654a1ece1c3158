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

// By path: the time of everything below a folder, and a digest of each file's content. Readers that cannot tell the
// time to the second are compared with a snapshot that is just as vague.
using Snapshot = std::map<std::string, std::string>;
enum class Times { Seconds, Days, None };
Snapshot TakeSnapshot(const std::string& folder, Times times = Times::Seconds);

enum class Reader { XorrisoPrimary, XorrisoJoliet, SevenZipUdf };
Snapshot Extract(const std::string& image, Reader reader);

// A tree as isoinfo lists and extracts it: to the day, and in Joliet with "_" for every character beyond ISO 8859-1,
// which a snapshot of the same folder is given by IsoinfoNames().
enum class Hierarchy { Primary, Joliet };
Snapshot ListWithIsoinfo(const std::string& image, Hierarchy hierarchy);
Snapshot IsoinfoNames(const Snapshot& snapshot);

// An image as libudfread sees it, which is how Blu-ray player software does.
class UdfImage {
public:
    explicit UdfImage(const std::string& path);

    // Nothing when the file is not found.
    std::optional<std::string> Read(const std::string& file, int64_t offset = 0, size_t count = 1 << 20) const;
    uint32_t FirstSector(const std::string& file) const;
    // Every folder and file, without times, which libudfread does not give.
    Snapshot List() const;

private:
    void ListFolder(const std::string& folder, Snapshot& snapshot) const;

    std::shared_ptr<udfread> m_reader;
};

// Writes into an existing file, or makes a sparse one.
void Overwrite(const std::string& path, uint64_t offset, std::string_view bytes);

} // namespace tolvane::test
