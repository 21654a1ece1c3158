/*
 * Reads and writes HEIF pictures in memory through libheif. Both directions start with a context
 * and hold each libheif object in a handle that frees it on every return. Reading checks the size
 * the file claims, decodes to RGBA and copies into rows that the caller allocates; writing builds
 * a picture from the caller's rows, encodes it into the context and then collects the file in a
 * buffer. Failures of the library end in an empty result.
 */
#include "base/c_handle.h"
#include "platform/still_image/backends.h"

#include <libheif/heif.h>

namespace tolvane::still_image {
namespace {

using Context = CHandle<heif_context, heif_context_free>;
using Picture = CHandle<heif_image, heif_image_release>;

// Calls a function of libheif that returns its object through a pointer; empty on failure.
template <typename Handle, typename Call>
Handle Obtain(Call call)
{
    // Stays null if the call fails before setting it. On an error the handle is left empty, so
    // callers test the handle and not the error code.
    typename Handle::pointer object = nullptr;
    const heif_error error = call(&object);
    return Handle(error.code == heif_error_Ok ? object : nullptr);
}

Context MakeContext()
{
    // A local static runs once for the process, and other threads wait for it, so libheif is
    // initialised before the first context exists.
    [[maybe_unused]] static const heif_error initialised = heif_init(nullptr);
    return Context(heif_context_alloc());
}

// The last argument is the pointer that WriteHeif gives to heif_context_write. It must be a
// ByteWriter, as the cast cannot check it. Each call adds to the end.
heif_error AppendToBuffer(heif_context*, const void* data, size_t size, void* buffer)
{
    static_cast<ByteWriter*>(buffer)->Bytes({static_cast<const uint8_t*>(data), size});
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

Picture MakePicture(const BgraRows<const uint8_t>& rows, bool hasAlpha)
{
    // Without alpha the picture has three bytes a pixel, and the fourth byte of the rows is
    // dropped.
    const heif_chroma chroma = hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    auto picture = Obtain<Picture>(
        [&](heif_image** out) { return heif_image_create(rows.width, rows.height, heif_colorspace_RGB, chroma, out); });
    if (!picture || heif_image_add_plane(picture.get(), heif_channel_interleaved, rows.width, rows.height, 8).code)
        return {};
    // libheif may pad its rows, so each one is found by the stride and not by the width.
    int stride = 0;
    uint8_t* const plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    for (int y = 0; y < rows.height; ++y)
        SwapRedAndBlue(plane + size_t(y) * stride, hasAlpha ? 4 : 3, rows.Row(y), 4, rows.width);
    return picture;
}

} // namespace

bool IsHeif(ByteSpan file)
{
    // The size of the first box, its type and the main brand, four bytes each.
    constexpr int kBytesToBrand = 12;
    if (file.size() < kBytesToBrand)
        return false;
    // "Maybe" counts as well, and ReadHeif then finds out. A HEIF file that libheif calls
    // unsupported is left to the readers that follow in ReadStillImage.
    const heif_filetype_result result = heif_check_filetype(file.data(), kBytesToBrand);
    return result == heif_filetype_yes_supported || result == heif_filetype_maybe;
}

StillImageRead ReadHeif(const StillImageReadRequest& request)
{
    const Context context = MakeContext();
    // The context refers to the caller's bytes, which have to stay in place until it is freed at
    // the end of this function.
    if (heif_context_read_from_memory_without_copy(context.get(), request.file.data(), request.file.size(), nullptr)
            .code)
        return {};
    const auto handle = Obtain<CHandle<heif_image_handle, heif_image_handle_release>>(
        [&](heif_image_handle** out) { return heif_context_get_primary_image_handle(context.get(), out); });
    if (!handle)
        return {};
    if (const auto failure = CheckSize(heif_image_handle_get_width(handle.get()),
                                       heif_image_handle_get_height(handle.get()), request.file))
        return *failure;
    const auto picture = Obtain<Picture>([&](heif_image** out) {
        const CHandle<heif_decoding_options, heif_decoding_options_free> options(heif_decoding_options_alloc());
        // The copy below takes one byte a channel, so deeper pictures must come out of the decoder
        // with 8 bits.
        options->convert_hdr_to_8bit = true;
        return heif_decode_image(handle.get(), out, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
    });
    if (!picture)
        return {};

    int stride = 0;
    const uint8_t* const plane = heif_image_get_plane_readonly(picture.get(), heif_channel_interleaved, &stride);
    // The decoded picture gives the size, so that the rows match the plane they are copied from.
    const BgraRows<uint8_t> rows = request.allocate(heif_image_get_width(picture.get(), heif_channel_interleaved),
                                                    heif_image_get_height(picture.get(), heif_channel_interleaved));
    if (!plane)
        return {};
    if (!rows.data)
        return StillImageFailure::TooLarge;
    for (int y = 0; y < rows.height; ++y)
        SwapRedAndBlue(rows.Row(y), 4, plane + size_t(y) * stride, 4, rows.width);
    // The decoded picture has four channels in any case; only the handle still knows whether the
    // file has alpha.
    return StillImageInfo{heif_image_handle_has_alpha_channel(handle.get()) ? 32 : 24};
}

LByteBuffer WriteHeif(const StillImageWriteRequest& request)
{
    const Context context = MakeContext();
    const Picture picture = MakePicture(request.pixels, request.hasAlpha);
    const auto encoder = Obtain<CHandle<heif_encoder, heif_encoder_release>>([&](heif_encoder** out) {
        return heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, out);
    });
    // The quality has to be set before encoding. Encoding puts the picture into the context, which
    // is what gets written below.
    if (!picture || !encoder || heif_encoder_set_lossy_quality(encoder.get(), request.quality).code ||
        heif_context_encode_image(context.get(), picture.get(), encoder.get(), nullptr, nullptr).code)
        return {};

    ByteWriter file;
    heif_writer writer{1, AppendToBuffer};
    // If writing fails midway, the bytes collected so far are dropped.
    return heif_context_write(context.get(), &writer, &file).code ? LByteBuffer{} : file.Take();
}

} // namespace tolvane::still_image
