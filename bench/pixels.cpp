// Times the pixel kernels that every video frame meets against swscale, frame by frame in turn.
// Prints a line for each: its title, and our best time and swscale's in milliseconds.
#include "codec/ffmpeg.h"
#include "image/buffer/convert.h"
#include "image/buffer/ffmpeg_pixel_format.h"
#include "image/buffer/scale.h"

#include <chrono>
#include <cstdio>
#include <random>

namespace {

using namespace tolvane;
using enum ImagePixelFormat;

constexpr int kRounds = 100;

struct Case {
    const char* title;
    LImageFormat from;
    LImageFormat to;
    bool (*run)(LImageBuffer&, const LImageBuffer&);
    int swscaleFlags;
};

// Runs the work once and lowers best to its milliseconds if they are fewer. A minimum shuts out
// rounds that other load slowed, which an average would take in.
template <typename Work>
void KeepBest(double& best, Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

// The plane pointers and strides of an image, in the arrays of four that sws_scale takes; unused
// entries stay null and zero. The image must outlive it, since no pixels are copied.
struct Planes {
    uint8_t* data[4] = {};
    int strides[4] = {};

    explicit Planes(LImageBuffer& image)
    {
        for (int plane = 0; plane < image.GetFormat().GetPlaneCount(); ++plane) {
            data[plane] = image.GetWritablePlane(plane).data;
            strides[plane] = static_cast<int>(image.GetFormat().GetPlaneStride(plane));
        }
    }
};

void Measure(const Case& test)
{
    LImageBuffer source(test.from);
    LImageBuffer destination(test.to);
    // The generator starts from its default seed, so every run of the program measures the same
    // noise.
    std::generate_n(source.GetWritableData(), test.from.GetRequiredSize(), std::minstd_rand());
    const SwsContextPtr peer(sws_getContext(test.from.width, test.from.height,
                                            ImageFormatToFFmpegPixelFormat(test.from.pixelFormat), test.to.width,
                                            test.to.height, ImageFormatToFFmpegPixelFormat(test.to.pixelFormat),
                                            test.swscaleFlags, nullptr, nullptr, nullptr));
    const Planes from(source);
    const Planes to(destination);
    // 1e9 ms is over eleven days, so the first round replaces it.
    double ours = 1e9;
    double theirs = 1e9;
    // Taking turns within a round lets a change in the machine's speed fall on both sides alike.
    for (int round = 0; round < kRounds; ++round) {
        KeepBest(ours, [&] { test.run(destination, source); });
        KeepBest(theirs,
                 [&] { sws_scale(peer.get(), from.data, from.strides, 0, test.from.height, to.data, to.strides); });
    }
    std::printf("%s\t%f\t%f\n", test.title, ours, theirs);
}

} // namespace

int main()
{
    Measure({"1080p YUV420P to BGRA", {Yuv420p, 1920, 1080}, {Bgra, 1920, 1080}, ConvertImage, SWS_BILINEAR});
    Measure({"1080p BGRA to YUV420P", {Bgra, 1920, 1080}, {Yuv420p, 1920, 1080}, ConvertImage, SWS_BILINEAR});
    // These two keep the pixel format and change the size, where the two above do the reverse.
    Measure({"YUV420P 1080p to 720x576", {Yuv420p, 1920, 1080}, {Yuv420p, 720, 576}, ScaleImageSmooth, SWS_BICUBIC});
    Measure({"BGRA 1080p to 720x576", {Bgra, 1920, 1080}, {Bgra, 720, 576}, ScaleImageSmooth, SWS_BICUBIC});
}
