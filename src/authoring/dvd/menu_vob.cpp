/*
 * Encodes the pages of one menu domain into a single menu VOB. For each page, AppendPage has
 * WriteStill draw, encode and multiplex a short still into a temporary file, reads that back,
 * gives its one VOBU a sector and a VOB id, completes the NAV pack and appends the packs. The
 * domain's VOBU table grows along with the file and later supplies the addresses in the IFO, so
 * pages have to be written in the order of their chains.
 */
#include "authoring/dvd/menu_vob.h"

#include "authoring/dvd/highlight.h"
#include "authoring/dvd/nav_pack.h"
#include "authoring/model/movie_manager.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/scope_exit.h"
#include "image/buffer/convert.h"
#include "image/buffer/scale.h"
#include "video/input/still_image_source.h"
#include "video/output/dvd/vob_muxer.h"

namespace tolvane::dvd {
namespace {

// One group of pictures: 15 of them in PAL and 18 in NTSC.
constexpr int64_t kStillLengthMs = 600;

// Empty, with the problem, for a page whose background can no longer be drawn.
LImageBuffer RenderStill(const DvdMenuPgc& page, const DvdPictureFormat& format, std::optional<std::string>& problem)
{
    // Drawn at the canvas width, in which the buttons are measured too, and then scaled to the
    // encoded width. If only the scaling fails, the image is empty but problem stays unset.
    LImageBuffer canvas;
    problem = page.RenderPage(canvas, format.GetCanvasWidth(), format.GetHeight());
    if (problem)
        return {};
    LImageBuffer scaled(canvas.GetPixelFormat(), DvdPictureFormat::kWidth, format.GetHeight());
    if (!ScaleImageSmooth(scaled, canvas))
        return {};
    return ConvertImageTo(scaled, ImagePixelFormat::Yuv420p);
}

// Passes the encoder's packets on. The sub-pictures follow the first of them, and are then gone.
bool Drain(LVideoEncoder& encoder, LVobMuxer& muxer, std::vector<LByteBuffer>& subpictures)
{
    for (LMediaPacket packet; encoder.ReceivePacket(packet);) {
        if (!muxer.WritePacket(packet, kDiscVideoStream))
            return false;
        // The exchange leaves the caller's list empty, so later packets add nothing. A letterbox
        // unit goes to the stream after that of the full picture.
        int stream = kDiscGraphicsStream;
        for (LByteBuffer& unit : std::exchange(subpictures, {})) {
            if (!muxer.WritePacket({.data = std::move(unit)}, stream++))
                return false;
        }
    }
    // The loop ends when no packet is ready, but also when the encoder has failed, so that is
    // asked for here.
    return !encoder.IsFailed();
}

bool WriteStill(const DvdMenuPgc& page, const std::string& path, const LVideoOutputSettings& settings,
                std::optional<std::string>& problem)
{
    const DvdPictureFormat format = DvdPictureFormat::Of(settings);
    std::vector<LByteBuffer> subpictures = RenderMenuSubpictures(page, format);
    const LVideoSource still = LVideoSource::Make<LStillImageMovieSource>(RenderStill(page, format, problem),
                                                                          kStillLengthMs, format.GetFrameRate());
    LMpeg2VideoEncoder encoder;
    if (problem || still.IsFailed() || !encoder.Open(format.GetStreamFormat(), {.bFrames = 0}))
        return false;

    LMovieOutputFile file(path);
    LVobMuxer muxer(file, settings);
    if (!muxer.Start())
        return false;
    LSilentTaskContext silent;
    for (LVideoFrame frame; still.GetFrame(silent, frame);) {
        if (!encoder.EncodeFrame(frame) || !Drain(encoder, muxer, subpictures))
            return false;
    }
    // Flushing releases what the encoder has held back, which must be drained before the file is
    // finished.
    return encoder.Flush() && Drain(encoder, muxer, subpictures) && muxer.Finish();
}

bool AppendPage(FileWriter& menuVob, VobuTable& vobus, const MenuChain& chain, const LVideoOutputSettings& settings,
                std::optional<std::string>& problem)
{
    const std::string stillPath = menuVob.Path() + ".page";
    const ScopeExit cleanUp([&] { DeleteFile(stillPath); });
    if (!WriteStill(*chain.page, stillPath, settings, problem))
        return false;
    LByteBuffer packs = ReadWholeFile(stillPath).value_or(LByteBuffer());
    std::optional<VobuEntry> vobu = ReadNavPack(packs);
    // The page gets a single table entry, so it must be exactly one VOBU: a length of 40 sectors
    // has to match a file of 81,920 bytes.
    if (!vobu || vobu->length * kSectorBytes != packs.size())
        return false;

    // Taken before the entry is added, as the page goes where the earlier ones end. After a first
    // page of 40 sectors, the second starts at sector 40 and is VOB 2.
    vobu->sector = GetEndSector(vobus);
    vobu->vobId = int(vobus.size() + 1);
    // Points into the table, whose entries may move when the next page is added, so it must not
    // outlive this call.
    const Cell cell(&vobus.emplace_back(*vobu), 1);
    CompleteNavPack(packs, {.format = DvdPictureFormat::Of(settings), .vob = cell, .cell = cell, .menu = &chain}, 0);
    return menuVob.Write(packs);
}

} // namespace

TaskResult EncodeMenuVob(LTaskContext& task, MenuDomain& menus, int titleSet, const std::string& folder,
                         LVideoOutputSettings settings)
{
    const AllocationWatch encoding;
    const auto pageCount = size_t(
        std::count_if(menus.chains.begin(), menus.chains.end(), [](const MenuChain& chain) { return chain.page; }));
    // Without pages no file is created, and the empty VOBU table keeps the menu addresses out of
    // the IFO.
    if (pageCount == 0)
        return TaskResult::Done;
    task.SetStatusText(titleSet == 0 ? "Encoding Root Title Menus" : FormatString("Encoding Title %d Menus", titleSet));
    task.SetStatusText("Encoding menu...", 1);

    // The multiplexer's clock has to suit the rates of the stills, whatever those of the titles are.
    const Mpeg2EncoderOptions rates;
    settings.vob.averageBitRate = rates.averageBitRate;
    settings.vob.maxBitRate = rates.maxBitRate;
    settings.vob.mask.clear();

    FileWriter menuVob(PathCombine(folder, GetSetFileName(titleSet, ".VOB")));
    for (size_t i = 0; i < pageCount; ++i) {
        task.SetProgress(double(i) / double(pageCount));
        if (task.IsCancelled())
            return TaskResult::Cancelled;
        // A page that could not be drawn sets problem; other failures leave it empty and are
        // reported as failed encoding.
        if (std::optional<std::string> problem; !AppendPage(menuVob, menus.vobus, menus.chains[i], settings, problem))
            return problem ? ReportUndrawnMenu(task, *problem) : ReportEncodingFailure(task, encoding, folder);
    }
    task.SetStatusText("Updating Menu VOB");
    return menuVob.Close() ? TaskResult::Done : ReportEncodingFailure(task, encoding, folder);
}

} // namespace tolvane::dvd
