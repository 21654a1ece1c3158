// Subtitles and overlays that travel with a video: timed events that hold a text or a bitmap.
#pragma once

#include "image/buffer/image_buffer.h"

#include <memory>
#include <string>
#include <vector>

namespace tolvane {

struct SubtitleEvent {
    int64_t start = 0; // in milliseconds
    int64_t end = 0;
    std::string text;

    // How a text is to be shown; nothing on the way to a disc looks at these.
    double positionX = 0;
    double positionY = 0;
    LRectangle margins;

    // Of the picture's size, with one byte of 0 to 3 for each pixel. Copies of the event share it.
    std::shared_ptr<const LImageBuffer> image;
    bool isMenuOverlay = false;
    bool written = false; // by LSubtitleEncoder
};

enum class SubtitleKind { None = 0, Bitmap = 1, Text = 2, StyledText = 3 };

class SubtitleTrack {
public:
    // Goes behind the events that start no later. The reference lasts until the next one is added.
    SubtitleEvent& AddEvent(SubtitleEvent event);

    const std::string& Name() const { return m_name; }
    void SetName(std::string_view name);

    // For styled text, the header with the styles.
    const std::string& GetText() const { return m_text; }
    void SetText(std::string_view text) { m_text = text; }

    SubtitleKind kind = SubtitleKind::None;
    std::string language;              // two letters
    std::vector<SubtitleEvent> events; // by start

private:
    std::string m_name;
    std::string m_text;
};

using SubtitleTracks = std::vector<SubtitleTrack>;

} // namespace tolvane
