/*
 * Puts the files of a video DVD where the IFO files say that they are, so that the addresses
 * inside them hold on the disc. The names are first brought to upper case, because the files are
 * later looked up by their exact names. Placing then goes through the video manager and the title
 * sets by number, and moves a shared allocator along. A file gets its sector in its tree entry;
 * what has no place in this scheme is left for the caller to place.
 */
#include "burn/fs/dvd_video_layout.h"

#include "base/file.h"
#include "base/text.h"

#include <algorithm>
#include <map>

namespace tolvane {
namespace {

constexpr std::string_view kVideoFolder = "VIDEO_TS";
constexpr std::string_view kAudioFolder = "AUDIO_TS";
constexpr int kMostTitleSets = 99;
constexpr int kMostTitleFiles = 9;
// About 8.5 GB. It bounds how far an address in a damaged IFO file can push the files apart.
constexpr uint64_t kDualLayerSectors = 4'173'824;

// Fields of the first sector of an IFO file. Sector numbers count from that sector.
constexpr std::string_view kIfoSignature = "DVDVIDEO-";
constexpr size_t kLastSectorOfSetOffset = 0x0C;
constexpr size_t kLastSectorOfIfoOffset = 0x1C;
constexpr size_t kMenuSectorOffset = 0xC0;
constexpr size_t kTitleSectorOffset = 0xC4;

// An address of 0 says nothing, and all are 0 for a file that is not an IFO.
struct IfoAddresses {
    uint32_t menu = 0;
    uint32_t titles = 0; // in the video manager: the table of titles
    uint32_t backup = 0;
};

// Empty for a file that is not there, which then fails the signature test in ReadIfoAddresses().
LByteBuffer ReadIfoSector(const ImageEntry* ifo, uint32_t sector)
{
    return ifo ? LBufferedFileReader(ifo->source.Path()).ReadBytesAt(uint64_t{sector} * kSectorSize, kSectorSize)
               : LByteBuffer();
}

IfoAddresses ReadIfoAddresses(const ImageEntry* ifo)
{
    const LByteBuffer header = ReadIfoSector(ifo, 0);
    if (!AsText(header).starts_with(kIfoSignature))
        return {};
    const auto field = [&](size_t offset) {
        ByteReader in(header);
        in.Seek(offset);
        return in.U32Be();
    };
    // The backup is as long as the IFO and ends the set.
    const uint32_t lastOfSet = field(kLastSectorOfSetOffset);
    // A set that ends at sector 999 with an IFO that ends at 9 has a backup of ten sectors, 990 to
    // 999, and 999 - 9 gives its start. The minimum keeps a damaged IFO from taking the difference
    // below zero; the backup's address is then 0.
    const uint32_t lastOfIfo = std::min(field(kLastSectorOfIfoOffset), lastOfSet);
    return {field(kMenuSectorOffset), field(kTitleSectorOffset), lastOfSet - lastOfIfo};
}

// The first sector of each title set by its number, from the table of titles (TT_SRPT), which fits into one sector.
std::map<int, uint32_t> ReadTitleSetSectors(const ImageEntry* manager, uint32_t tableSector)
{
    std::map<int, uint32_t> sectors;
    if (tableSector == 0)
        return sectors;
    const LByteBuffer table = ReadIfoSector(manager, tableSector);
    ByteReader in(table);
    const int titleCount = in.U16Be();
    // The rest of the table's header of 8 bytes. Each title takes 12 bytes after it, so even 99
    // titles need just 1196.
    in.Skip(6);
    for (int i = 0; i < titleCount && in.Ok(); ++i) {
        in.Skip(6); // playback type, angles, chapters and parental mask
        const int titleSet = in.U8();
        in.Skip(1); // the title's number within the set
        // Titles of one set repeat its address; emplace keeps the first.
        sectors.emplace(titleSet, in.U32Be());
    }
    return sectors;
}

// The children of a folder lie side by side in the tree. The span holds as long as the tree does
// not grow or shrink.
std::span<ImageEntry> Children(ImageTree& tree, const ImageEntry& folder)
{
    return std::span(tree).subspan(folder.firstChild, folder.childCount);
}

ImageEntry* Find(std::span<ImageEntry> siblings, std::string_view name, bool isDirectory)
{
    const auto found = std::ranges::find_if(
        siblings, [&](const ImageEntry& entry) { return entry.name == name && entry.isDirectory == isDirectory; });
    return found != siblings.end() ? &*found : nullptr;
}

// Leaves the name alone when a sibling has the upper-case one already, as two files would then
// share it. A name in upper case finds itself and stays too.
void MakeUpperCase(ImageEntry& entry, std::span<const ImageEntry> siblings)
{
    std::string name = StrToUpper(entry.name);
    if (std::ranges::find(siblings, name, &ImageEntry::name) == siblings.end())
        entry.name = std::move(name);
}

// Keeps its first error. Addresses count from the first sector of VIDEO_TS.IFO.
class Placer {
public:
    // The origin is the next free sector at this moment, so PlaceAll() must place VIDEO_TS.IFO
    // before all else for it to get address 0.
    Placer(std::span<ImageEntry> files, SectorAllocator& sectors)
        : m_files(files), m_sectors(sectors), m_origin(sectors.Next())
    {}

