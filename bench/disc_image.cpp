// disc_image TYPE FOLDER IMAGE: writes a folder as an image of that compilation type. See disc_image.py.
#include "burn/fs/disc_image.h"
#include "burn/jobs/image_file_writer.h"
#include "tests/support/folder_tree.h"

#include <iostream>

using namespace tolvane;

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    LAbstractFileSystem tree("Benchmark");
    test::AddFolderContents(tree.GetRoot(), argv[2]);

    LSilentTaskContext task;
    const OpenedSectorSource image = LayOutDiscImage(task, tree, {CompilationType(ParseInt(argv[1]))});
    const BurnErrorCode error = image.source ? WriteImageFile(task, *image.source, argv[3]) : image.error;
    if (error.Failed())
        std::cerr << FormatBurnErrorLine(error.first) << '\n';
    return error.Failed();
}
