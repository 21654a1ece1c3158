/*
 * Runs an X server and a window manager as child processes, and works the programs shown there
 * through command-line tools. The constructor reads the display number from the server, and
 * Environment hands it to the tools and programs started afterwards, so nothing else can start
 * before that number is known. The programs run in processes of their own, so the code learns of
 * their progress by waiting for printed lines or by polling the title of the active window. Where
 * a key may be lost, it is pressed again until that title or a condition changes.
 */
#include "tests/gui/support/desktop.h"

#include "base/clock.h"
#include "base/format.h"
#include "base/text.h"

#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr int kPatienceMs = 60'000;

// Gives nothing when the output ends, a read fails or the wait runs out, and then drops a line
// that has only partly come.
std::optional<std::string> ReadLineFrom(const Descriptor& pipe)
{
    std::string line;
    // Reads one byte at a time, since no buffer outlives the call and text read past the newline
    // would be lost to the next one. The patience starts again with each byte.
    for (char character; LPollSet(pipe.Get()).Wait(kPatienceMs) && read(pipe.Get(), &character, 1) == 1;) {
        if (character == '\n')
            return line;
        line += character;
    }
    return {};
}

int NumberAfter(const std::string& text, std::string_view label)
{
    const size_t at = text.find(label);
    // atoi skips the blanks after the label and stops at the first character that is no digit, so
    // "Width: 640" gives 640. A missing label gives 0, so empty output becomes an all-zero
    // rectangle.
    return at == text.npos ? 0 : std::atoi(text.c_str() + at + label.size());
}

// Where xwininfo puts a window on the screen.
PixelRect RectOf(const std::string& info)
{
    return {NumberAfter(info, "Absolute upper-left X:"), NumberAfter(info, "Absolute upper-left Y:"),
            NumberAfter(info, "Width:"), NumberAfter(info, "Height:")};
}

} // namespace

std::optional<std::string> GalleryRun::ReadLine()
{
    const std::optional<std::string> line = ReadLineFrom(m_process.Output());
    // Kept here rather than in WaitFor, so that Lines also has the lines that WaitFor passes over.
    if (line)
        m_lines.push_back(*line);
    return line;
}

std::optional<std::string> GalleryRun::WaitFor(std::string_view start)
{
    std::optional<std::string> line = ReadLine();
    // Lines passed over are used up: a later wait does not find them, so waits must follow the
    // order of printing.
    while (line && !line->starts_with(start))
        line = ReadLine();
    return line;
}

Desktop::Desktop(PixelSize screen)
{
    // The server picks a free display and prints its number once it takes connections.
    m_server = ChildProcess::Start({"Xvfb", "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
                                    FormatString("%dx%dx24", screen.width, screen.height)},
                                   {.output = ChildProcess::Stream::Pipe});
    const std::optional<std::string> number = m_server ? ReadLineFrom(m_server->Output()) : std::nullopt;
    EXPECT_TRUE(number) << "Xvfb did not start";
    // A printed "7" becomes ":7". Without a number, ":none" names no display, so later tools fail
    // instead of reaching some other one.
    m_display = ":" + number.value_or("none");

    // Needs m_display, which Environment passes on. The startup command prints its line once the
    // manager runs, and the read below waits for that line.
    m_windowManager = ChildProcess::Start({"openbox", "--sm-disable", "--startup", "echo started"},
                                          {.output = ChildProcess::Stream::Pipe, .environment = Environment()});
    EXPECT_TRUE(m_windowManager && ReadLineFrom(m_windowManager->Output())) << "openbox did not start";
}

Desktop::~Desktop()
{
    // The window manager is a client of the server, so it goes first.
    m_windowManager.reset();
    if (!m_server)
        return;
    // Asked nicely, so that it takes its socket with it.
    LSilentTaskContext task;
    m_server->SendSignal(SIGTERM);
    m_server->Wait(task, kPatienceMs);
}

LStringMap Desktop::Environment() const
{
    return {{"DISPLAY", m_display}, {"QT_QPA_PLATFORM", "xcb"}};
}

GalleryRun Desktop::Start(const LStringList& arguments, const LStringMap& environment) const
{
    ChildProcess::Options options{
        .output = ChildProcess::Stream::Pipe, .errors = ChildProcess::Stream::Inherit, .environment = environment};
    // merge adds only the keys that are not there yet, so a value given by the caller wins over
    // the desktop's own.
    options.environment.merge(Environment());
    return GalleryRun(ChildProcess::Start(arguments, options).value());
}

GalleryRun Desktop::StartGallery(const std::string& page, const LStringMap& environment) const
{
    GalleryRun run = Start({test::BuildPath("test-bin/gallery"), page}, environment);
    EXPECT_TRUE(run.WaitFor("active"));
    return run;
}

