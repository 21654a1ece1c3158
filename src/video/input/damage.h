// What damage to a file costs the stream that is read from it: zeros where its data never came, as a download client
// leaves them, and the packets that the decoder refuses.
#pragma once

#include "base/bytes.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tolvane {

// No coded picture or sound frame is all zeros.
inline bool IsBlankPacket(ByteSpan data)
{
    return !data.empty() && std::ranges::all_of(data, [](uint8_t byte) { return byte == 0; });
}

// The stretches of a stream that damage has spoilt, on the stream's own clock (in any unit). A stretch runs from the
// end of the last good part before the damage to the start of the next good part after it: parts that the decoder
// held back from before the damage only move its start. Where no packet from some point on could be decoded, the
// stream is cut short there.
class DamagedStretches {
public:
    // A packet that is damaged, at its own time, read after good parts that end at `goodEnd`.
    void PacketDamaged(int64_t time, int64_t goodEnd)
    {
        m_tail = m_tail ? std::min(*m_tail, time) : time;
        m_packetAt = m_packetAt ? std::min(*m_packetAt, time) : time;
        Damaged(time, goodEnd);
    }
    // One that the decoder took.
    void PacketTaken() { m_tail.reset(); }

    // Damage at a time, such as one that the decoder reports or conceals.
    void Damaged(int64_t time, int64_t goodEnd)
    {
        m_at = m_from ? std::min(m_at, time) : time;
        if (!m_from)
            m_from = goodEnd;
    }

    // Counts the stretch that a good part after the damage ends. Parts read again after a seek are counted once.
    void Recovered(int64_t goodStart, int64_t goodEnd)
    {
        if (!m_from)
            return;
        if (goodStart < m_at) {
            m_from = std::max(*m_from, goodEnd);
            return;
        }
        m_lost += std::max<int64_t>(goodStart - std::max(*m_from, m_countedTo), 0);
        m_countedTo = std::max(m_countedTo, goodStart);
        // A good picture between one that was concealed and the damaged packets that come after both: the decoder
        // held it back from before those packets, so the stretch goes on from it.
        if (m_packetAt && goodStart < *m_packetAt) {
            m_from = goodEnd;
            m_at = *m_packetAt;
            return;
        }
        m_from.reset();
        m_packetAt.reset();
    }

    // At the end of the stream. True when what was lost from some point on is more than `negligible`; it is then not
    // counted as lost, since the stream is cut short.
    bool EndsCutShort(int64_t streamEnd, int64_t negligible)
    {
        const std::optional<int64_t> from = m_tail ? m_tail : m_from;
        m_tail.reset();
        if (!from || streamEnd - *from <= negligible) {
            m_at = std::min(m_at, streamEnd);
            Recovered(streamEnd, streamEnd);
            return false;
        }
        m_from.reset();
        m_packetAt.reset();
        return true;
    }

    // After a seek, nothing is open.
    void Forget()
    {
        m_from.reset();
        m_tail.reset();
        m_packetAt.reset();
    }

    int64_t GetLost() const { return m_lost; }

private:
    std::optional<int64_t> m_from;
    int64_t m_at = 0;                  // the earliest damage of the open stretch
    std::optional<int64_t> m_tail;     // since the last packet that the decoder took
    std::optional<int64_t> m_packetAt; // the earliest damaged packet of the open stretch
    int64_t m_countedTo = 0;
    int64_t m_lost = 0;
};

} // namespace tolvane
