#include "burn/jobs/image_file_writer.h"

#include "base/file.h"
#include "base/memory_shortage.h"
#include "burn/fs/el_torito.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace tolvane {
namespace {

constexpr size_t kChunkSize = 1 << 20;
// Enough to keep the output busy while small files are being opened.
constexpr int kHelperThreads = 1;
// Of those that the kernel copies, before the task has its say again.
constexpr int kChunksPerTurn = 64;

bool IsAllZeros(ByteSpan bytes)
{
    return bytes.front() == 0 && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0;
}

// Each thread that takes part claims the next chunk, reads it and writes it at its place. The first error stops all.
class ChunkCopier {
public:
    ChunkCopier(SectorSource& source, uint32_t firstSector, uint64_t size, const FileWriter& file)
        : m_source(source), m_firstSector(firstSector), m_size(size), m_file(file)
    {}

    BurnErrorCode Run(LTaskContext& task)
    {
        // A helper only speeds the copy up: one that cannot be had, or cannot have its buffer, leaves the copy to
        // this thread.
        std::vector<std::jthread> helpers;
        try {
            for (int i = 0; i < kHelperThreads && m_source.AllowsConcurrentReads(); ++i) {
                helpers.emplace_back([this] {
                    std::optional<LByteBuffer> buffer;
                    try {
                        buffer.emplace(kChunkSize);
                    } catch (const std::bad_alloc&) {
                        return;
                    }
                    // The chunk that it had claimed is left unwritten, so the copy fails for it.
                    if (!m_shortage.Catch([&] {
                            while (CopyNextChunk(*buffer)) {
                            }
                        }))
                        Fail(BurnError::OutOfResources);
                });
            }
        } catch (const std::system_error&) {
        }

        LByteBuffer buffer(kChunkSize);
        do {
            // A failure stops the claims by moving them to the end, which is not how far the copy came.
            if (m_failed)
                break;
            task.SetProgress(double(std::min(m_next.load(), m_size)) / double(m_size));
            if (task.IsCancelled())
                Fail(BurnError::Cancelled);
        } while (CopyNextChunk(buffer));
        helpers.clear();
        m_shortage.PassOn();
        return m_error;
    }

private:
    bool CopyNextChunk(MutableByteSpan buffer)
    {
        uint64_t offset = m_next.fetch_add(kChunkSize);
        if (offset >= m_size)
            return false;
        offset = CopyInKernel(offset);
        if (offset >= m_size)
            return true;

        const ByteSpan chunk = buffer.first(ChunkSize(offset));
        const MutableByteSpan sectors = buffer.first(SectorsFor(chunk.size()) * kSectorSize);
        if (BurnErrorCode error = ReadSectors(FirstSector(offset), sectors); error.Failed())
            Fail(std::move(error));
        else if (!IsAllZeros(chunk) && !WriteAllAt(m_file.GetDescriptor(), offset, chunk)) // zeros become a hole
            Fail(MakeImageWriteError(m_file.Path(), errno));
        return true;
    }

    // A chunk that a thread has claimed is its own to copy: one that it cannot read, even for want of memory, fails
    // the copy rather than leave a hole in the image.
    BurnErrorCode ReadSectors(uint32_t first, MutableByteSpan sectors)
    {
        try {
            return m_source.Read(first, sectors);
        } catch (const std::bad_alloc&) {
            return MakeImageWriteError(m_file.Path(), ENOMEM);
        }
    }

    // Copies the chunk, and those that follow while they can be copied so. Copies into one file would only take turns
    // at its lock in the kernel, spinning meanwhile, and handing the turn over for each chunk costs more than it
    // gains. Returns the chunk that has been taken but not copied, or the end when there is none.
    uint64_t CopyInKernel(uint64_t offset)
    {
        const std::scoped_lock lock(m_copyMutex);
        for (int count = 1;; ++count) {
            std::optional<BurnErrorCode> copied =
                m_source.CopyToFile(FirstSector(offset), ChunkSize(offset), m_file, offset);
            if (!copied)
                return offset;
            if (copied->Failed())
                Fail(*std::move(copied));
            if (count == kChunksPerTurn) // the task reports progress and is asked about a cancel in between
                return m_size;
            if (offset = m_next.fetch_add(kChunkSize); offset >= m_size)
                return m_size;
        }
    }

    uint32_t FirstSector(uint64_t offset) const { return m_firstSector + uint32_t(offset / kSectorSize); }
    uint64_t ChunkSize(uint64_t offset) const { return std::min<uint64_t>(kChunkSize, m_size - offset); }

    void Fail(BurnErrorCode error)
    {
        m_failed = true;
        m_next = m_size;
        const std::scoped_lock lock(m_errorMutex);
        if (!m_error.Failed())
            m_error = std::move(error);
    }

    SectorSource& m_source;
    const uint32_t m_firstSector;
    const uint64_t m_size;
    const FileWriter& m_file;
    std::atomic<uint64_t> m_next = 0;
    std::atomic<bool> m_failed = false;
    std::mutex m_copyMutex;
    std::mutex m_errorMutex;
    BurnErrorCode m_error;
    MemoryShortage m_shortage; // of a helper, passed on to the thread that runs the copy
};

BurnErrorCode SaveBytes(LTaskContext& task, SectorSource& source, uint32_t firstSector, uint64_t size,
                        const std::string& path)
{
    FileWriter file(path, FileWriter::Mode::Replace);
    if (!file.Ok())
        return MakeImageWriteError(path, file.Error());
    if (BurnErrorCode error = ChunkCopier(source, firstSector, size, file).Run(task); error.Failed())
        return error;
    if (!file.Truncate(size) || !file.Close())
        return MakeImageWriteError(path, file.Error());
    task.SetProgress(1);
    return {};
}

} // namespace

BurnErrorCode WriteImageFile(LTaskContext& task, SectorSource& source, const std::string& path)
{
    return SaveBytes(task, source, 0, uint64_t{source.SectorCount()} * kSectorSize, path);
}

BurnErrorCode WriteBootImageFile(LTaskContext& task, SectorSource& disc, const std::string& path)
{
    const std::optional<BootImageLocation> image = FindBootImage(disc);
    return image ? SaveBytes(task, disc, image->firstSector, image->size, path) : BurnError::NotBootable;
}

} // namespace tolvane