std::string Desktop::Xdotool(const LStringList& arguments) const
{
    LStringList command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const test::ProgramResult result = test::TryTool(command, Environment());
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

std::string Desktop::ReadClipboard() const
{
    return test::TryTool({"xclip", "-o", "-selection", "clipboard"}, Environment()).output;
}

bool Desktop::WaitForActiveWindow(const std::string& title) const
{
    return test::WaitUntil([&] { return GetActiveWindowTitle() == title; });
}

bool Desktop::Press(const LStringList& keys, const std::string& title) const
{
    LStringList command{"key", "--delay", "50"};
    command.insert(command.end(), keys.begin(), keys.end());
    const std::string before = GetActiveWindowTitle();
    // Tries three times, 15 seconds each. If the active window already has the wanted title, a
    // change of title could not show success, so the loop is skipped and the keys are pressed just
    // once below.
    for (int attempt = 0; attempt < 3 && before != title; ++attempt) {
        Xdotool(command);
        // Any change of title ends the repeats, even to another title than the wanted one, since
        // more keys would go to the new window.
        if (test::WaitUntil([&] { return GetActiveWindowTitle() != before; }, 15'000))
            return WaitForActiveWindow(title);
    }
    // The only press when the titles were equal, and otherwise a fourth and last try.
    Xdotool(command);
    return WaitForActiveWindow(title);
}

bool Desktop::PressUntil(const std::string& key, const std::string& title, const std::function<bool()>& condition) const
{
    // Has run out from the start, so the first press waits only for the title.
    Deadline nextPress(0);
    return test::WaitUntil([&] {
        // The title is checked before each press, so that the key does not go to another window
        // that has come up meanwhile.
        if (nextPress.HasPassed() && GetActiveWindowTitle() == title) {
            Xdotool({"key", key});
            nextPress = Deadline(1000);
        }
        return condition();
    });
}

bool Desktop::AnswerWindow(const std::string& title, const std::string& text) const
{
    if (!WaitForActiveWindow(title))
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Selecting everything first lets a repeated try replace the text of the one before
        // instead of adding to it.
        Xdotool({"key", "ctrl+a", "type", "--delay", "5", text});
        // A call of its own, because xdotool's type takes the rest of its command line as text.
        Xdotool({"key", "Return"});
        if (test::WaitUntil([&] { return GetActiveWindowTitle() != title; }, 10'000))
            return true;
    }
    return false;
}

std::string Desktop::GetActiveWindowTitle() const
{
    // Does not go through Xdotool, which would fail the test when no window is active; here that
    // just gives an empty title.
    const std::string output = test::TryTool({"xdotool", "getactivewindow", "getwindowname"}, Environment()).output;
    return output.substr(0, output.find('\n'));
}

bool Desktop::HasWindow(const std::string& title) const
{
    return test::TryTool({"xwininfo", "-name", title}, Environment()).exitCode == 0;
}

PixelRect Desktop::ActiveWindowRect() const
{
    // xdotool counts the window's frame twice.
    const std::string id = std::to_string(std::atol(Xdotool({"getactivewindow"}).c_str()));
    // Going through atol has dropped the newline that xdotool prints after the id.
    const std::string info = test::TryTool({"xwininfo", "-id", id}, Environment()).output;
    return RectOf(info);
}

void Desktop::SetKeyboardLayouts(const std::string& layouts) const
{
    EXPECT_EQ(test::TryTool({"setxkbmap", "-layout", layouts}, Environment()).exitCode, 0) << layouts;
}

std::optional<PixelRect> Desktop::OpenMenuRect() const
{
    // A menu is a window of its own, named after the program and never given the keyboard. It is made before it is
    // placed, and shown only then.
    const std::string tree = test::TryTool({"xwininfo", "-root", "-tree"}, Environment()).output;
    for (const std::string_view line : SplitLines(tree)) {
        if (line.find("\"Tolvane\": (\"") == std::string_view::npos)
            continue;
        // Takes what stands between the indent and the quoted name: a line that starts with
        // 0x1200007 "Tolvane" gives 0x1200007.
        const std::string id(line.substr(line.find_first_not_of(' '), line.find(" \"") - line.find_first_not_of(' ')));
        const std::string info = test::TryTool({"xwininfo", "-id", id}, Environment()).output;
        if (info.find("IsViewable") != std::string::npos)
            return RectOf(info);
    }
    return std::nullopt;
}

void Desktop::Click(PixelPoint point, int button) const
{
    Xdotool({"mousemove", std::to_string(point.x), std::to_string(point.y), "click", std::to_string(button)});
}

void Desktop::Drag(PixelPoint from, PixelPoint to) const
{
    // At a hand's pace: source and target exchange messages on the way, and a drop before they agree is refused.
    constexpr int kSteps = 12;
    LStringList gesture;
    // Twelve steps make 13 positions. Multiplying before dividing lands exactly on the end: from
    // 100 to 160, step 5 gives 125 and step 12 gives 160.
    for (int step = 0; step <= kSteps; ++step) {
        gesture.insert(gesture.end(), {"mousemove", std::to_string(from.x + (to.x - from.x) * step / kSteps),
                                       std::to_string(from.y + (to.y - from.y) * step / kSteps), "sleep", "0.05"});
        // The button goes down only after the pointer has reached the start and rested there.
        if (step == 0)
            gesture.insert(gesture.end(), {"mousedown", "1"});
    }
    gesture.insert(gesture.end(), {"sleep", "0.2", "mouseup", "1"});
    Xdotool(gesture);
}

void Desktop::SaveScreenshot(const std::string& path) const
{
    EXPECT_EQ(test::TryTool({"import", "-window", "root", path}, Environment()).exitCode, 0);
}

} // namespace tolvane
