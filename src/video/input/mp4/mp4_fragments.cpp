#include "video/input/mp4/mp4_fragments.h"

#include "codec/mp4_box.h"

#include <bit>

namespace tolvane::mp4 {
namespace {

// The flags of "tfhd".
constexpr uint32_t kHasBaseOffset = 0x01;
constexpr uint32_t kHasDescriptionIndex = 0x02;
constexpr uint32_t kHasDefaultDuration = 0x08;
constexpr uint32_t kHasDefaultSize = 0x10;
constexpr uint32_t kHasDefaultFlags = 0x20;

// The flags of "trun".
constexpr uint32_t kHasDataOffset = 0x001;
constexpr uint32_t kHasFirstSampleFlags = 0x004;
constexpr uint32_t kHasDurations = 0x100;
constexpr uint32_t kHasSizes = 0x200;
constexpr uint32_t kHasSampleFlags = 0x400;
constexpr uint32_t kHasCompositionOffsets = 0x800;

constexpr uint32_t kNotSyncSample = 0x10000;

constexpr uint32_t kPerSampleFields = kHasDurations | kHasSizes | kHasSampleFlags | kHasCompositionOffsets;

// Each sample costs tens of bytes of tables, so a file holds no more than these. A run can claim any number of
// samples without spending a byte of the file on them: samples that take no bytes, neither in the run nor as data,
// are only taken up to the second number in a file.
constexpr size_t kMostSamples = 1 << 23;
constexpr uint64_t kMostEmptySamples = 1 << 16;

uint32_t ReadIf(bool present, ByteReader& in, uint32_t fallback = 0)
{
    return present ? in.U32Be() : fallback;
}

} // namespace

bool FragmentScan::AddFragment(ByteSpan moof, uint64_t fileOffset)
{
    ByteReader children(moof);
    while (const std::optional<Box> box = NextBox(children))
        if (box->type == FourCc("traf") && !AddTrackFragment(box->payload, fileOffset))
            return false;
    return true;
}

bool FragmentScan::AddTrackFragment(ByteSpan traf, uint64_t fileOffset)
{
    const std::optional<Box> tfhd = FindBox(traf, FourCc("tfhd"));
    if (!tfhd)
        return false;
    ByteReader header(tfhd->payload);
    const uint32_t flags = VersionAndFlags(header).flags;
    if (header.U32Be() != m_trackId)
        return header.Ok();
    const uint64_t baseOffset = flags & kHasBaseOffset ? header.U64Be() : fileOffset;
    ReadIf(flags & kHasDescriptionIndex, header);
    const SampleDefaults defaults{ReadIf(flags & kHasDefaultDuration, header), ReadIf(flags & kHasDefaultSize, header),
                                  ReadIf(flags & kHasDefaultFlags, header)};
    if (!header.Ok())
        return false;

    ByteReader children(traf);
    while (const std::optional<Box> box = NextBox(children)) {
        ByteReader in(box->payload);
        if (box->type == FourCc("tfdt"))
            m_endTime = in.BigEndian(VersionAndFlags(in).TimeSize());
        else if (box->type == FourCc("trun") && !AddRun(in, defaults, baseOffset))
            return false;
    }
    return true;
}

bool FragmentScan::AddRun(ByteReader in, const SampleDefaults& defaults, uint64_t fileOffset)
{
    const uint32_t flags = VersionAndFlags(in).flags;
    const uint32_t count = in.U32Be();
    const auto dataOffset = int32_t(ReadIf(flags & kHasDataOffset, in));
    const uint32_t firstFlags = ReadIf(flags & kHasFirstSampleFlags, in, defaults.flags);
    const size_t entryBytes = 4 * size_t(std::popcount(flags & kPerSampleFields));
    if (!in.Ok() || !AdmitSamples(count, entryBytes, in.Remaining(), defaults.size))
        return false;

    m_tables.chunkOffsets.push_back(fileOffset + dataOffset);
    m_tables.chunkRuns.push_back({uint32_t(m_tables.chunkOffsets.size()), count, 1});
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t duration = ReadIf(flags & kHasDurations, in, defaults.duration);
        const uint32_t size = ReadIf(flags & kHasSizes, in, defaults.size);
        const uint32_t sampleFlags = ReadIf(flags & kHasSampleFlags, in, i == 0 ? firstFlags : defaults.flags);
        ReadIf(flags & kHasCompositionOffsets, in);
        if (!in.Ok())
            break;
        AddTime(duration);
        m_tables.sizes.push_back(size);
        if (!(sampleFlags & kNotSyncSample))
            m_tables.syncSamples.push_back(uint32_t(m_tables.sizes.size()));
        m_endTime += duration;
    }
    return in.Ok();
}

// Before anything is stored: a run whose samples the file cannot hold is refused whole.
bool FragmentScan::AdmitSamples(uint32_t count, size_t entryBytes, size_t entriesLeft, uint32_t defaultSize)
{
    if (m_tables.sizes.size() + count > kMostSamples)
        return false;
    if (entryBytes != 0)
        return uint64_t(count) * entryBytes <= entriesLeft;
    const uint64_t bytes = uint64_t(count) * defaultSize;
    if (bytes > m_fileSize - std::min(m_dataBytes, m_fileSize))
        return false;
    m_dataBytes += bytes;
    if (defaultSize == 0 && (m_emptySamples += count) > kMostEmptySamples)
        return false;
    return true;
}

// Samples of one duration share a run, as they do in a sample table.
void FragmentScan::AddTime(uint32_t duration)
{
    if (!m_tables.times.empty() && m_tables.times.back().delta == duration && m_tables.times.back().count < UINT32_MAX)
        ++m_tables.times.back().count;
    else
        m_tables.times.push_back({1, duration});
}

void FragmentScan::ApplyTo(LMp4Track& track)
{
    if (m_tables.sizes.empty())
        return;
    m_tables.sampleCount = uint32_t(m_tables.sizes.size());
    track.tables = std::move(m_tables);
    track.mediaDuration = m_endTime;
}

} // namespace tolvane::mp4
