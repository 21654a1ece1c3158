// What damage to a file costs the stream that is read from it: zeros where its data never came, as a download client
// leaves them, and the packets that the decoder refuses.
#pragma once

#include "base/bytes.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace tolvane {

// No coded picture or sound frame is all zeros.
inline bool IsBlankPacket(ByteSpan data)
{
    return !data.empty() && std::ranges::all_of(data, [](uint8_t byte) { return byte == 0; });
}

// The stretches of a stream that damage has spoilt, on the stream's own clock (in any unit). A stretch runs from the
// end of the last good part before the damage to the start of the next good part after it. Where no good part comes
// after damage, the stream is cut short there.
//
// The count depends only on where the damage and the good parts lie, not on the order in which they are told: a
// decoder that works on several frames at once gives its pictures later than the packets that it has been handed, by
// as many as it has threads.
class DamagedStretches {
public:
    // Damage just before a time: a packet that was lost or that the decoder refused, a picture that it concealed.
    void Damaged(int64_t time)
    {
        if (m_parts.empty() || time > m_parts.back().start) {
            m_pending.push_back({time, false});
            return;
        }
        // Told after later good parts: of the stretch before the first good part from its time on, unless that
        // lies before those that are remembered.
        const auto part = std::ranges::lower_bound(m_parts, time, {}, &Part::start);
        if (part != m_parts.begin() || time >= part->previousEnd)
            Count(*part);
    }

    // Damage before all that is decoded from a position in the file on: what was passed over before a packet, after
    // the stream's packet before it, which may have run into what was passed over. A picture decoded after the packet
    // may be shown before it, and one from the packet before may be shown after the stretch that it cost.
    void DamagedBefore(int64_t position, std::optional<int64_t> packetBefore = std::nullopt)
    {
        m_pending.push_back({position, true, m_told, packetBefore.value_or(position)});
    }

    // A picture that the decoder concealed, from its start to its end. Where it was decoded from a packet before
    // bytes that were passed over, what it lacks is what they took, which they count: it stands with the good parts.
    // Whether a decoder says so of such a picture, which may lack only the end of its packet or a picture that it
    // refers to, depends on when its threads decode them.
    void Concealed(int64_t start, int64_t end, std::optional<int64_t> position)
    {
        const bool beforePassedOver = position && std::ranges::any_of(m_pending, [&](const Mark& mark) {
                                          return mark.atPosition && mark.at > *position;
                                      });
        if (beforePassedOver)
            Recovered(start, end, position);
        else
            Damaged(start);
    }

    // A good part, and the position in the file of the packet that it was decoded from, where that is known. They
    // come in the order of their starts; one that would step back is part of what came before.
    void Recovered(int64_t start, int64_t end, std::optional<int64_t> position = std::nullopt)
    {
        if (!m_parts.empty() && start <= m_parts.back().start) {
            m_parts.back().end = std::max(m_parts.back().end, end);
            return;
        }
        const int64_t previousEnd = m_parts.empty() ? m_origin.value_or(start) : m_parts.back().end;
        m_parts.push_back({start, end, previousEnd, false, m_told++, position});
        if (m_parts.size() > kRemembered)
            m_parts.pop_front();
        // Those that lie after this part stay pending; the others are damage before it. What was passed over lies
        // before one of the parts told since: pictures decoded from packets before it may still come out after it,
        // and one whose packet ran into it may be shown after the stretch that it cost.
        bool beforeThis = false;
        std::optional<Mark> passedOver;
        std::erase_if(m_pending, [&](const Mark& mark) {
            if (mark.atPosition ? position && mark.at > *position : mark.at > start)
                return false;
            if (!mark.atPosition)
                beforeThis = true;
            else if (!passedOver || mark.toldBefore < passedOver->toldBefore)
                passedOver = mark;
            return true;
        });
        if (beforeThis)
            Count(m_parts.back());
        if (passedOver)
            Count(WidestStretchAfter(*passedOver));
    }

    // At the end of the stream: true when damage came after the last good part, however little; what it cost is
    // then not counted as lost, since the stream is cut short.
    bool EndsCutShort()
    {
        const bool cutShort = !m_pending.empty();
        m_pending.clear();
        return cutShort;
    }

    // As EndsCutShort, where the end of the file may have cut the last packet short: damage from its time on is where
    // the stream ends.
    bool EndsCutShortBefore(int64_t time)
    {
        std::erase_if(m_pending, [&](const Mark& mark) { return !mark.atPosition && mark.at >= time; });
        return EndsCutShort();
    }

    // After a seek, nothing is open, and what is read again is counted once.
    void Forget()
    {
        m_pending.clear();
        m_parts.clear();
        m_origin.reset();
    }

    int64_t GetLost() const { return m_lost; }

private:
    struct Part {
        int64_t start;
        int64_t end;
        int64_t previousEnd; // of the good part before it, or of the start of the stream
        bool counted;        // the stretch before it
        uint64_t serial;     // in the order in which the parts were told
        std::optional<int64_t> position;
    };

    struct Mark {
        int64_t at; // a time, or a position in the file
        bool atPosition;
        // Of a position: the parts told before it, and where the stream's packet before it lies.
        uint64_t toldBefore = 0;
        int64_t packetBefore = 0;
    };

    // Far more than a decoder holds back, by its reordering and its threads.
    static constexpr size_t kRemembered = 256;

    // Of the parts that may follow what was passed over, the one after the widest stretch that is not counted yet;
    // else the latest. They were told after it, or decoded from the packet before it or from a later one.
    Part& WidestStretchAfter(const Mark& passedOver)
    {
        Part* widest = &m_parts.back();
        for (Part& part : m_parts) {
            const bool after =
                part.serial >= passedOver.toldBefore || (part.position && *part.position >= passedOver.packetBefore);
            if (after && !part.counted &&
                (widest->counted || part.start - part.previousEnd > widest->start - widest->previousEnd))
                widest = &part;
        }
        return *widest;
    }

    void Count(Part& part)
    {
        if (part.counted)
            return;
        part.counted = true;
        const int64_t from = std::max(part.previousEnd, m_countedTo);
        m_lost += std::max<int64_t>(part.start - from, 0);
        m_countedTo = std::max(m_countedTo, part.start);
    }

    std::deque<Part> m_parts;            // the latest ones
    std::vector<Mark> m_pending;         // damage after the latest good part
    std::optional<int64_t> m_origin = 0; // where the stream starts, until a seek
    int64_t m_countedTo = 0;
    int64_t m_lost = 0;
    uint64_t m_told = 0; // parts
};

} // namespace tolvane
