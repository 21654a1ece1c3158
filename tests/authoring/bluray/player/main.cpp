// Plays a Blu-ray image with libbluray, as a viewer with a remote control would: bluray_player IMAGE STEP...
//
//     menu                       waits until a menu is shown
//     up, down, left, right      presses the key, and waits until the menu has been drawn again
//     turn                       the same with Enter
//     enter                      presses Enter
//     leave                      presses Top Menu as soon as video arrives
//     watch                      reads the playlist that starts to its end, and prints its number, length and chapters
//     FILE.ppm                   saves what the menu shows
//
// or, without starting the disc: bluray_player IMAGE chapters PLAYLIST, which seeks each chapter of the playlist in
// turn and prints where its mark is and where the seek lands, in 90 kHz ticks of the playlist.

#include <libbluray/bluray.h>
#include <libbluray/keys.h>
#include <libbluray/overlay.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr auto kPatience = std::chrono::seconds(120);

// The graphics plane. libbluray draws on it from the threads of the Java machine.
class Overlay {
public:
    void Apply(const BD_ARGB_OVERLAY* change)
    {
        const std::lock_guard lock(m_mutex);
        if (!change || change->cmd == BD_ARGB_OVERLAY_CLOSE || change->cmd == BD_ARGB_OVERLAY_INIT) {
            m_drawing = m_shown = Picture(kWidth * kHeight);
        } else if (change->cmd == BD_ARGB_OVERLAY_DRAW) {
            for (int row = 0; row < change->h; ++row) {
                std::copy_n(change->argb + row * change->stride, change->w,
                            m_drawing.begin() + (change->y + row) * kWidth + change->x);
            }
        } else if (change->cmd == BD_ARGB_OVERLAY_FLUSH) {
            m_shown = m_drawing;
        }
    }

    using Picture = std::vector<uint32_t>;

    Picture Shown()
    {
        const std::lock_guard lock(m_mutex);
        return m_shown;
    }

    bool CoversScreen()
    {
        const std::lock_guard lock(m_mutex);
        return m_shown.front() >> 24 == 0xFF && m_shown.back() >> 24 == 0xFF;
    }

private:
    std::mutex m_mutex;
    Picture m_drawing = Picture(kWidth * kHeight);
    Picture m_shown = m_drawing;
};

class Player {
public:
    explicit Player(const char* image) : m_disc(bd_open(image, nullptr)) {}
    ~Player() { bd_close(m_disc); }

    bool Start()
    {
        if (!m_disc)
            return false;
        bd_register_argb_overlay_proc(
            m_disc, &m_overlay,
            [](void* overlay, const BD_ARGB_OVERLAY* change) { static_cast<Overlay*>(overlay)->Apply(change); },
            nullptr);
        bd_get_event(m_disc, nullptr);
        return bd_play(m_disc);
    }

    bool Do(const std::string& step)
    {
        static const std::map<std::string, uint32_t> kMenuKeys{{"up", BD_VK_UP},
                                                               {"down", BD_VK_DOWN},
                                                               {"left", BD_VK_LEFT},
                                                               {"right", BD_VK_RIGHT},
                                                               {"turn", BD_VK_ENTER}};

        if (const auto key = kMenuKeys.find(step); key != kMenuKeys.end()) {
            const Overlay::Picture before = m_overlay.Shown();
            return Press(key->second) && RunUntil([&] { return m_overlay.Shown() != before; });
        }
        if (step == "menu")
            return RunUntil([this] { return m_overlay.CoversScreen(); });
        if (step == "enter")
            return Press(BD_VK_ENTER);
        if (step == "leave")
            return Leave();
        return step == "watch" ? Watch() : SaveOverlay(step);
    }

private:
    bool Press(uint32_t key) { return bd_user_input(m_disc, -1, key) >= 0; }

    bool Leave()
    {
        m_bytesRead = 0;
        return RunUntil([this] { return m_bytesRead > 0; }) && bd_menu_call(m_disc, -1);
    }

