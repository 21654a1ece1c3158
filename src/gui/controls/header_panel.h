// An embedded window with a strip across its top that names it.
#pragma once

#include "gui/core/embedded_window.h"

namespace tolvane {

class LHeaderPanel : public LEmbeddedWindow {
public:
    void ArrangeLayout(const PixelRect& rect) final;

protected:
    LHeaderPanel(int headerId, std::string_view title) : m_headerId(headerId), m_title(title) {}

    // Adds the controls below the header.
    virtual void Setup() = 0;
    virtual void ArrangeBelowHeader(const PixelRect& area) = 0;

private:
    void OnInit() final;

    const int m_headerId;
    const std::string m_title;
};

} // namespace tolvane
