// A real X display with a window manager, for tests that need real input events.
//
//     Desktop desktop;
//     GalleryRun page = desktop.StartGallery("dialogs"); // returns once the page has the keyboard
//     desktop.Xdotool({"key", "Return"});
//     ASSERT_TRUE(page.WaitFor("closed"));
#pragma once

#include "base/process.h"
#include "gui/core/view.h"

#include <functional>

namespace tolvane {

// A program on the desktop, and the lines that it prints.
class GalleryRun {
public:
    explicit GalleryRun(ChildProcess process) : m_process(std::move(process)) {}

    // Reads up to the next line that begins with the text, and returns that line. Nothing if the output ends first.
    [[nodiscard]] std::optional<std::string> WaitFor(std::string_view start);

    [[nodiscard]] std::optional<std::string> ReadLine();

    // Every line read so far.
    const LStringList& Lines() const { return m_lines; }

private:
    ChildProcess m_process;
    LStringList m_lines;
};

class Desktop {
public:
    explicit Desktop(PixelSize screen = {1600, 1000});
    ~Desktop();

    GalleryRun Start(const LStringList& arguments, const LStringMap& environment = {}) const;
    GalleryRun StartGallery(const std::string& page, const LStringMap& environment = {}) const;

    // Returns what it printed.
    std::string Xdotool(const LStringList& arguments) const;

    // Layouts as setxkbmap takes them, such as "ru,us": the first is in use.
    void SetKeyboardLayouts(const std::string& layouts) const;

    // Whether a window of exactly this title came to have the keyboard.
    [[nodiscard]] bool WaitForActiveWindow(const std::string& title) const;

    // Presses the keys, to bring up the window of that title. Keys that come while the window that has the keyboard
    // does not listen yet are lost, so they are pressed again while that window keeps the keyboard. Whether the
    // window came.
    [[nodiscard]] bool Press(const LStringList& keys, const std::string& title) const;

    // Presses the key once a second while the window of that title has the keyboard, until the condition holds: a
    // key that comes before the window listens is lost. Whether the condition came to hold.
    [[nodiscard]] bool PressUntil(const std::string& key, const std::string& title,
                                  const std::function<bool()>& condition) const;

    // Types the text into the window of that title once it has the keyboard, replacing what its field holds, and
    // presses Return. Keys that come before the window listens are lost, so this goes on until the window lets go of
    // the keyboard. Whether it did.
    [[nodiscard]] bool AnswerWindow(const std::string& title, const std::string& text) const;

    // Empty while no window has the keyboard.
    std::string GetActiveWindowTitle() const;

    bool HasWindow(const std::string& title) const;

    // On the screen: the client area of the active window, with its menu bar if it has one.
    PixelRect ActiveWindowRect() const;

    // On the screen: the menu that the program has open. Nothing if there is none.
    std::optional<PixelRect> OpenMenuRect() const;

    // Points are on the screen.
    void Click(PixelPoint point, int button = 1) const;
    void Drag(PixelPoint from, PixelPoint to) const;

    void SaveScreenshot(const std::string& path) const;

    // The text on the clipboard.
    std::string ReadClipboard() const;

private:
    LStringMap Environment() const;

    std::optional<ChildProcess> m_server;
    std::optional<ChildProcess> m_windowManager;
    std::string m_display;
};

} // namespace tolvane
