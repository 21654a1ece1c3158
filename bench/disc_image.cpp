// disc_image TYPE FOLDER IMAGE: writes a folder as an image of that compilation type. See disc_image.py.
#include "burn/fs/disc_image.h"
#include "base/file_system.h"
#include "burn/jobs/image_file_writer.h"

#include <iostream>

namespace {

using namespace tolvane;

void AddContents(LFileSystemNode& folder, const std::string& path)
{
    for (const std::string& name : LDirectoryIterator(path)) {
        const std::string child = path + '/' + name;
        const FileInfo info = GetFileInfo(child).value_or(FileInfo());
        if (info.kind == FileInfo::Kind::Folder)
            AddContents(*folder.AddFolder(child, info.modified), child);
        else
            folder.AddFile(child, info.size, info.modified);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    LAbstractFileSystem tree("Benchmark");
    AddContents(tree.GetRoot(), argv[2]);

    LSilentTaskContext task;
    const OpenedSectorSource image = LayOutDiscImage(task, tree, {CompilationType(ParseInt(argv[1]))});
    const BurnErrorCode error = image.source ? WriteImageFile(task, *image.source, argv[3]) : image.error;
    if (error.Failed())
        std::cerr << FormatBurnErrorLine(error.first) << '\n';
    return error.Failed();
}
