/*
 * Re-times frames in whole milliseconds. A look-ahead filter holds one pulled frame back so that
 * its time can be asked before it is taken. The rate filters are built on it, because a frame's
 * end is known only from the start of the next; they pull first and peek afterwards. What they
 * remember of the last frame is reset by Seek, so a seek has to go through the filter and not
 * straight to its source.
 */
#include "video/input/filters/timing_filters.h"

#include "video/input/filters/video_filter.h"

namespace tolvane {
namespace {

constexpr double kHighestRate = 1'000'000;

double UsableRate(double rate)
{
    // A rate that is zero, negative or NaN fails the comparison and gets the default.
    return rate > 0 ? std::min(rate, kHighestRate) : kDefaultFrameRate;
}

int64_t IntervalOf(double rate)
{
    // At 25 frames a second this is 40. The minimum of 1 keeps a very high rate from giving 0, by
    // which CaughtUp would divide.
    return std::max<int64_t>(GetFrameTime(1, rate), 1);
}

class LVideoLookaheadFilter final : public LVideoFilter {
public:
    using LVideoFilter::LVideoFilter;

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override
    {
        if (!std::exchange(m_holding, false))
            return PullFrame(task, frame, timeoutMs);
        frame.Swap(m_held);
        return true;
    }

    bool Seek(int64_t time) override
    {
        m_holding = false;
        return LVideoFilter::Seek(time);
    }

    bool HasLookahead() const override { return true; }

    std::optional<int64_t> PeekFrameTime(LTaskContext& task, int timeoutMs) override
    {
        // A held frame is not pulled again, so peeking twice gives the same time. When no frame
        // comes and nothing has failed, the source's length stands for the next time, and the
        // filters below test for that value.
        m_holding = m_holding || PullFrame(task, m_held, timeoutMs);
        if (m_holding)
            return m_held.GetTime();
        return IsFailed() ? std::nullopt : std::optional(GetLength());
    }

private:
    LVideoFrame m_held;
    bool m_holding = false;
};

class LVideoTimingFilter : public LVideoFilter {
public:
    explicit LVideoTimingFilter(const LVideoSource& inner) : LVideoFilter(AddLookaheadFilter(inner)) {}

protected:
    // When the frame that was pulled last stops showing.
    int64_t NextInputTime(LTaskContext& task, int timeoutMs)
    {
        // The base is called by name: derived classes override PeekFrameTime with the times of
        // their own output, while the input's time is needed here.
        const std::optional<int64_t> next = LVideoFilter::PeekFrameTime(task, timeoutMs);
        return next ? *next : GetLength();
    }
};

class LVideoFrameRateFilter final : public LVideoTimingFilter {
public:
    LVideoFrameRateFilter(const LVideoSource& inner, double rate)
        : LVideoTimingFilter(inner), m_interval(IntervalOf(rate))
    {
        m_format.frameRate = rate;
    }

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override
    {
        if (std::exchange(m_passNext, false))
            return PullFrame(task, frame, timeoutMs);

        // Frames are dropped until the next one would start after `due`. With an interval of 40
        // and input every 20, the first frame passes at 0; then 20 is dropped, since the next
        // starts at 40, and 40 is kept, since the next starts at 60. The last frame of the source
        // is kept in any case.
        const int64_t due = m_lastTime + m_interval;
        for (;;) {
            if (task.IsCancelled() || !PullFrame(task, frame, timeoutMs))
                return false;
            const int64_t next = NextInputTime(task, timeoutMs);
            if (next > due || next == GetLength())
                break;
        }
        // An early frame is moved on to `due`; a late one keeps its time, and the next interval
        // counts from there.
        m_lastTime = std::max(frame.GetTime(), due);
        frame.SetTime(m_lastTime);
        return true;
    }

    bool Seek(int64_t time) override
    {
        // The first frame after a seek passes with its own time, while the interval counts from
        // the time that was asked for.
        m_passNext = true;
        m_lastTime = time;
        return LVideoFilter::Seek(time);
    }

    std::optional<int64_t> PeekFrameTime(LTaskContext& task, int timeoutMs) override
    {
        const std::optional<int64_t> next = LVideoFilter::PeekFrameTime(task, timeoutMs);
        return next && !m_passNext ? std::max(*next, m_lastTime + m_interval) : next;
    }

private:
    int64_t m_interval;
    int64_t m_lastTime = 0;
    bool m_passNext = true;
};

class LVideoGapFillFilter final : public LVideoTimingFilter {
public:
    LVideoGapFillFilter(const LVideoSource& inner, int64_t windowStart, int64_t windowEnd, double minimumRate)
        : LVideoTimingFilter(inner), m_interval(IntervalOf(minimumRate)), m_windowStart(windowStart),
          m_windowEnd(windowEnd)
    {
        m_format.frameRate = std::max(m_format.frameRate, minimumRate);
    }

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override
    {
        if (IsFailed())
            return false;
        if (m_lastTime >= m_windowStart && m_lastTime < m_windowEnd)
            return GetFrameInWindow(task, frame, timeoutMs);

        m_held = {};
        if (!PullFrame(task, frame, timeoutMs))
            return false;
        m_lastTime = std::max(m_lastTime, frame.GetTime());
        frame.SetTime(m_lastTime);
        return true;
    }

    bool Seek(int64_t time) override
    {
        m_held = {};
        m_lastTime = time;
        return LVideoFilter::Seek(time);
    }

