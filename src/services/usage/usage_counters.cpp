/*
 * Keeps a list of id and count pairs in memory, loads and saves it as a small binary file, and
 * picks one pair at random for a web link. The file holds a 32-bit number of records and then 8
 * bytes for each. Loading replaces the whole list, and saving writes the whole list back.
 */
#include "services/usage/usage_counters.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/path.h"
#include "base/system_info.h"

namespace tolvane {
namespace {

constexpr uint32_t kMaxRecords = 256;
constexpr int kLockTimeoutMs = 1000;

struct UsageCounterRecord {
    uint32_t id = 0; // 0 ends the records that are in use
    int32_t count = 0;
};

std::vector<UsageCounterRecord> usageCounters;

std::string CountersPath()
{
    return PathCombine(GetCachesFolder(), "TolvaneCounts", ".txt");
}

} // namespace

void LoadUsageCounters()
{
    usageCounters.clear();
    LBufferedFileReader file(CountersPath());
    // Without the lock the list stays empty, as it was cleared above.
    if (!LockFileWithRetry(file.GetDescriptor(), LockKind::Shared, kLockTimeoutMs))
        return;

    const LByteBuffer bytes = file.ReadBytes(sizeof(uint32_t) + kMaxRecords * sizeof(UsageCounterRecord));
    ByteReader in(bytes);
    // The number comes from the file, so it is capped: a damaged value cannot ask for more than
    // 256 records.
    usageCounters.resize(std::min(in.U32Le(), kMaxRecords));
    // Values in braces are evaluated from left to right, so the id is read before the count.
    for (UsageCounterRecord& record : usageCounters)
        record = {in.U32Le(), in.I32Le()};
}

void SaveUsageCounters()
{
    ByteWriter out;
    out.U32Le(usageCounters.size());
    for (const UsageCounterRecord& record : usageCounters) {
        out.U32Le(record.id);
        out.U32Le(uint32_t(record.count));
    }
    // While the file is locked, this save is dropped and the counts stay in memory only.
    if (!IsFileLocked(CountersPath()))
        std::ignore = WriteWholeFile(CountersPath(), out.Data());
}

void DeleteUsageCountersFile()
{
    DeleteFile(CountersPath());
}

std::string MakeUsageParameter()
{
    // The index of the first record with id 0, or the size of the list if there is none.
    const auto used = std::ranges::find(usageCounters, 0U, &UsageCounterRecord::id) - usageCounters.begin();
    if (used == 0)
        return {};
    const UsageCounterRecord& record = usageCounters[size_t(RandomInt() % used)];
    // The id keeps its low 16 bits and the count is limited to 255: id 0x12345 with count 300
    // gives "&usage=2345FF".
    return FormatString("&usage=%04X%02X", uint16_t(record.id), std::clamp(record.count, 0, 255));
}

} // namespace tolvane
