/*
 * Makes a disc image out of a tree of files in two phases. First the descriptors, the file system
 * structures, the files and the padding take sector numbers from one shared allocator, in that
 * order. Then the builders write their structures into a sector map, and the sources of the files
 * join them there. The phases cannot be mixed, since a directory record holds the sector of a file
 * that is placed after it. The first step that fails ends the work before the builders write.
 */
#include "burn/fs/disc_image.h"

#include "base/memory_shortage.h"
#include "base/text.h"
#include "burn/fs/dvd_video_layout.h"
#include "burn/fs/el_torito.h"
#include "burn/fs/iso9660.h"
#include "burn/fs/iso9660_builder.h"
#include "burn/fs/udf_builder.h"

namespace tolvane {
namespace {

// Systems read ahead, and fail when they run past the end of a CD's track: two seconds of zeros keep the last file
// clear of it.
constexpr uint32_t kTrailingSectors = 150;

constexpr std::string_view kNoMemoryForFileSystem =
    "there is not enough memory to lay out the file system of so many files and folders";

bool IsBootable(const DiscImageOptions& options)
{
    return options.bootImagePath && options.type != CompilationType::VideoDvd;
}

DiscFileSystems ChooseFileSystems(const DiscImageOptions& options)
{
    DiscFileSystems systems = GetCompilationFileSystems(options.type);
    if (IsBootable(options)) // El Torito is an extension of ISO 9660
        systems.iso9660 = systems.joliet = true;
    return systems;
}

// Gives every structure and every file its sectors, and only then writes the structures, which point at each other.
class ImageLayout {
public:
    ImageLayout(ImageTree& tree, const DiscImageOptions& options) : m_tree(tree), m_options(options) {}

    // Can run once for a layout: Write() takes the builders, the map and the file sources with it.
    OpenedSectorSource Build()
    {
        // The names must be final before the builders are given the tree, and PlaceDvdVideoFiles()
        // looks for them in upper case.
        if (m_options.type == CompilationType::VideoDvd)
            NormalizeDvdVideoNames(m_tree);
        AllocateDescriptors();
        for (const auto step :
             {&ImageLayout::AllocateStructures, &ImageLayout::PlaceFiles, &ImageLayout::AllocateEnd}) {
            if (BurnErrorCode error = (this->*step)(); error.Failed())
                return {.error = std::move(error)};
        }
        return {.source = Write()};
    }

private:
    // With a boot image the order is the primary descriptor in sector 16, the boot record in 17,
    // Joliet in 18, the terminator in 19, and then UDF's recognition sectors. El Torito fixes the
    // boot record at sector 17, so nothing may come between it and the primary descriptor.
    void AllocateDescriptors()
    {
        const DiscFileSystems systems = ChooseFileSystems(m_options);
        m_sectors.SkipTo(iso9660::kFirstDescriptorSector);
        if (systems.iso9660) {
            m_hierarchies.emplace_back(m_tree, NameRules::Iso9660, m_sectors.Take(1));
            if (IsBootable(m_options))
                m_boot.emplace(m_sectors.Take(1));
            if (systems.joliet)
                m_hierarchies.emplace_back(m_tree, NameRules::Joliet, m_sectors.Take(1));
            // The terminator refers to no other sector, so it can be written at once.
            m_map.Put(m_sectors.Take(1), iso9660::BeginDescriptor(iso9660::DescriptorType::Terminator).Data());
        }
        if (systems.udf != UdfRevision::None)
            m_udf.emplace(m_tree, systems.udf, m_sectors.Take(udf::kRecognitionSectors), m_options.creationTime);
    }

    // UDF goes first: its anchor belongs in a fixed sector, while the path tables and directories
    // of ISO 9660 may lie anywhere.
    BurnErrorCode AllocateStructures()
    {
        if (m_udf) {
            if (BurnErrorCode error = m_udf->AllocateFront(m_sectors); error.Failed())
                return error;
        }
        for (Iso9660Builder& hierarchy : m_hierarchies) {
            if (BurnErrorCode error = hierarchy.Allocate(m_sectors); error.Failed())
                return error;
        }
        // `m_boot` exists only where IsBootable() has found a path, so the path can be
        // dereferenced here.
        return m_boot ? m_boot->Allocate(m_sectors, *m_options.bootImagePath) : BurnErrorCode();
    }

