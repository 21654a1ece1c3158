// A question or a notice with up to three buttons.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tolvane {

class LWindowBase;

enum class AlertStyle { Warning = 0, Informational = 1, Critical = 2 };

struct LMessageBox {
    // The owner may be null.
    LMessageBox(const LWindowBase* ownerWindow, std::string_view body, std::string_view headline)
        : owner(ownerWindow), text(body), caption(headline)
    {}

    // Returns the button that was pressed: 1, 2 or 3. Return presses the focused one, at first the default one. Escape
    // and the close box press the only one, or the escape button, or return 0 for kEscapeCloses, and otherwise do
    // nothing.
    int Run();

    // True for the first button. The second is the one that backs out.
    static bool AskFirstButton(const LWindowBase* owner, std::string_view text, std::string_view caption,
                               std::string_view first, std::string_view second);

    // True unless the first button was pressed. Note the order of the titles.
    static bool AskSecondButton(const LWindowBase* owner, std::string_view text, std::string_view caption,
                                std::string_view second, std::string_view first);

    const LWindowBase* owner;
    std::string text;
    std::string caption;
    std::array<std::string, 3> buttons{"OK"}; // an empty title is no button
    AlertStyle style = AlertStyle::Informational;
    // Escape and the close box end the box without pressing any of its buttons, and Run returns 0.
    static constexpr int kEscapeCloses = -1;

    int escapeButton = 0;  // the button that backs out, if there is one, or kEscapeCloses
    int defaultButton = 1; // the one that has the keyboard at first: where a slip of Return would do harm, not that one

    bool coversOwner = false; // at least as wide as the owner's window, so that nothing of it shows beside the box

    std::string suppressionTitle; // if not empty, a check box
    bool suppressed = false;      // its state, before and after
};

} // namespace tolvane
