/*
 * Writes one program chain: a header of fixed size, the command table and, if there are cells, the
 * program map and the two cell tables. The header goes first without its table pointers; WritePgc
 * patches each one in as its table begins, counted from the start of the chain, so a chain may
 * stand anywhere in the output.
 */
#include "authoring/dvd/program_chain.h"

#include "gui/paint/color.h"

namespace tolvane::dvd {
namespace {

// Offsets in the chain.
constexpr size_t kSubpictureControl = 0x1C;
constexpr size_t kPaletteOffset = 0xA4;
constexpr size_t kCommandTablePointer = 0xE4;
constexpr size_t kProgramMapPointer = 0xE6;
constexpr size_t kCellPlaybackPointer = 0xE8;
constexpr size_t kCellPositionPointer = 0xEA;
constexpr size_t kHeaderBytes = 0xEC;

constexpr uint8_t kStreamIsPresent = 0x80;
constexpr uint8_t kClockRestarts = 0x02;
constexpr uint8_t kSeamless = 0x08;
constexpr uint8_t kEndlessStill = 0xFF;

constexpr std::array<LGuiColor, 16> kPalette{
    {{0, 0, 255}, {255, 255, 0}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}, {255, 0, 255}, kBlack, kWhite}};

// ITU-R BT.601, with the red difference in front of the blue.
void WritePaletteEntry(ByteWriter& out, LGuiColor color)
{
    const int r = color.red, g = color.green, b = color.blue;
    out.U8(0);
    // Black gives 16896 >> 10 = 16 and white (879 * 255 + 16896) >> 10 = 235. In the two
    // differences the factors add up to zero, so every grey gives 128.
    out.U8(uint8_t((263 * r + 516 * g + 100 * b + 16896) >> 10));
    out.U8(uint8_t(((450 * r - 377 * g - 73 * b + 511) >> 10) + 128));
    out.U8(uint8_t(((450 * b - 152 * r - 298 * g + 511) >> 10) + 128));
}

void WriteHeader(ByteWriter& out, const DvdPgcData& chain, const DvdPictureFormat& format)
{
    const size_t start = out.Position();
    int64_t duration = 0;
    for (const Cell cell : chain.cells)
        duration += GetDuration(cell);

    out.U16Be(0);
    // Each cell is a program of its own, hence the same count twice.
    out.U8(chain.cells.size()); // programs
    out.U8(chain.cells.size());
    out.U32Be(EncodeDvdPlaybackTime(duration, format));
    out.U32Be(0); // no user operation is forbidden
    out.U16Be(chain.hasAudio ? 0x8000 : 0);
    out.PadTo(start + kSubpictureControl);
    // The stream's number for 4:3, and for 16:9 on a wide screen, between bars and with its sides cut off.
    for (int stream = 0; stream < chain.subpictureCount; ++stream) {
        const int wideStream = format.wideScreen ? stream : 0;
        // A wide-screen menu with a letterbox stream gets 0x80, 0, 1, 0 for its first sub-picture.
        // On a 4:3 disc the second stream gets 0x81, 0, 0, 0.
        out.U8(kStreamIsPresent | (format.wideScreen ? 0 : stream));
        out.U8(wideStream);
        out.U8(chain.hasLetterboxSubpicture ? stream + 1 : wideStream);
        out.U8(wideStream);
    }
    out.PadTo(start + kPaletteOffset);
    if (!chain.cells.empty()) {
        for (const LGuiColor color : kPalette)
            WritePaletteEntry(out, color);
    }
    out.PadTo(start + kHeaderBytes);
}

void WriteCommandTable(ByteWriter& out, const ChainCommands& commands)
{
    out.U16Be(commands.pre.size());
    out.U16Be(commands.post.size());
    out.U16Be(0); // cell commands
    // The table's last byte, counted from its start: with three commands of eight bytes behind the
    // eight bytes of counts, 3 * 8 + 7 = 31.
    out.U16Be(sizeof(VmCommand) * (commands.pre.size() + commands.post.size()) + 7);
    for (const auto* list : {&commands.pre, &commands.post}) {
        for (const VmCommand& command : *list)
            out.Bytes(command);
    }
}

void WriteCellPlayback(ByteWriter& out, Cell cell, bool isFirst, bool isStill, const DvdPictureFormat& format)
{
    out.U8(isFirst ? kClockRestarts : kSeamless);
    out.U8(0);
    out.U8(isStill ? kEndlessStill : 0);
    out.U8(0); // no cell command
    out.U32Be(EncodeDvdPlaybackTime(GetDuration(cell), format));
    // The first and the last VOBU are read without a check, so a cell must not be empty.
    out.U32Be(cell.front().sector);
    out.U32Be(0); // not interleaved
    out.U32Be(cell.back().sector);
    out.U32Be(GetEndSector(cell) - 1);
}

} // namespace

void WritePgc(ByteWriter& out, const DvdPgcData& chain, const DvdPictureFormat& format)
{
    const size_t start = out.Position();
    const auto beginTable = [&](size_t pointer) { out.PatchU16Be(start + pointer, out.Position() - start); };

    WriteHeader(out, chain, format);
    beginTable(kCommandTablePointer);
    WriteCommandTable(out, chain.commands);
    // A chain that only runs commands ends here, and its other three pointers are not patched.
    if (chain.cells.empty())
        return;

    beginTable(kProgramMapPointer);
    for (size_t cell = 1; cell <= chain.cells.size(); ++cell)
        out.U8(cell);
    // The map has one byte per cell, so an odd number of cells needs a filler before the next
    // table.
    out.Align(2);

    beginTable(kCellPlaybackPointer);
    for (size_t i = 0; i < chain.cells.size(); ++i)
        WriteCellPlayback(out, chain.cells[i], i == 0, chain.isStill, format);

    beginTable(kCellPositionPointer);
    for (const Cell cell : chain.cells) {
        // The VOBUs of a cell share both numbers, so the first one speaks for all.
        out.U16Be(uint64_t(cell.front().vobId));
        out.U16Be(uint64_t(cell.front().cellId));
    }
}

} // namespace tolvane::dvd
