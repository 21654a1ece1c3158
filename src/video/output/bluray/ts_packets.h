// The 188-byte packets of a transport stream, and its three tables (ISO/IEC 13818-1, 2.4.3 and 2.4.4).
#pragma once

#include "base/bytes.h"

namespace tolvane::ts {

inline constexpr size_t kPacketBytes = 188;
inline constexpr size_t kSourcePacketBytes = 192; // on Blu-ray, with the time of arrival in front

enum Pid : uint16_t {
    kPatPid = 0x0000,
    kSitPid = 0x001F,
    kPmtPid = 0x0100,
    kPcrPid = 0x1001,
    kVideoPid = 0x1011,
    kAudioPid = 0x1100,
    kGraphicsPid = 0x1400,
    kNullPid = 0x1FFF,
};

enum StreamType : uint8_t {
    kMpeg2Video = 0x02,
    kH264Video = 0x1B,
    kLpcmAudio = 0x80,
    kAc3Audio = 0x81,
    kInteractiveGraphics = 0x91,
};

inline constexpr uint8_t kStereo96kHz = 0x34;

// Takes as many of the bytes as fit, and returns their number. Room that is left goes to the adaptation field.
size_t WritePayloadPacket(ByteWriter& out, Pid pid, int counter, bool startsUnit, ByteSpan bytes);

// The clock runs at 27 MHz.
void WritePcrPacket(ByteWriter& out, int64_t clock);
void WriteNullPacket(ByteWriter& out);

// Each is the whole payload of one packet.
LByteBuffer BuildPat();
LByteBuffer BuildPmt(bool bdav); // H.264 with LPCM, or else MPEG-2 with AC-3
LByteBuffer BuildSit();

} // namespace tolvane::ts
