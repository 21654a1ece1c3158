// What an LGuiImage refers to: something that has a size and can be rendered at any other.
#pragma once

#include <QImage>

#include <deque>
#include <functional>
#include <mutex>

namespace tolvane {

// Safe to share between threads.
class Picture {
public:
    // Makes premultiplied pixels of the size it is given.
    using Renderer = std::function<QImage(QSize)>;

    Picture(QSize size, Renderer renderer) : m_size(size), m_renderer(std::move(renderer)) {}

    QSize GetSize() const { return m_size; }
    QImage Render(QSize pixels) const;

private:
    QSize m_size;
    Renderer m_renderer;
    mutable std::mutex m_mutex;
    mutable std::deque<QImage> m_recent; // a picture is painted again and again at one or two sizes
};

} // namespace tolvane
