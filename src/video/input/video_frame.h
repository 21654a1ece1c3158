// The unit that travels from video sources to video writers: an image with a time.
#pragma once

#include "image/buffer/image_buffer.h"

#include <memory>

namespace tolvane {

// Pixels that any number of images can show without a copy, on any thread.
class SharedImage {
public:
    SharedImage() = default;
    // Takes over the pixels of a valid image, which goes on showing them.
    explicit SharedImage(LImageBuffer& image);

    explicit operator bool() const { return m_image != nullptr; }
    const LImageBuffer& Get() const { return *m_image; }
    void ShowIn(LImageBuffer& image) const;

private:
    std::shared_ptr<const LImageBuffer> m_image;
};

// A frame keeps its pixels alive, but a decoder or another frame may share them: give the image memory of its own
// (LImageBuffer::Allocate) before writing into it. Moving and swapping frames never copies pixels.
class LVideoFrame {
public:
    // On the last frame when it is sent once more after the end of the stream.
    static constexpr int kRepeatedLastFrame = 0x10000;

    LVideoFrame() = default;
    LVideoFrame(LVideoFrame&& other) noexcept { Swap(other); }
    LVideoFrame& operator=(LVideoFrame&& other) noexcept;

    bool HasImage() const { return m_image.IsValid(); }
    LImageBuffer& GetImage() { return m_image; }
    const LImageBuffer& GetImage() const { return m_image; }

    int64_t GetTime() const { return m_time; } // in milliseconds
    void SetTime(int64_t time) { m_time = time; }
    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }

    // Gives the frame uninitialised memory of its own to draw into; what it has is reused where it fits.
    bool Allocate(const LImageFormat& format, int64_t time);
    void SetImage(const SharedImage& image, int64_t time);

    void MoveFrom(LVideoFrame& other); // which is left empty
    // Frames travel by moves and shared images, so nothing copies one now; this is the deep copy when one must.
    void CopyFrom(const LVideoFrame& other);
    void Swap(LVideoFrame& other);
    void Reset();

private:
    LImageBuffer m_image;
    int64_t m_time = 0;
    int m_flags = 0;
};

} // namespace tolvane
