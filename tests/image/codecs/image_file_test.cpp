/*
 * Checks whole files on disk: how a type is told, what a failed or cancelled load or save reports,
 * and what it leaves behind. Most cases write a small noisy picture and then load or save through
 * a RecordingTask, whose collected statuses and errors are compared with the expected text. Some
 * tasks cancel at a given progress or state. Two inputs are built byte by byte or by splicing: a
 * camera raw file and a progressive JPEG with a great many scans.
 */
#include "base/file.h"
#include "image/codecs/image_file.h"
#include "tests/image/pictures.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"

#include <thread>
#include <tuple>

namespace tolvane::test {
namespace {

LImageBuffer Picture()
{
    return NoiseImage(ImagePixelFormat::Bgr24, 40, 200);
}

// The request is taken by value because a load writes its findings into it, and the caller's copy
// is not needed afterwards.
LStringList LoadErrors(ImageLoadRequest request)
{
    RecordingTask task;
    LImageBuffer image;
    EXPECT_EQ(LoadImageFromFile(task, image, request), TaskResult::Failed);
    EXPECT_EQ(request.sourceBitDepth, 0);
    return task.errors;
}

// A Bayer mosaic of an evenly red scene.
LByteBuffer RedDng()
{
    // The directory ends at 8 + 2 + 11 * 12 = 142, well before the pixels at 512. The padding
    // between them also supplies the zero offset that says no directory follows.
    constexpr uint32_t kSide = 64, kPixelsAt = 512, kByte = 1, kShort = 3, kLong = 4;
    // Tag, type, count and value, with the tags in rising order as TIFF asks. Short values sit in
    // the low bytes of the field, which is right only because the file is little-endian:
    // 0x02010100 is read as 0, 1, 1, 2, that is red, green, green, blue.
    const std::array<uint32_t, 4> tags[] = {
        {256, kLong, 1, kSide},
        {257, kLong, 1, kSide},
        {258, kShort, 1, 16},
        {259, kShort, 1, 1},
        {262, kShort, 1, 32803},
        {273, kLong, 1, kPixelsAt},
        {277, kShort, 1, 1},
        {279, kLong, 1, kSide * kSide * 2},
        {33421, kShort, 2, 0x00020002},
        {33422, kByte, 4, 0x02010100},
        {50706, kByte, 4, 0x0401},
    };
    ByteWriter out;
    out.Text("II*");
    out.U8(0);
    out.U32Le(8);
    out.U16Le(std::size(tags));
    for (const auto& [tag, type, count, value] : tags) {
        out.U16Le(tag);
        out.U16Le(type);
        out.U32Le(count);
        out.U32Le(value);
    }
    out.PadTo(kPixelsAt);
    // The red sites are the even columns of the even rows. Testing i instead of the column works
    // because a row has an even number of pixels.
    for (uint32_t i = 0; i < kSide * kSide; ++i)
        out.U16Le(i % 2 == 0 && i / kSide % 2 == 0 ? 50000 : 1000);
    return out.Take();
}

// ImageMagick's progressive JPEG of a big grey page, with its last scan repeated that many times more.
std::string MakeProgressiveJpeg(std::string_view name, int repeats)
{
    RunTool({"convert", "-size", "4096x4096", "xc:gray", "-interlace", "JPEG", TestPath("made.jpg")});
    const LByteBuffer made = ReadBytes(TestPath("made.jpg"));
    const std::string_view bytes = AsText(made);
    // The search cannot hit picture data, because JPEG follows an 0xFF byte there with a zero or a
    // restart marker.
    const size_t lastScan = bytes.rfind("\xFF\xDA");
    const std::string_view scan = bytes.substr(lastScan, bytes.size() - 2 - lastScan); // up to the end marker
    // The end marker is cut off here and put back after the repeats, as a decoder would stop at
    // it. With no repeats the file is the same as the one ImageMagick made.
    std::string file(bytes.substr(0, bytes.size() - 2));
    for (int repeat = 0; repeat < repeats; ++repeat)
        file += scan;
    return WriteTestFile(name, file + "\xFF\xD9");
}

TEST(ImageFile, AProgressiveJpegOfEndlessScansIsRefusedUnread)
{
    const std::string endless = MakeProgressiveJpeg("endless.jpg", 200'000);
    const std::string plain = MakeProgressiveJpeg("plain.jpg", 0);
    EXPECT_TRUE(PassesWithinLimits([&] {
        LImageBuffer image;
        // The header alone makes it a picture. Only the load has to refuse it, and it has to do so
        // within the limits.
        return IsImageFile(endless) && LoadImageFile(image, endless) == 0;
    }));
    // The same picture without the extra scans loads, so neither its size nor its progressive form
    // causes the refusal.
    LImageBuffer image;
    EXPECT_NE(LoadImageFile(image, plain), 0);
    EXPECT_EQ(image.GetWidth(), 4096);
}

TEST(ImageFile, TellsAPictureByItsHeaderOrElseByDecodingIt)
{
    ASSERT_TRUE(SaveImageFile(Picture(), TestPath("a.png")));
    ASSERT_TRUE(SaveImageFile(Picture(), TestPath("a.jpg")));
    ASSERT_TRUE(SaveImageFile(Picture(), TestPath("a.tga"))); // a type without a mark of its own
    for (const char* picture : {"a.png", "a.jpg", "a.tga"})
        EXPECT_TRUE(IsImageFile(TestPath(picture))) << picture;
    // Neither the name nor the content is enough alone: the first two have a fitting name with
    // text inside, and the third has the first bytes of a JPEG under the name of a text file.
    const std::pair<const char*, const char*> others[] = {
        {"text.jpg", "not a picture"}, {"text.tga", "not a picture"}, {"a.txt", "\xFF\xD8\xFF"}, {"empty.png", ""}};
    for (const auto& [name, content] : others)
        EXPECT_FALSE(IsImageFile(WriteTestFile(name, content))) << name;
    EXPECT_FALSE(IsImageFile(WriteTestFile("noise.tga", NoiseBytes(64))));
    EXPECT_FALSE(IsImageFile(TestPath("missing.png")));
}

TEST(ImageFile, KnowsTypesByExtension)
{
    // The last extension counts, in any case, and a dot in a directory name does not matter.
    EXPECT_EQ(GetImageTypeFromExtension("/a.b/PHOTO.x.Jpeg"), ImageFileType::Jpeg);
    EXPECT_TRUE(CanLoadImageFile("a.sr2"));
    EXPECT_FALSE(CanLoadImageFile("a.jpg2"));
    EXPECT_FALSE(IsImageTypeSupported(ImageFileType::Dng, ImageAccess::Write));
}

TEST(ImageFile, SaysWhyALoadFailed)
{
    const std::string png = WriteTestFile("a.png", EncodeImageToMemory(Picture(), ImageFileType::Png));
    EXPECT_EQ(LoadErrors({TestPath("missing.png")}), LStringList{"The file could not be found."});
    EXPECT_EQ(LoadErrors({WriteTestFile("a.gif", "x")}), LStringList{"The file type is not recognized."});
    // An svg can be saved but not loaded, so it gets another message than an unknown type.
    EXPECT_EQ(LoadErrors({WriteTestFile("a.svg", "x")}), LStringList{"The image could not be loaded."});
    // The callback turns the format down, although the file itself is a good png.
    EXPECT_EQ(LoadErrors({png, 0, [](auto, auto) { return false; }}), LStringList{"The file format is not supported."});

    // The lock lasts as long as this descriptor, so it has to stay open during the load below.
    const Descriptor writer = OpenForReading(png);
    ASSERT_TRUE(LockFileWithRetry(writer.Get(), LockKind::Exclusive, 0));
    EXPECT_EQ(LoadErrors({png, 20}), LStringList{"The file could not be opened."});
}

TEST(ImageFile, AFailedOrCancelledSaveLeavesTheTarget)
{
    const std::string path = WriteTestFile("out/a.bmp", "earlier");
    // One task serves all three saves and gathers their errors: one from each failure and none
    // from the cancel.
    RecordingTask task;
    {
        // The picture has 24000 bytes of pixels, so the write breaks off midway. The block ends
        // the limit before the next save.
        const FileSizeLimit fullDisk(100);
        EXPECT_EQ(SaveImageToFile(task, Picture(), {path}), TaskResult::Failed);
    }
    EXPECT_EQ(SaveImageToFile(task, FlatImage(ImagePixelFormat::Index8, 1, 1, 0), {path}), TaskResult::Failed);
    // The earlier saves used the same task, so progress starts over before the cancel is set to
    // half.
    task.progress = 0;
    task.CancelAtProgress(0.5);
    EXPECT_EQ(SaveImageToFile(task, Picture(), {path}), TaskResult::Cancelled);
    EXPECT_EQ(task.errors, (LStringList{"File could not be written.", "The image could not be saved"}));
    EXPECT_EQ(ReadText(path), "earlier");
    // No partly written file is left beside the target.
    EXPECT_EQ(ListTree(TestPath("out")), LStringList{"a.bmp"});
}

TEST(ImageFile, ALoadShowsItsStagesAndCanBeCancelled)
{
    RecordingTask task;
    task.CancelAtProgress(0.5);
    LImageBuffer image;
    ImageLoadRequest request{WriteTestFile("a.bmp", EncodeImageToMemory(Picture(), ImageFileType::Bmp))};
    EXPECT_EQ(LoadImageFromFile(task, image, request), TaskResult::Cancelled);
    // The BMP decoder hands on to the DIB decoder, and each of them shows a status of its own.
    EXPECT_EQ(task.statuses, (LStringList{"Loading a.bmp", "Decoding BMP image", "Decoding DIB image"}));
    EXPECT_TRUE(task.errors.empty());
}

TEST(ImageFile, ACancelledTiffDecodeFailsWhereOthersAreCancelled)
{
    // The same cancel ends in two ways: the TIFF decode counts as failed and reports one error,
    // while the PNG is cancelled without any.
    for (const auto& [type, name, result] : {std::tuple(ImageFileType::Tiff, "a.tiff", TaskResult::Failed),
                                             {ImageFileType::Png, "a.png", TaskResult::Cancelled}}) {
        RecordingTask task;
        task.cancelWhen = [&] { return task.statuses.size() > 1; }; // once the codec has begun
        LImageBuffer image;
        ImageLoadRequest request{WriteTestFile(name, EncodeImageToMemory(Picture(), type))};
        EXPECT_EQ(LoadImageFromFile(task, image, request), result) << name;
        EXPECT_EQ(task.errors.size(), result == TaskResult::Failed ? 1U : 0U) << name;
    }
}

TEST(CameraRaw, IsDevelopedFromAnyThread)
{
    const std::string path = WriteTestFile("a.dng", RedDng());
    LImageBuffer onMain, onWorker;
    ASSERT_EQ(LoadImageFile(onMain, path), 24);
    // The thread is joined at once, so onWorker is complete before it is compared. The point is
    // the other thread, not two loads at the same time.
    std::thread([&] { LoadImageFile(onWorker, path); }).join();
    EXPECT_EQ(onMain.GetSize(), (LSize{64, 64}));
    // The pixel lies well inside, away from the edges, where fewer neighbours are there to fill in
    // the missing colours.
    EXPECT_GT(RedOf(onMain.GetPixel(30, 30)), 150 + GreenOf(onMain.GetPixel(30, 30)));
    EXPECT_EQ(ColorsOf(onWorker), ColorsOf(onMain));

    const LByteBuffer file = RedDng();
    // 150 bytes cover the header and the whole directory, which ends at 146 with the offset of the
    // next one. Every cut ends before the pixels and has to be refused, while a changed byte only
    // has to be survived.
    for (size_t at = 0; at < 150; ++at) {
        LByteBuffer damaged = file;
        damaged[at] = 0xFF;
        DecodeImageMemory(onMain, damaged, ImageFileType::Dng);
        EXPECT_EQ(DecodeImageMemory(onMain, std::span(file).first(at), ImageFileType::Dng), 0) << at;
    }
}

TEST(CameraRaw, ACancelWaitsForTheWorker)
{
    struct StoppingTask : RecordingTask {
        // Each wait reports a stop, so the load is cancelled as soon as it waits for its worker.
        WaitResult WaitForPollSet(LPollSet&, int) override { return WaitResult::Stopped; }
    } task;
    LImageBuffer image;
    ImageLoadRequest request{WriteTestFile("a.dng", RedDng())};
    EXPECT_EQ(LoadImageFromFile(task, image, request), TaskResult::Cancelled);
    // The last status shows that the load waited for the process to end before it returned.
    EXPECT_EQ(task.statuses.back(), "Waiting for the process to stop");
    EXPECT_TRUE(task.errors.empty());
}

} // namespace
} // namespace tolvane::test
