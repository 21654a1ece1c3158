#include "tests/burn/fs/image_fixture.h"

#include "base/file_system.h"
#include "burn/jobs/image_file_writer.h"
#include "tests/support/files.h"
#include "tests/support/folder_tree.h"
#include "tests/support/tools.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <udfread/udfread.h>

namespace tolvane::test {
namespace {

using UdfFile = std::unique_ptr<UDFFILE, decltype(&udfread_file_close)>;

UdfFile OpenUdfFile(udfread* reader, const std::string& path)
{
    return {udfread_file_open(reader, path.c_str()), udfread_file_close};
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
    const BurnErrorCode error = image.source ? WriteImageFile(task, *image.source, TestPath(name)) : image.error;
    EXPECT_FALSE(error.Failed()) << FormatBurnErrorLine(error.first);
    return TestPath(name);
}

Snapshot TakeSnapshot(const std::string& folder)
{
    Snapshot snapshot;
    for (const std::string& name : ListTree(folder)) {
        const std::string path = folder + '/' + name;
        const size_t digest = name.ends_with('/') ? 0 : std::hash<std::string>()(ReadText(path));
        snapshot[name] = FormatString("%d %x", GetFileInfo(path).value().modified, digest);
    }
    return snapshot;
}

Snapshot Extract(const std::string& image, Reader reader)
{
    const TemporaryFolder folder(TestPath(), "extracted");
    const std::string target = folder.Path() + "/disc";
    if (reader == Reader::SevenZipUdf) {
        const std::string report = RunTool({"env", "LC_ALL=C.UTF-8", "7z", "x", "-tudf", "-o" + target, image});
        EXPECT_EQ(StrToLower(report).find("warning"), std::string::npos) << report;
    } else {
        RunTool({"env", "LC_ALL=C.UTF-8", "xorriso", "-read_fs", reader == Reader::XorrisoJoliet ? "any" : "ecma119",
                 "-osirrox", "on", "-indev", image, "-extract", "/", target});
    }
    RunTool({"chmod", "-R", "u+rwX", target});
    return TakeSnapshot(target);
}

UdfImage::UdfImage(const std::string& path) : m_reader(udfread_init(), udfread_close)
{
    EXPECT_EQ(udfread_open(m_reader.get(), path.c_str()), 0);
}

std::optional<std::string> UdfImage::Read(const std::string& file, int64_t offset, size_t count) const
{
    const UdfFile opened = OpenUdfFile(m_reader.get(), file);
    if (!opened)
        return std::nullopt;
    std::string content(std::min<size_t>(count, udfread_file_size(opened.get()) - offset), '\0');
    udfread_file_seek(opened.get(), offset, UDF_SEEK_SET);
    EXPECT_EQ(udfread_file_read(opened.get(), content.data(), content.size()), ssize_t(content.size()));
    return content;
}

uint32_t UdfImage::FirstSector(const std::string& file) const
{
    return udfread_file_lba(OpenUdfFile(m_reader.get(), file).get(), 0);
}

void Overwrite(const std::string& path, uint64_t offset, std::string_view bytes)
{
    const Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(WriteAllAt(file.Get(), offset, AsBytes(bytes)));
}

} // namespace tolvane::test