    BurnErrorCode PlaceFiles()
    {
        m_sectors.Align(udf::kClusterSectors);
        if (m_options.type == CompilationType::VideoDvd) {
            if (BurnErrorCode error = PlaceDvdVideoFiles(m_tree, m_sectors); error.Failed())
                return error;
        }
        for (ImageEntry& entry : m_tree) {
            // A first sector other than 0 marks a file that PlaceDvdVideoFiles() has placed
            // already. No file can rightly begin at 0, as the descriptors come before all files.
            if (entry.isDirectory || entry.firstSector != 0)
                continue;
            if (m_options.type == CompilationType::VideoBluRay && EndsWithNoCase(entry.name, ".m2ts"))
                m_sectors.Align(udf::kClusterSectors);
            entry.firstSector = m_sectors.Take(SectorsFor(entry.source.Size()));
        }
        return {};
    }

    // The padding counts from the end of the files, so what UDF puts at the back falls within it:
    // files that end before sector 10,000 make the skip aim at 10,150, and the alignment rounds up
    // from there. The size is checked here because Write() narrows it to 32 bits.
    BurnErrorCode AllocateEnd()
    {
        const uint64_t endOfData = m_sectors.Next();
        if (m_udf)
            m_udf->AllocateBack(m_sectors);
        m_sectors.SkipTo(endOfData + kTrailingSectors);
        m_sectors.Align(udf::kClusterSectors);
        return m_sectors.Next() > SectorMap::kMaxSectors ? BurnError::ImageTooLarge : BurnError::None;
    }

    std::unique_ptr<SectorSource> Write()
    {
        const auto sectorCount = uint32_t(m_sectors.Next());
        // Each builder goes as soon as it has written, which leaves its memory to the next.
        for (; !m_hierarchies.empty(); m_hierarchies.pop_back())
            m_hierarchies.back().Write(m_map, sectorCount, m_options.creationTime);
        if (m_boot)
            m_boot->Write(m_map);
        if (m_udf)
            m_udf->Write(m_map, sectorCount);
        m_udf.reset();
        // The sources are moved out last, as the builders hold the tree and may still ask it for
        // sizes. The tree is of no use afterwards.
        for (ImageEntry& entry : m_tree)
            m_map.PutFile(entry.firstSector, std::move(entry.source));
        return std::move(m_map).Finish(sectorCount);
    }

    ImageTree& m_tree;
    const DiscImageOptions& m_options;
    SectorAllocator m_sectors;
    SectorMap m_map;
    // The primary hierarchy, then Joliet's if there is one; empty for an image of UDF alone.
    std::vector<Iso9660Builder> m_hierarchies;
    std::optional<ElToritoBuilder> m_boot;
    std::optional<UdfBuilder> m_udf;
};

} // namespace

OpenedSectorSource LayOutDiscImage(LTaskContext& task, const LAbstractFileSystem& fileSystem,
                                   const DiscImageOptions& options)
{
    // Its records take memory in proportion to the files, which may be more than the process can have.
    OpenedSectorSource image;
    // The tree and the layout live inside the lambda, so their memory is free again by the time
    // the image is returned. By then the map has taken over the sources of the files.
    const bool laidOut = RunsWithinMemory([&] {
        ImageTree tree;
        if (BurnErrorCode error = BuildImageTree(task, fileSystem, tree); error.Failed())
            image = {.error = std::move(error)};
        else
            image = ImageLayout(tree, options).Build();
    });
    if (!laidOut)
        return {.error = {BurnError::OutOfResources, kNoMemoryForFileSystem}};
    return image;
}

} // namespace tolvane
