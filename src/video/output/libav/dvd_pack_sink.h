// A DVD program stream by libavformat, for the codecs that LVobMuxer does not take. The packs go into segment files
// that stay below 1 GiB, and are listed in the VOBU table on their way.
#pragma once

#include "video/output/dvd/vob_packs.h"
#include "video/output/dvd/vobu_table.h"
#include "video/output/libav/libav_muxer.h"

namespace tolvane {

inline constexpr int64_t kVobSegmentBytes = (int64_t{1} << 30) - vob::kPackBytes;

class DvdPackSink final : public LLibavMuxer {
public:
    // The file is the first segment; the settings' mask names the others, beside it. The table may be null.
    DvdPackSink(LMovieOutputFile& file, const LVideoOutputSettings& settings, VobuTable* table);

    bool WritePacket(const LMediaPacket& packet, int stream) override;
    bool Finish() override;

private:
    void SetHeaderOptions(FFmpegOptions& options) override;
    bool WriteBytes(ByteSpan bytes) override;

    bool WriteSegmented(ByteSpan pack);
    void ScanProgramStreamPack(ByteSpan pack);
    VobuEntry* CurrentVobu() { return m_table && m_hasNavPack ? &m_table->back() : nullptr; }

    VobOutputSettings m_settings;
    VobuTable* m_table;
    bool m_hasNavPack = false;
    LByteBuffer m_partialPack;
    uint32_t m_packCount = 0;
    int m_segment = 1;
    int64_t m_lastPictureTime = 0; // in ticks, from the first picture
};

} // namespace tolvane
