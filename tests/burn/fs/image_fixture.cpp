/*
 * Makes disc images from scratch folders and reads them back with xorriso, 7z, isoinfo and
 * libudfread, so that the tests do not rely on the project's own reading code. Each reader's
 * result becomes a Snapshot, a map from path to a line with time and content digest, which can be
 * compared directly with the snapshot of the source folder. Folder paths end in a slash, which
 * keeps them apart from files. Describe() writes these lines for all the readers, so a change to
 * its form reaches both sides of a comparison.
 */
#include "tests/burn/fs/image_fixture.h"

#include "base/encoding.h"
#include "base/file_system.h"
#include "burn/jobs/image_file_writer.h"
#include "tests/support/files.h"
#include "tests/support/folder_tree.h"
#include "tests/support/tools.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <regex>
#include <udfread/udfread.h>

namespace tolvane::test {
namespace {

using UdfFile = std::unique_ptr<UDFFILE, decltype(&udfread_file_close)>;
using UdfFolder = std::unique_ptr<UDFDIR, decltype(&udfread_closedir)>;

UdfFile OpenUdfFile(udfread* reader, const std::string& path)
{
    return {udfread_file_open(reader, path.c_str()), udfread_file_close};
}

// Folders have no content.
std::string Describe(std::string_view time, const std::optional<std::string>& content)
{
    // A folder has the digest 0. The value of std::hash holds just within one run of the program,
    // so snapshots must not be stored and compared later.
    return FormatString("%s %x", time, content ? std::hash<std::string>()(*content) : 0);
}

std::string DescribeTime(LDateTime time, Times times)
{
    if (times == Times::Seconds)
        return std::to_string(time);
    // Taken in UTC, so that the day does not shift with the time zone of the machine.
    const CalendarTime utc = ToUtcTime(time);
    return times == Times::Days ? FormatString("%04d-%02d-%02d", utc.year, utc.month, utc.day) : "";
}

} // namespace

LAbstractFileSystem ScanFolder(std::string_view folder)
{
    LAbstractFileSystem tree("Test Disc");
    AddFolderContents(tree.GetRoot(), TestPath(folder));
    return tree;
}

std::string MakeImage(const LAbstractFileSystem& tree, const DiscImageOptions& options, std::string_view name)
{
    LSilentTaskContext task;
    const OpenedSectorSource image = LayOutDiscImage(task, tree, options);
    // The image is written when the layout gave a source; otherwise the error of the layout is
    // reported. The failure does not end the test, so the path is returned even then.
    const BurnErrorCode error = image.source ? WriteImageFile(task, *image.source, TestPath(name)) : image.error;
    EXPECT_FALSE(error.Failed()) << FormatBurnErrorLine(error.first);
    return TestPath(name);
}

Snapshot TakeSnapshot(const std::string& folder, Times times)
{
    Snapshot snapshot;
    for (const std::string& name : ListTree(folder)) {
        const std::string path = folder + '/' + name;
        // The slash at the end of a name from ListTree() marks a folder, whose content is left
        // out.
        snapshot[name] = Describe(DescribeTime(GetFileInfo(path).value().modified, times),
                                  name.ends_with('/') ? std::nullopt : std::optional(ReadText(path)));
    }
    return snapshot;
}

Snapshot Extract(const std::string& image, Reader reader)
{
    const TemporaryFolder folder(TestPath(), "extracted");
    const std::string target = folder.Path() + "/disc";
    if (reader == Reader::SevenZipUdf) {
        // An image can hold ISO 9660 and UDF side by side, so -tudf fixes which one is read. The
        // UTF-8 locale lets names beyond ASCII through, and -o takes its folder without a space.
        const std::string report = RunTool({"env", "LC_ALL=C.UTF-8", "7z", "x", "-tudf", "-o" + target, image});
        EXPECT_EQ(StrToLower(report).find("warning"), std::string::npos) << report;
    } else {
        // xorriso carries out its arguments in order, so -read_fs must come before -indev loads
        // the image. -osirrox on is what permits extracting to the disk.
        RunTool({"env", "LC_ALL=C.UTF-8", "xorriso", "-read_fs", reader == Reader::XorrisoJoliet ? "any" : "ecma119",
                 "-osirrox", "on", "-indev", image, "-extract", "/", target});
    }
    // Extracted files may be read-only or closed to reading, which would stop the snapshot. The
    // change leaves modification times alone, and X gives folders the right to be entered without
    // making plain files executable.
    RunTool({"chmod", "-R", "u+rwX", target});
    return TakeSnapshot(target);
}

Snapshot ListWithIsoinfo(const std::string& image, Hierarchy hierarchy)
{
    constexpr std::string_view kFolderHeading = "Directory listing of /";
    constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // "d---------   0    0    0            2048 Feb  3 2001 [     39 02]  name "
    static const std::regex kEntry(R"(([d-])\S* +\d+ +\d+ +\d+ +\d+ (\w{3}) +(\d+) (\d{4}) \[ *\d+ \d+\]  (.*) )");
    const auto isoinfo = [&](LStringList options) {
        // The listing comes as ISO 8859-1. Paths stay in that form while they are handed back to
        // isoinfo, and are turned into UTF-8 just for the snapshot.
        options.insert(options.begin(), {"isoinfo", "-j", "iso8859-1", "-i", image});
        if (hierarchy == Hierarchy::Joliet)
            options.insert(options.begin() + 1, "-J");
        return RunTool(options);
    };

    Snapshot snapshot;
    std::string folder;
    const std::string listing = isoinfo({"-l"});
    for (const std::string_view line : SplitLines(listing)) {
        std::smatch match;
        // The match keeps iterators into the string it was made from, so that has to be a
        // std::string that outlives its use.
        const std::string text(line);
        if (text.starts_with(kFolderHeading)) {
            // The heading gives the folder for the entries after it: "sub/" for a subfolder and
            // nothing for the root, so a name can simply be appended.
            folder = text.substr(kFolderHeading.size());
        } else if (std::regex_match(text, match, kEntry) && match[5] != "." && match[5] != "..") {
            const std::string path = folder + match[5].str();
            const bool isFolder = match[1] == "d";
            // Each month takes three letters, so "Mar" at position 6 gives 6 / 3 + 1 = 3. The
            // result has the form that DescribeTime() gives for Times::Days.
            const std::string time = FormatString("%s-%02d-%02d", match[4].str(), kMonths.find(match[2].str()) / 3 + 1,
                                                  ParseInt(match[3].str()));
            // isoinfo runs once more for each file to fetch its content.
            snapshot[Latin1ToUtf8(path) + (isFolder ? "/" : "")] =
                Describe(time, isFolder ? std::nullopt : std::optional(isoinfo({"-x", "/" + path})));
        }
    }
    return snapshot;
}

Snapshot IsoinfoNames(const Snapshot& snapshot)
{
    Snapshot renamed;
    for (const auto& [path, description] : snapshot) {
        // Replaced by UTF-16 unit, as Joliet stores names: "é" stays, while a character that needs
        // a surrogate pair becomes two underscores.
        std::u16string units = Utf8ToUtf16(path);
        std::ranges::replace_if(
            units, [](char16_t unit) { return unit > 0xFF; }, u'_');
        renamed[Utf16ToUtf8(units)] = description;
    }
    return renamed;
}

// Copies of the object share one reader, which is closed with the last of them.
UdfImage::UdfImage(const std::string& path) : m_reader(udfread_init(), udfread_close)
{
    EXPECT_EQ(udfread_open(m_reader.get(), path.c_str()), 0);
}

std::optional<std::string> UdfImage::Read(const std::string& file, int64_t offset, size_t count) const
{
    const UdfFile opened = OpenUdfFile(m_reader.get(), file);
    if (!opened)
        return std::nullopt;
    // The offset must not lie past the end, since the difference is taken as unsigned. Reading
    // from 4,000,000 in a file of 4,000,004 bytes gives four bytes, whatever larger count was
    // asked for.
    std::string content(std::min<size_t>(count, udfread_file_size(opened.get()) - offset), '\0');
    udfread_file_seek(opened.get(), offset, UDF_SEEK_SET);
    EXPECT_EQ(udfread_file_read(opened.get(), content.data(), content.size()), ssize_t(content.size()));
    return content;
}

uint32_t UdfImage::FirstSector(const std::string& file) const
{
    // The file has to be on the disc: unlike Read(), this has no answer for a missing one.
    return udfread_file_lba(OpenUdfFile(m_reader.get(), file).get(), 0);
}

Snapshot UdfImage::List() const
{
    Snapshot snapshot;
    ListFolder("", snapshot);
    return snapshot;
}

void UdfImage::ListFolder(const std::string& folder, Snapshot& snapshot) const
{
    const UdfFolder opened(udfread_opendir(m_reader.get(), ("/" + folder).c_str()), udfread_closedir);
    // Leaves this call alone; the folders above it go on with their next entry.
    ASSERT_TRUE(opened) << folder;
    udfread_dirent entry = {};
    while (udfread_readdir(opened.get(), &entry)) {
        const std::string path = folder + entry.d_name;
        // Following these two would lead back to the same folders without end.
        if (std::string_view(entry.d_name) == "." || std::string_view(entry.d_name) == "..") {
            continue;
        } else if (entry.d_type == UDF_DT_DIR) {
            // With no time the line starts with a space, just as in a snapshot taken with
            // Times::None.
            snapshot[path + '/'] = Describe({}, std::nullopt);
            ListFolder(path + '/', snapshot);
        } else {
            snapshot[path] = Describe({}, Read(path, 0, SIZE_MAX));
        }
    }
}

void Overwrite(const std::string& path, uint64_t offset, std::string_view bytes)
{
    // Opened without O_TRUNC, so the bytes around the written ones stay as they are.
    const Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(WriteAllAt(file.Get(), offset, AsBytes(bytes)));
}

} // namespace tolvane::test