    BurnErrorCode PlaceAll()
    {
        ImageEntry* manager = File("VIDEO_TS.IFO");
        const IfoAddresses addresses = ReadIfoAddresses(manager);
        Place(manager);
        PlaceAt(File("VIDEO_TS.VOB"), 0, addresses.menu);
        PlaceBackup(File("VIDEO_TS.BUP"), 0, addresses.backup);

        std::map<int, uint32_t> titleSetSectors = ReadTitleSetSectors(manager, addresses.titles);
        // A set that the table does not list gets the address 0 from the map, and so follows the
        // files before it.
        for (int number = 1; number <= kMostTitleSets; ++number)
            PlaceTitleSet(number, titleSetSectors[number]);
        return m_error;
    }

private:
    ImageEntry* File(std::string_view name) { return Find(m_files, name, false); }
    uint64_t NextAddress() const { return m_sectors.Next() - m_origin; }

    void PlaceTitleSet(int number, uint32_t address)
    {
        const auto file = [&](int part, std::string_view extension) {
            return File(FormatString("VTS_%02d_%d.%s", number, part, extension));
        };
        ImageEntry* ifo = file(0, "IFO");
        const IfoAddresses addresses = ReadIfoAddresses(ifo);
        // The table of titles gives the set's address from the origin, but the set's own IFO
        // counts from its own first sector. A set at 5000 whose menu is at 20 has the menu at
        // address 5020.
        const uint64_t start = address != 0 ? address : NextAddress();
        PlaceAt(ifo, 0, address);
        PlaceAt(file(0, "VOB"), start, addresses.menu);
        PlaceAt(file(1, "VOB"), start, addresses.titles);
        // The IFO gives just the start of the titles, so the further parts must follow the first
        // without a gap.
        for (int part = 2; part <= kMostTitleFiles; ++part)
            Place(file(part, "VOB"));
        PlaceBackup(file(0, "BUP"), start, addresses.backup);
    }

    void Place(ImageEntry* file)
    {
        if (file)
            file->firstSector = m_sectors.Take(SectorsFor(file->source.Size()));
    }

    // With 120 as the next free address, a file that belongs at 150 leaves a gap of 30 sectors,
    // while one that belongs at 100 would overlap what is placed and is an error. The next free
    // address itself is accepted even beyond the size of a dual-layer disc. After an error the
    // file is still placed, and PlaceAll() reports the error at the end.
    void PlaceAt(ImageEntry* file, uint64_t base, uint32_t offset)
    {
        if (file && file->source.Size() > 0 && offset != 0) {
            const uint64_t address = base + offset;
            if (address >= NextAddress() && address <= std::max(NextAddress(), kDualLayerSectors))
                m_sectors.SkipTo(m_origin + address);
            else if (!m_error.Failed())
                m_error = MakeFileError(BurnError::VideoFolderInvalid, file->source.Path(),
                                        "Cannot be placed where the IFO files say");
        }
        Place(file);
    }

    // A disc plays without its backups, so an impossible address is no reason to refuse it.
    void PlaceBackup(ImageEntry* file, uint64_t base, uint32_t offset)
    {
        // An address behind the next free one is not sorted out here, so this needs SkipTo() not
        // to move back. That case is common: without a readable IFO the offset is 0.
        if (file && base + offset <= kDualLayerSectors)
            m_sectors.SkipTo(m_origin + base + offset);
        Place(file);
    }

    std::span<ImageEntry> m_files;
    SectorAllocator& m_sectors;
    const uint64_t m_origin;
    BurnErrorCode m_error;
};

} // namespace

// Expects the root as the first entry of the tree. Files in the two folders that match neither
// pattern keep their names.
void NormalizeDvdVideoNames(ImageTree& tree)
{
    const std::span<ImageEntry> topLevel = Children(tree, tree.front());
    for (ImageEntry& folder : topLevel) {
        if (!folder.isDirectory ||
            !(EqualsNoCase(folder.name, kVideoFolder) || EqualsNoCase(folder.name, kAudioFolder)))
            continue;
        MakeUpperCase(folder, topLevel);
        for (ImageEntry& file : Children(tree, folder)) {
            if (MatchesWildcard(file.name, "VIDEO_TS.???") || MatchesWildcard(file.name, "VTS_??_?.???"))
                MakeUpperCase(file, Children(tree, folder));
        }
    }
}

// A tree without VIDEO_TS is no error here: nothing is placed, and the caller places its files
// like any others.
BurnErrorCode PlaceDvdVideoFiles(ImageTree& tree, SectorAllocator& sectors)
{
    const ImageEntry* folder = Find(Children(tree, tree.front()), kVideoFolder, true);
    return folder ? Placer(Children(tree, *folder), sectors).PlaceAll() : BurnErrorCode();
}

} // namespace tolvane
