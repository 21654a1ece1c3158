/*
 * Keeps the last three rendered sizes, dropping the oldest made rather than the least used; the
 * lock is held while the renderer runs.
 */
#include "gui/widgets/picture.h"

namespace tolvane {

QImage Picture::Render(QSize pixels) const
{
    constexpr size_t kSizesKept = 3;

    if (pixels.isEmpty())
        return {};
    const std::lock_guard lock(m_mutex);
    for (const QImage& image : m_recent) {
        if (image.size() == pixels)
            return image;
    }
    if (m_recent.size() == kSizesKept)
        m_recent.pop_front();
    return m_recent.emplace_back(m_renderer(pixels));
}

} // namespace tolvane
