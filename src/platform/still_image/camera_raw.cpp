#include "base/c_handle.h"
#include "platform/still_image/backends.h"

#include <libraw/libraw.h>

#include <bit>

namespace tolvane::still_image {
namespace {

// Sensor data hardly compresses, and developing what a damaged header claims would take minutes.
constexpr size_t kMostPhotositesPerByte = 64;

// The stages are single bits in the order in which they run. Any result but 0 stops the development.
int ReportStage(void* context, LibRaw_progress stage, int /*iteration*/, int /*expected*/)
{
    auto& task = *static_cast<LTaskContext*>(context);
    const auto rank = [](LibRaw_progress bit) { return static_cast<double>(std::bit_width(unsigned(bit))); };
    task.SetProgress(std::min(1.0, rank(stage) / rank(LIBRAW_PROGRESS_STRETCH)));
    return task.IsCancelled();
}

} // namespace

StillImageRead ReadCameraRaw(LTaskContext& task, const StillImageReadRequest& request)
{
    const CHandle<libraw_data_t, libraw_close> raw(libraw_init(0));
    // LibRaw only reads the buffer.
    if (!raw || libraw_open_buffer(raw.get(), const_cast<uint8_t*>(request.file.data()), request.file.size()) != 0)
        return {};
    if (const auto failure = CheckSize(raw->sizes.raw_width, raw->sizes.raw_height, request.file))
        return *failure;

    if (size_t{raw->sizes.raw_width} * raw->sizes.raw_height > request.file.size() * kMostPhotositesPerByte)
        return {};

    raw->params.use_camera_wb = 1;
    raw->params.gamm[0] = 1 / 2.4; // the sRGB curve
    raw->params.gamm[1] = 12.92;
    libraw_set_progress_handler(raw.get(), ReportStage, &task);
    if (libraw_unpack(raw.get()) != 0 || libraw_dcraw_process(raw.get()) != 0)
        return {};
    const CHandle<libraw_processed_image_t, libraw_dcraw_clear_mem> picture(
        libraw_dcraw_make_mem_image(raw.get(), nullptr));
    if (!picture || (picture->colors != 1 && picture->colors != 3))
        return {};

    const BgraRows<uint8_t> rows = request.allocate(picture->width, picture->height);
    if (!rows.data)
        return StillImageFailure::TooLarge;
    const uint8_t* from = picture->data;
    for (int y = 0; y < rows.height; ++y, from += size_t{picture->colors} * rows.width) {
        if (picture->colors == 3) {
            SwapRedAndBlue(rows.Row(y), 4, from, 3, rows.width);
            continue;
        }
        for (int x = 0; x < rows.width; ++x)
            *std::fill_n(rows.Row(y) + 4 * x, 3, from[x]) = 0xFF;
    }
    return StillImageInfo{picture->colors * picture->bits};
}

} // namespace tolvane::still_image
