// A window to put controls in, and a user to work them.
#pragma once

#include "gui/core/toolkit.h"
#include "tests/gui/support/driver.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

namespace tolvane {

using Commands = std::vector<int>;
using Texts = std::vector<std::string>;

class ControlTest : public testing::Test {
protected:
    // The steps of a click or a drag, one at a time. Points are the control's.
    void Press(int id, PixelPoint point) { QTest::mousePress(Screen(), Qt::LeftButton, {}, InWindow(id, point)); }
    void MoveTo(int id, PixelPoint point) { QTest::mouseMove(Screen(), InWindow(id, point)); }
    void Release(int id, PixelPoint point) { QTest::mouseRelease(Screen(), Qt::LeftButton, {}, InWindow(id, point)); }

    static PixelPoint Middle(const PixelRect& rect) { return {rect.x + rect.width / 2, rect.y + rect.height / 2}; }

    TestWindow window;
    Driver user{window};

private:
    QWindow* Screen() const { return window.GetView()->window()->windowHandle(); }
    QPoint InWindow(int id, PixelPoint point) const
    {
        return user.Find(id)->mapTo(window.GetView()->window(), QPoint(point.x, point.y));
    }
};

} // namespace tolvane