    bool Watch()
    {
        m_bytesRead = 0;
        m_ended = m_wasCovered = false;
        if (!RunUntil([this] { return m_ended && m_bytesRead > 0; }))
            return false;
        BLURAY_TITLE_INFO* info = bd_get_playlist_info(m_disc, m_playlist, 0);
        std::printf("playlist %u: clips", m_playlist);
        for (uint32_t i = 0; i < info->clip_count; ++i)
            std::printf(" %s", info->clips[i].clip_id);
        std::printf(", %d ms, chapters at", int(info->duration / 90));
        for (uint32_t i = 0; i < info->chapter_count; ++i)
            std::printf(" %d", int(info->chapters[i].start / 90));
        std::puts(m_wasCovered ? ", behind the menu" : "");
        bd_free_title_info(info);
        return true;
    }

    bool RunUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!condition()) {
            if (!Read() || std::chrono::steady_clock::now() > deadline)
                return false;
        }
        return true;
    }

    bool Read()
    {
        unsigned char unit[6144];
        BD_EVENT event{};
        const int size = bd_read_ext(m_disc, unit, sizeof unit, &event);
        if (size > 0) {
            m_bytesRead += size;
            m_ended = false;
            m_wasCovered |= m_overlay.CoversScreen();
        }
        if (event.event == BD_EVENT_PLAYLIST) {
            // What a title left behind when it was stopped may still come out before the next one begins.
            m_playlist = event.param;
            m_bytesRead = 0;
            m_ended = m_wasCovered = false;
        } else if (event.event == BD_EVENT_END_OF_TITLE)
            m_ended = true;
        else if (size == 0 && (event.event == BD_EVENT_NONE || event.event == BD_EVENT_IDLE))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return size >= 0 && event.event != BD_EVENT_ERROR && event.event != BD_EVENT_READ_ERROR;
    }

    bool SaveOverlay(const std::string& path)
    {
        std::ofstream file(path, std::ios::binary);
        file << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
        for (const uint32_t pixel : m_overlay.Shown())
            file.put(char(pixel >> 16)).put(char(pixel >> 8)).put(char(pixel));
        return bool(file.flush());
    }

    Overlay m_overlay;
    BLURAY* m_disc;
    uint32_t m_playlist = 0;
    int64_t m_bytesRead = 0;
    bool m_ended = false;
    bool m_wasCovered = false;
};

// As a player's chapter keys do.
int PrintChapterLandings(const char* image, unsigned playlist)
{
    BLURAY* disc = bd_open(image, nullptr);
    if (!disc || bd_get_titles(disc, TITLES_ALL, 0) == 0 || !bd_select_playlist(disc, playlist)) {
        std::fputs("the playlist does not open\n", stderr);
        bd_close(disc);
        return 1;
    }
    BLURAY_TITLE_INFO* info = bd_get_playlist_info(disc, playlist, 0);
    int result = info ? 0 : 1;
    for (uint32_t i = 0; result == 0 && i < info->chapter_count; ++i) {
        if (bd_seek_chapter(disc, i) < 0) {
            std::fprintf(stderr, "chapter %u does not seek\n", i + 1);
            result = 1;
        } else {
            std::printf("chapter %u: mark %llu, lands %llu\n", i + 1, (unsigned long long)info->chapters[i].start,
                        (unsigned long long)bd_tell_time(disc));
        }
    }
    bd_free_title_info(info);
    bd_close(disc);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    if (argc == 4 && std::string(argv[2]) == "chapters")
        return PrintChapterLandings(argv[1], unsigned(std::strtoul(argv[3], nullptr, 10)));
    Player player(argv[1]);
    if (!player.Start()) {
        std::fputs("the disc does not start\n", stderr);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        if (!player.Do(argv[i])) {
            std::fprintf(stderr, "step %d, %s, has failed\n", i - 1, argv[i]);
            return 1;
        }
    }
    return 0;
}
