// The tables that the IFO files are made of. Each is appended at the writer's position.
#pragma once

#include "authoring/dvd/disc_plan.h"
#include "base/bytes.h"

namespace tolvane::dvd {

// Most tables start with the number of their entries and the address of their last byte, which is filled in when this
// object goes.
class CountedTable {
public:
    CountedTable(ByteWriter& out, size_t count);
    CountedTable(const CountedTable&) = delete;
    CountedTable& operator=(const CountedTable&) = delete;
    ~CountedTable();

    // Of the writer's position, from the start of the table.
    size_t Offset() const { return m_out.Position() - m_start; }

    // Stores Offset() in a field at that offset.
    void PointHere(size_t field) const { m_out.PatchU32Be(m_start + field, Offset()); }

    static constexpr size_t kHeaderBytes = 8;

private:
    ByteWriter& m_out;
    size_t m_start;
};

// The kinds of menu that a remote control has keys for.
enum class MenuEntry : uint8_t { Title = 2, Root = 3 };

// One language unit, which a player takes whatever language it prefers: one that finds none in its own language
// takes the first. Units per language would each number their chains anew, while every jump and button names its
// target by that number, and a disc's menus are in one language anyway.
void WriteMenuPgciUt(ByteWriter& out, const MenuDomain& menus, MenuEntry entry, const DvdPictureFormat& format);

void WriteTitlePgci(ByteWriter& out, const TitleSetPlan& titleSet, const DvdPictureFormat& format);
void WriteChapterTable(ByteWriter& out, int chapterCount);
void WriteTimeMap(ByteWriter& out, const VobuTable& vobus);
void WriteCellAddressTable(ByteWriter& out, const VobuTable& vobus);
void WriteVobuAddressMap(ByteWriter& out, const VobuTable& vobus);

// The formats of the streams. These two write blocks of a fixed size.
void WriteMenuAttributes(ByteWriter& out, const MenuDomain& menus, const DvdPictureFormat& format);
void WriteTitleAttributes(ByteWriter& out, const TitleSetPlan& titleSet, const DvdPictureFormat& format);

} // namespace tolvane::dvd
