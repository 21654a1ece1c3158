/*
 * Runs the sound player against generated tones and checks what it reports to a listener: start
 * and stop events, positions and levels. The general tests run both with and without a sound
 * server, while two more need the server, to record its output or to take it away mid-play. Tests
 * start a source, poll until a state is reached, then compare what the listener has gathered.
 */
#include "audio/playback/sound_player.h"
#include "base/file_system.h"
#include "tests/audio/sounds.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

namespace tolvane {
namespace {

using namespace test;
using namespace testing;

struct Listener : LSoundPlayerNotify {
    void OnPlayStarted() override { events += "start "; }
    void OnPlayStopped() override { events += "stop "; }
    void OnPlayPosition(LSoundTime time) override { positions.push_back(time); }
    void OnPlayLevels(const SoundLevels& heard) override { levels = heard; }

    std::string events;
    std::vector<LSoundTime> positions;
    SoundLevels levels;
};

// With the parameter true, a sound server of the test's own runs, whose sink plays into nothing.
class Player : public TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam())
            m_server = StartSoundServer();
    }

    bool PlayToTheEnd()
    {
        return WaitUntil([&] { return !m_player.IsActive(); });
    }

    std::optional<ChildProcess> m_server;
    Listener m_listener;
    // Declared last so that it is destroyed first, while the listener it points to still exists.
    LSoundPlayer m_player{&m_listener};
};

LSoundSource Tone(int seconds, int sampleRate = 8000)
{
    return MemorySource(Sine(400, sampleRate, seconds * sampleRate), sampleRate, 1);
}

TEST_P(Player, ReportsPositionsLevelsAndTheEnd)
{
    EXPECT_FALSE(m_player.Start({}));
    // Still playing when the next Start replaces it, which accounts for the first "stop" in the
    // events below. The refused empty source adds no event.
    ASSERT_TRUE(m_player.Start(Tone(100)));
    ASSERT_TRUE(m_player.Start(Tone(1, 352800)));
    ASSERT_TRUE(PlayToTheEnd());

    EXPECT_EQ(m_listener.events, "start stop start stop ");
    EXPECT_TRUE(std::is_sorted(m_listener.positions.begin(), m_listener.positions.end()));
    EXPECT_THAT(m_listener.positions, Contains(AllOf(Gt(0), Lt(1000))));
    EXPECT_EQ(m_listener.positions.back(), 1000);
    EXPECT_THAT(m_listener.levels, ElementsAre(-6));
}

TEST_P(Player, StaysPausedThroughASeekAndGoesOnFromThere)
{
    ASSERT_TRUE(m_player.Start(Tone(100), SoundStartMode::Paused));
    // The seek target counts frames while positions are in milliseconds: 50 * 8000 frames at 8000
    // Hz is 50,000 ms.
    m_player.StopAndSeek(50 * 8000);
    EXPECT_THAT(m_listener.positions, ElementsAre(50'000));
    // This wait has to run out: a paused player must not move.
    EXPECT_FALSE(WaitUntil([&] { return m_player.GetPositionMs() != 50'000; }, 300));

    m_player.Resume();
    ASSERT_TRUE(WaitUntil([&] { return m_player.GetPositionMs() > 50'200; }));
    m_player.StopAndSeek(8000);
    ASSERT_TRUE(WaitUntil([&] { return m_player.GetPositionMs() > 1200; }));
    m_player.Pause();
    m_player.Stop();
    // Stop keeps the last position, and the upper bound proves that the backward seek took effect.
    EXPECT_THAT(m_player.GetPositionMs(), AllOf(Gt(1200), Lt(50'000)));
    EXPECT_EQ(m_listener.events, "start stop ");
}

INSTANTIATE_TEST_SUITE_P(Outputs, Player, Bool(),
                         [](const auto& server) { return server.param ? "Server" : "Silent"; });

class ServerPlayer : public Player {};
INSTANTIATE_TEST_SUITE_P(Outputs, ServerPlayer, Values(true));

TEST_P(ServerPlayer, DeliversEveryFrameOnceAndInOrder)
{
    const std::string path = TestPath("heard.raw");
    const auto recorder = ChildProcess::Start({"parec", "-d", "sink.monitor", "--raw", "--latency-msec=20", path}, {});
    // Playing before the recorder has written anything could lose the first frames.
    ASSERT_TRUE(WaitUntil([&] { return GetFileSize(path).value_or(0) > 0; }));

    std::vector<int16_t> counting; // longer than the ring, and never silent
    // Left steps up every 30,000 frames and right counts within them, so each pair is unique:
    // frame 30,000 gives (2, 1). A lost, repeated or swapped frame therefore shows.
    for (int frame = 0; frame < 140'000; ++frame)
        counting.insert(counting.end(), {int16_t(1 + frame / 30000), int16_t(1 + frame % 30000)});
    Samples sound;
    for (const int16_t sample : counting)
        sound.push_back((sample + 0.25f) / 32768); // the same whether the server rounds or truncates
    ASSERT_TRUE(m_player.Start(MemorySource(sound, 44100, 2)));
    ASSERT_TRUE(PlayToTheEnd());
    const uint64_t atTheEnd = *GetFileSize(path);
    // The recorder lags behind the player, so let more data follow the end before reading.
    ASSERT_TRUE(WaitUntil([&] { return GetFileSize(path) > atTheEnd + 100'000; }));

    const LByteBuffer recording = ReadBytes(path);
    std::vector<int16_t> heard;
    for (ByteReader in(recording); in.Remaining() >= 2;) {
        // Zeros can only be the silence around the sound.
        if (const int16_t sample = int16_t(in.U16Le()))
            heard.push_back(sample);
    }
    EXPECT_EQ(heard.size(), counting.size());
    EXPECT_TRUE(heard == counting);
}

TEST_P(ServerPlayer, StopsWhenTheServerGoes)
{
    ASSERT_TRUE(m_player.Start(Tone(100)));
    m_server.reset();
    ASSERT_TRUE(PlayToTheEnd());
    EXPECT_EQ(m_listener.events, "start stop ");
    // The full length, 100,000 ms, must not be reported for a tone that was cut off.
    EXPECT_THAT(m_listener.positions, Not(Contains(100'000)));
}

} // namespace
} // namespace tolvane
