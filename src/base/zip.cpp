/*
 * Unpacks zip archives through libzip, and adds files to existing ones. Extraction goes over the
 * archive twice: the first pass reads the entries' headers into a list and refuses the archive
 * over a bad name, a total above the limit or too little disk space; only then does the second
 * pass write, one entry at a time. The size noted in the first pass also bounds what the second
 * may inflate. Adding only queues changes, which reach the disk when the archive is closed.
 */
#include "base/zip.h"

#include "base/c_handle.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/text.h"

#include <span>
#include <sys/stat.h>

#include <zip.h>

namespace tolvane {
namespace {

constexpr size_t kBlockBytes = 256 * 1024;

struct Entry {
    uint64_t index = 0;
    std::string name;
    // As the header claims it; Extract holds the inflated bytes to it.
    uint64_t size = 0;
    mode_t mode = 0; // 0 from systems that have none
};

// Gives an empty Entry when libzip cannot read the header, and StaysInsideFolder then refuses it
// for its empty name. Backslashes become slashes here so that "a\..\b" falls into its parts when
// ".." is looked for.
Entry ReadEntry(zip_t* archive, uint64_t index)
{
    zip_stat_t status = {};
    uint8_t system = 0;
    uint32_t attributes = 0;
    if (zip_stat_index(archive, index, 0, &status) != 0 ||
        zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return {};
    // Unix keeps the file mode in the upper 16 bits: 0x81ED0000 gives 0x81ED, or 0100755, a
    // regular file with rwxr-xr-x.
    return {index, ReplaceAll(status.name, "\\", "/"), status.size, system == ZIP_OPSYS_UNIX ? attributes >> 16 : 0};
}

bool StaysInsideFolder(const Entry& entry)
{
    // A mode without type bits passes, since entries from other systems have 0; a symbolic link or
    // a device does not. Only a whole part equal to ".." counts, so "a..b" is allowed.
    const bool isPlain = (entry.mode & S_IFMT) == 0 || S_ISREG(entry.mode) || S_ISDIR(entry.mode);
    return isPlain && !entry.name.empty() && !entry.name.starts_with('/') &&
           std::ranges::count(Split(entry.name, '/'), "..") == 0;
}

// Whoever may read the file may run it.
void MakeExecutable(int descriptor)
{
    // Read bits moved right by two are the execute bits: 0640 gives 0440 >> 2 = 0110, and so 0750.
    if (struct stat status = {}; fstat(descriptor, &status) == 0)
        fchmod(descriptor, status.st_mode | (status.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2);
}

enum class Outcome { Done, Cancelled, Failed, TooLarge };

// The sizes in the headers add up to no more than the archive may take, so holding each entry to its own keeps the
// whole within that too. The reader does not check them: a deflated stream goes on for as long as it will.
Outcome Extract(LTaskContext& task, zip_t* archive, const Entry& entry, const std::string& folder)
{
    const std::string path = PathCombine(folder, entry.name);
    if (!CreateFolderRecursive(GetFolderPath(path)))
        return Outcome::Failed;
    // A folder's entry has no contents to write.
    if (entry.name.ends_with('/'))
        return Outcome::Done;

    const CHandle<zip_file_t, zip_fclose> in(zip_fopen_index(archive, entry.index, 0));
    // Asked again for each entry, as those before it have taken room since the check of the whole
    // archive. Where the free space is unknown, the writing itself has to fail.
    if (!in || entry.size > GetFreeSpace(folder).value_or(UINT64_MAX))
        return Outcome::Failed;

    FileWriter out(path, FileWriter::Mode::Replace);
    LByteBuffer block(kBlockBytes);
    // Zero ends the loop; -1 for a read error enters it, and must be caught before the cast to
    // size_t.
    while (const int64_t count = zip_fread(in.get(), block.data(), block.size())) {
        if (count < 0 || !out.Write(ByteSpan(block).first(size_t(count))))
            return Outcome::Failed;
        // Looked at after the write, so at most one block too many reaches the disk. An entry of
        // exactly its stated size passes.
        if (out.Tell() > entry.size)
            return Outcome::TooLarge;
        if (task.IsCancelled())
            return Outcome::Cancelled;
    }
    // Needs the descriptor, so it comes before Close.
    if (entry.mode & S_IXUSR)
        MakeExecutable(out.GetDescriptor());
    return out.Close() ? Outcome::Done : Outcome::Failed;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    // Compares without overflowing itself. Plain addition of 5 to UINT64_MAX - 1 would wrap to 3,
    // and pass the limits that the sums are checked against.
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

// What the archive adds to the folder, less what the files it replaces hold now.
uint64_t NeededBytes(std::span<const Entry> entries, const std::string& folder)
{
    uint64_t needed = 0;
    for (const Entry& entry : entries) {
        const uint64_t replaced = GetFileSize(PathCombine(folder, entry.name)).value_or(0);
        // A 10 MB entry over a 4 MB file adds 6 MB; over a 12 MB file it adds 0, and the 2 MB
        // gained are not credited to other entries.
        const uint64_t added = entry.size > replaced ? entry.size - replaced : 0;
        needed = SaturatingAdd(needed, added);
    }
    return needed;
}

uint64_t TotalBytes(std::span<const Entry> entries)
{
    uint64_t total = 0;
    for (const Entry& entry : entries)
        total = SaturatingAdd(total, entry.size);
    return total;
}

TaskResult ReportFailure(LTaskContext& task, std::string_view name)
{
    return task.ErrorF("File could not be extracted from Zip file: \"%s\"", EscapeName(name));
}

} // namespace

TaskResult ExtractZipTask(LTaskContext& task, const std::string& archivePath, const std::string& folder,
                          uint64_t maxBytes)
{
    const CHandle<zip_t, zip_discard> archive(zip_open(archivePath.c_str(), ZIP_RDONLY, nullptr));
    if (!archive)
        return ReportFailure(task, archivePath);

    std::vector<Entry> entries;
    for (int64_t index = 0; index < zip_get_num_entries(archive.get(), 0); ++index) {
        entries.push_back(ReadEntry(archive.get(), uint64_t(index)));
        if (!StaysInsideFolder(entries.back()))
            return ReportFailure(task, entries.back().name);
    }
    // An archive that could only fill the disk is refused whole, rather than left half unpacked.
    if (TotalBytes(entries) > maxBytes)
        return task.ErrorF("\"%s\" unpacks to more than the %s that it may take", EscapeName(GetFileName(archivePath)),
                           DescribeByteCount(maxBytes));
    if (NeededBytes(entries, folder) > GetFreeSpace(folder).value_or(UINT64_MAX))
        return task.ErrorF("There is not enough free space to extract \"%s\"", EscapeName(GetFileName(archivePath)));

    for (const Entry& entry : entries) {
        task.SetStatusText(entry.name, 1);
        switch (Extract(task, archive.get(), entry, folder)) {
        case Outcome::Done:
            break;
        case Outcome::Cancelled:
            return TaskResult::Cancelled;
        case Outcome::Failed:
            return ReportFailure(task, entry.name);
        case Outcome::TooLarge:
            return task.ErrorF("\"%s\" in \"%s\" holds more than its header says", EscapeName(entry.name),
                               EscapeName(GetFileName(archivePath)));
        }
        // Counts entries, not bytes: with four of them, the first one done gives 0.25 and the last
        // 1.0.
        task.SetProgress(double(entry.index + 1) / double(entries.size()));
    }
    return TaskResult::Done;
}

bool AddFilesToZip(const std::string& archivePath, std::span<const std::string> files)
{
    CHandle<zip_t, zip_discard> archive(zip_open(archivePath.c_str(), 0, nullptr));
    if (!archive)
        return false;
    for (const std::string& file : files) {
        // Only names the file, from its start to its end. Its bytes are read when the archive is
        // closed, so it must stay in place until then.
        zip_source_t* source = zip_source_file(archive.get(), file.c_str(), 0, 0);
        const zip_int64_t index =
            source ? zip_file_add(archive.get(), GetFileName(file).c_str(), source, ZIP_FL_OVERWRITE) : -1;
        // The archive owns a source only once it is added; until then it is freed here. Returning
        // discards the archive with the changes queued so far.
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
    }

    // Closing writes the archive, and frees it only when that succeeds.
    if (zip_close(archive.get()) != 0)
        return false;
    // Already freed by zip_close, so the handle must not discard it again.
    std::ignore = archive.release();
    return true;
}

} // namespace tolvane