    std::optional<int64_t> PeekFrameTime(LTaskContext& task, int timeoutMs) override
    {
        const std::optional<int64_t> next = LVideoFilter::PeekFrameTime(task, timeoutMs);
        if (!next)
            return std::nullopt;
        const int64_t due = m_lastTime + m_interval;
        return CaughtUp(due <= m_windowEnd ? std::min(*next, due) : *next);
    }

private:
    bool GetFrameInWindow(LTaskContext& task, LVideoFrame& frame, int timeoutMs)
    {
        int64_t time = m_lastTime + m_interval;
        if (m_held) {
            frame.SetImage(m_held, time);
        } else {
            if (!PullFrame(task, frame, timeoutMs))
                return false;
            time = std::min(time, frame.GetTime());
        }

        const int64_t next = NextInputTime(task, timeoutMs);
        // With an interval of 100 and input at 1000 and 1250, the first frame is held and repeated
        // at 1100 and 1200. At 1200 only 50 remain, so it is let go and 1250 is pulled next. A gap
        // that ends by the start of the window is not filled.
        if (next <= m_windowStart || next - time <= m_interval)
            m_held = {};
        else if (!m_held)
            m_held = SharedImage(frame.GetImage());

        m_lastTime = CaughtUp(time);
        frame.SetTime(m_lastTime);
        return true;
    }

    // Moved on by whole intervals until it is less than one behind the last frame.
    int64_t CaughtUp(int64_t time) const
    {
        // With the last frame at 1000 and an interval of 100, 750 moves by 250 / 100 * 100 = 200
        // to 950. A time that is not behind stays as it is.
        return time + std::max<int64_t>(m_lastTime - time, 0) / m_interval * m_interval;
    }

    int64_t m_interval;
    int64_t m_windowStart;
    int64_t m_windowEnd;
    int64_t m_lastTime = 0;
    SharedImage m_held;
};

class LVideoFixedRateFilter final : public LVideoTimingFilter {
public:
    LVideoFixedRateFilter(const LVideoSource& inner, int64_t start, double rate)
        : LVideoTimingFilter(inner), m_rate(rate)
    {
        m_format.frameRate = rate;
        const int64_t slotStart = GetFrameTime(SlotAt(start), rate);
        m_offset = slotStart < start ? IntervalOf(rate) + slotStart - start : start - slotStart;
    }

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override
    {
        const int64_t time = SlotTime(m_slot);
        if (IsFailed() || GetLength() < time)
            return false;
        if (m_held)
            frame.SetImage(m_held, time);
        else if (!PullFrameShowingAt(task, frame, time, timeoutMs))
            return false;
        frame.SetTime(time);

        // Sources round their times up, so a frame that is a millisecond late for a slot still belongs to it.
        const int64_t next = NextInputTime(task, timeoutMs);
        // With slots at 0 and 40 and the next frame at 41, this gives 40, so the present frame is
        // not repeated at 40 and the next one takes that slot. The source's length is no rounded
        // frame time and gets no such allowance.
        const int64_t shownUntil = next == GetLength() ? next : next - 1;
        if (shownUntil <= SlotTime(++m_slot))
            m_held = {};
        else if (!m_held)
            m_held = SharedImage(frame.GetImage());
        return true;
    }

    bool Seek(int64_t time) override
    {
        const int64_t length = GetLength();
        // Not below `m_offset`, so that the slot number worked out from the difference cannot be
        // negative.
        const int64_t target = std::max({std::min(time, length), m_offset, int64_t(0)});
        int64_t slot = std::min(SlotAt(target - m_offset), SlotAt(length));
        // A slot at the end or past it steps back by one, though not below 0. SlotAt cuts off
        // fractions, so it can name the slot before one that starts exactly at the target; that
        // later one is then taken.
        if (SlotTime(slot) >= length)
            slot = std::max<int64_t>(slot - 1, 0);
        else if (SlotTime(slot) < target && SlotTime(slot + 1) == target)
            ++slot;

        // The source goes to the start of the slot, not to the time asked for, and the slot
        // changes only if that succeeds.
        if (!LVideoFilter::Seek(SlotTime(slot)))
            return false;
        m_slot = slot;
        m_held = {};
        return true;
    }

    std::optional<int64_t> PeekFrameTime(LTaskContext&, int) override { return SlotTime(m_slot); }

private:
    bool PullFrameShowingAt(LTaskContext& task, LVideoFrame& frame, int64_t time, int timeoutMs)
    {
        do {
            if (!PullFrame(task, frame, timeoutMs))
                return false;
        } while (NextInputTime(task, timeoutMs) <= time);
        return true;
    }

    int64_t SlotAt(int64_t time) const { return int64_t(double(time) * m_rate / 1000); }
    int64_t SlotTime(int64_t slot) const { return GetFrameTime(slot, m_rate) + m_offset; }

    double m_rate;
    int64_t m_offset = 0;
    int64_t m_slot = 0;
    SharedImage m_held;
};

} // namespace

LVideoSource AddLookaheadFilter(const LVideoSource& source)
{
    return source->HasLookahead() ? source : LVideoSource::Make<LVideoLookaheadFilter>(source);
}

LVideoSource AddFrameRateFilter(const LVideoSource& source, double rate)
{
    return source.IsFailed() ? source : LVideoSource::Make<LVideoFrameRateFilter>(source, UsableRate(rate));
}

LVideoSource AddGapFillFilter(const LVideoSource& source, int64_t windowStart, int64_t windowEnd, double minimumRate)
{
    if (source.IsFailed())
        return source;
    // No default stands in for a missing rate here, unlike in the other two rate filters.
    if (minimumRate <= 0)
        return LVideoSource(VideoError::Unusable);
    return LVideoSource::Make<LVideoGapFillFilter>(source, windowStart, windowEnd, minimumRate);
}

LVideoSource CreateFixedFrameRateSource(const LVideoSource& source, int64_t start, double rate)
{
    return source.IsFailed() ? source : LVideoSource::Make<LVideoFixedRateFilter>(source, start, UsableRate(rate));
}

} // namespace tolvane
