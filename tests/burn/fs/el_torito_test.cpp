/*
 * Builds disc images with a boot image inside and checks that they start in an emulated PC and
 * that the boot image can be taken out again. The boot code is made here: noise with a few
 * instructions that end qemu with a known exit code, so a wrong or half-loaded image gives another
 * result. PlainCode() and Disk() make the bytes, MakeImage() or genisoimage puts them on a disc,
 * and ExtractBootImage() reads them back for comparison. The last test covers boot images that
 * cannot be used and a disc without one.
 */
#include "burn/fs/el_torito.h"

#include "burn/jobs/image_file_writer.h"
#include "tests/burn/fs/image_fixture.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

using namespace std::string_view_literals;
using testing::ContainsRegex;

constexpr std::string_view kLeaveQemu = "\xB0\x2A\xE6\xF4"sv; // mov al, 42; out 0xF4, al
// The isa-debug-exit device ends qemu with the written value doubled plus one, so 42 comes out as
// 85, which an ordinary exit or a failed start does not give.
constexpr int kQemuExitCode = 42 * 2 + 1;

// Jumps to its own last bytes, which only works when all of it has been loaded.
LByteBuffer PlainCode(size_t size)
{
    ByteWriter out(NoiseBytes(size));
    out.PatchU8(0, 0xE9);
    // A near jump counts from the end of its own three bytes. With 5001 bytes the distance is
    // 4994, which leads to offset 4997, where the last four bytes hold the exit code.
    out.PatchU16Le(1, size - kLeaveQemu.size() - 3);
    out.Seek(size - kLeaveQemu.size());
    out.Text(kLeaveQemu);
    return out.Take();
}

// With one partition, which fills it.
LByteBuffer Disk(size_t size)
{
    ByteWriter out(NoiseBytes(size));
    out.Seek(0);
    out.Text(kLeaveQemu);
    out.PadTo(446);
    out.Text("\x80\x00\x02\x00\x06\x01\x20\x3F"sv);
    out.U32Le(1);
    // The partition starts at sector 1, after the boot sector, so it holds one sector less than
    // the disk: 4095 of 4096 for 2 MiB.
    out.U32Le(size / 512 - 1);
    out.PadTo(510);
    out.U16Le(0xAA55);
    return out.Take();
}

LByteBuffer ExtractBootImage(const std::string& image)
{
    // The file stays behind under the name "extracted", and a later call overwrites it.
    // ExtractsFromTheDiscsOfOtherMakers goes on to use the one its loop leaves.
    LSilentTaskContext task;
    EXPECT_FALSE(WriteBootImageFile(task, *OpenImageFile(image).source, TestPath("extracted")).Failed());
    return ReadBytes(TestPath("extracted"));
}

TEST(ElTorito, EachKindOfImageBootsAndIsExtractedUnchanged)
{
    struct Kind {
        std::string emulation;
        LByteBuffer code;
        CompilationType type; // a UDF disc becomes its hybrid, whichever revision it has
    };
    const std::vector<Kind> kinds = {{"none", PlainCode(5001), CompilationType::DataDvdUdf},
                                     {"fd1.4", Disk(1440 << 10), CompilationType::DataBluRayUdf},
                                     {"hd", Disk(2 << 20), CompilationType::DataDvdUdf}};
    WriteTestFile("tree/file", "content");
    for (const auto& [emulation, code, type] : kinds) {
        SCOPED_TRACE(emulation);
        const std::string image = MakeImage(ScanFolder("tree"), {type, WriteTestFile("boot", code)});
        EXPECT_THAT(RunTool({"xorriso", "-indev", image, "-report_el_torito", "plain"}),
                    ContainsRegex("BIOS +y +" + emulation));
        // With -no-reboot and a reboot timeout of 0, a disc that fails to boot ends qemu instead
        // of leaving it waiting.
        const ProgramResult qemu =
            TryTool({"qemu-system-x86_64", "-nodefaults", "-display", "none", "-no-reboot", "-m", "16", "-device",
                     "isa-debug-exit,iobase=0xf4", "-boot", "d,reboot-timeout=0", "-cdrom", image});
        EXPECT_EQ(qemu.exitCode, kQemuExitCode) << qemu.errors;
        EXPECT_TRUE(ExtractBootImage(image) == code);
        EXPECT_EQ(UdfImage(image).Read("file"), "content");
    }
}

TEST(ElTorito, ExtractsFromTheDiscsOfOtherMakers)
{
    const std::vector<std::pair<LByteBuffer, LStringList>> cases = {
        {Disk(1440 << 10), {}},
        {Disk(2 << 20), {"-hard-disk-boot"}},
        {PlainCode(4096), {"-no-emul-boot"}},
        {PlainCode(30'001), {"-no-emul-boot", "-boot-load-size", "4", "-boot-info-table"}},
    };
    // Taken by value, because the command is completed in place: program and boot file go before
    // the options, the folder after them.
    for (auto [code, command] : cases) {
        WriteTestFile("tree/boot", code);
        command.insert(command.begin(), {"genisoimage", "-o", "other.iso", "-b", "boot"});
        command.emplace_back("tree");
        RunTool(command);
        // Compared with the file on disk and not with the code, since -boot-info-table makes
        // genisoimage patch its table into the source file as well.
        EXPECT_TRUE(ExtractBootImage(TestPath("other.iso")) == ReadBytes(TestPath("tree/boot"))) << code.size();
    }

    // The last of them records its own place, which is another on our disc.
    const std::string image = MakeImage(ScanFolder("tree"), {CompilationType::DataCdHybrid, TestPath("extracted")});
    ByteWriter expected(ReadBytes(TestPath("tree/boot")));
    // The boot information table starts at byte 8 and holds the first sector of the boot file at
    // byte 12. The rest must come through unchanged.
    expected.PatchU32Le(12, FindBootImage(*OpenImageFile(image).source).value().firstSector);
    EXPECT_TRUE(ExtractBootImage(image) == expected.Take());
}

TEST(ElTorito, ReportsAMissingBootImageAndADiscThatDoesNotBoot)
{
    LSilentTaskContext task;
    const LAbstractFileSystem tree;
    // An empty path still counts as a boot image that was asked for, and fails. Options without
    // any path, as below, give a disc that merely does not boot.
    for (const std::string& path : {std::string(), TestPath("missing"), WriteTestFile("empty", "")})
        EXPECT_TRUE(LayOutDiscImage(task, tree, {.bootImagePath = path}).error.Is(BurnError::BootImageInvalid));
    const auto disc = LayOutDiscImage(task, tree, {}).source;
    EXPECT_TRUE(WriteBootImageFile(task, *disc, TestPath("boot")).Is(BurnError::NotBootable));
}

} // namespace
} // namespace tolvane::test
