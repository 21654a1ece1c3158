/*
 * Checks the tree that a compilation is kept in: the order and numbering of names, the limit on
 * copies of one name, and the size totals of folders. The tests add, move, rename and remove nodes
 * and then read the names or totals back. Adding a file resolves a clash by numbering the new
 * name, while renaming does not.
 */
#include "burn/fs/file_system.h"

#include <gmock/gmock.h>

namespace tolvane {
namespace {

using testing::ElementsAre;

std::vector<std::string> Names(const LFileSystemNode& folder)
{
    std::vector<std::string> names;
    for (const auto& child : folder.Children())
        names.push_back(child->Name());
    return names;
}

TEST(FileSystem, OrdersByBytesAndNumbersClashingNames)
{
    LAbstractFileSystem tree;
    // Just the last part of a path becomes the name, and a slash at its end is dropped. The number
    // goes before the last extension, so "b.tar.gz" becomes "b.tar2.gz", but the leading dot of
    // ".rc" starts no extension.
    for (const char* path : {"/x/é", "/x/b.tar.gz", "/y/b.tar.gz", "/z/b.tar.gz", "/x/.rc", "/y/.rc", "/x/Z/", "Z"})
        tree.GetRoot().AddFile(path, 0, 0);
    EXPECT_THAT(Names(tree.GetRoot()),
                ElementsAre(".rc", ".rc2", "Z", "Z2", "b.tar.gz", "b.tar2.gz", "b.tar3.gz", "é"));
}

TEST(FileSystem, RefusesAChildOfAFileAndTheTwoThousandthOfOneName)
{
    LAbstractFileSystem tree;
    LFileSystemNode& root = tree.GetRoot();
    EXPECT_EQ(root.AddFile("a", 1, 0)->AddFile("b", 1, 0), nullptr);
    // With the "a" added above, this makes 1998 files. One more "a" becomes "a1999", and the next
    // is refused and adds nothing to the total.
    for (int number = 2; number <= 1998; ++number)
        root.AddFile("a" + std::to_string(number), 1, 0);
    EXPECT_EQ(root.AddFile("a", 1, 0)->Name(), "a1999");
    EXPECT_EQ(root.AddFile("a", 1, 0), nullptr);
    EXPECT_EQ(root.TotalSize(), 1999u);
}

TEST(FileSystem, ANumberFreedByARemovalOrARenameIsTakenAgain)
{
    LAbstractFileSystem tree;
    LFileSystemNode& root = tree.GetRoot();
    for (int copy = 0; copy < 4; ++copy)
        root.AddFile("/x/a.txt", 1, 0);
    root.RemoveChild(*root.FindChild("a3.txt"));
    EXPECT_EQ(root.AddFile("/y/a.txt", 1, 0)->Name(), "a3.txt");
    root.FindChild("a2.txt")->SetName("b.txt");
    EXPECT_EQ(root.AddFile("/y/a.txt", 1, 0)->Name(), "a2.txt");
    // A detached node comes back under its own name when that is still free, so "a4.txt" is taken
    // again and the next copy becomes "a5.txt".
    root.AddChild(root.DetachChild(*root.FindChild("a4.txt")));
    EXPECT_EQ(root.AddFile("/y/a.txt", 1, 0)->Name(), "a5.txt");
    EXPECT_THAT(Names(root), ElementsAre("a.txt", "a2.txt", "a3.txt", "a4.txt", "a5.txt", "b.txt"));
}

TEST(FileSystem, TotalsFollowMovesAndRemovalsButNotInACopy)
{
    LAbstractFileSystem tree("Disc");
    LFileSystemNode& root = tree.GetRoot();
    LFileSystemNode& from = *root.AddFolder("from", 0);
    LFileSystemNode& to = *root.AddFolder("to", 0);
    LFileSystemNode& moved = *from.AddFolder("moved", 0);
    // More than 32 bits can hold, so a total kept in a narrower type would show.
    moved.AddFile("big", 5'000'000'000, 0);
    from.AddFile("small", 1, 0);
    LAbstractFileSystem copy;
    copy.CopyFrom(tree);

    to.AddChild(from.DetachChild(moved));
    // The one byte left in "from" takes up a whole sector of 2048 bytes.
    EXPECT_EQ(from.TotalRoundedSize(), 2048u);
    EXPECT_EQ(from.SubfolderCount(), 0u);
    EXPECT_EQ(to.TotalSize(), 5'000'000'000u);
    EXPECT_EQ(root.TotalSize(), 5'000'000'001u);

    root.RemoveChild(to);
    EXPECT_EQ(root.TotalSize(), 1u);
    tree.Reset();
    EXPECT_EQ(tree.Label(), "Disc");
    EXPECT_EQ(tree.GetRoot().TotalSize(), 0u);

    EXPECT_EQ(copy.Label(), "Disc");
    EXPECT_EQ(copy.GetRoot().FindChild("from")->TotalSize(), 5'000'000'001u);
}

TEST(FileSystem, RenamingReordersAndMayDuplicateAName)
{
    LAbstractFileSystem tree;
    LFileSystemNode& root = tree.GetRoot();
    LFileSystemNode* a = root.AddFile("a", 1, 0);
    root.AddFile("b", 2, 0);
    root.AddFile("c", 4, 0);

    // The sizes 1, 2 and 4 tell the two nodes named "c" apart: removing the renamed one by
    // reference must leave the one of size 4.
    a->SetName("c");
    EXPECT_THAT(Names(root), ElementsAre("b", "c", "c"));
    root.RemoveChild(*a);
    EXPECT_EQ(root.FindChild("c")->Size(), 4u);
}

} // namespace
} // namespace tolvane
