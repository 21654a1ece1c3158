// The commands of a DVD player's virtual machine that our discs use. A player stops at one that is not allowed where
// it stands: in the video manager's menus, in a title set's menus or in a title.
#pragma once

#include <array>
#include <cstdint>

namespace tolvane::dvd {

// All zero is a command that does nothing.
using VmCommand = std::array<uint8_t, 8>;

template <typename... Bytes>
constexpr VmCommand MakeCommand(Bytes... bytes)
{
    return {uint8_t(bytes)...};
}

constexpr VmCommand Exit()
{
    return MakeCommand(0x30, 0x01);
}

// From the video manager, to a title of the disc.
constexpr VmCommand JumpTT(int title)
{
    return MakeCommand(0x30, 0x02, 0, 0, 0, title);
}

// From a title set's menus, to a chapter of its only title.
constexpr VmCommand JumpVtsPtt(int chapter)
{
    return MakeCommand(0x30, 0x05, 0, chapter, 0, 1);
}

// From the first-play chain or a title set's menus.
constexpr VmCommand JumpSSToManager(int chain)
{
    return MakeCommand(0x30, 0x06, chain >> 8, chain, 0, 0xC0);
}

// From the video manager.
constexpr VmCommand JumpSSToRootMenu(int titleSet)
{
    return MakeCommand(0x30, 0x06, 0, 1, titleSet, 0x83);
}

// From a title, which would resume at its first cell.
constexpr VmCommand CallSSManager(int chain)
{
    return MakeCommand(0x30, 0x08, chain >> 8, chain, 1, 0xC0);
}

// To another chain of the same menus.
constexpr VmCommand LinkPgcn(int chain)
{
    return MakeCommand(0x20, 0x04, 0, 0, 0, 0, chain >> 8, chain);
}

constexpr VmCommand LinkPgcnIfEqual(int generalRegister, int value, int chain)
{
    return MakeCommand(0x20, 0xA4, 0, generalRegister, value >> 8, value, chain >> 8, chain);
}

constexpr VmCommand SetRegister(int generalRegister, int value)
{
    return MakeCommand(0x71, 0, 0, generalRegister, value >> 8, value);
}

constexpr VmCommand CopyRegister(int target, int source)
{
    return MakeCommand(0x61, 0, 0, target, 0, source);
}

// The register holds the button's number times 1024.
constexpr VmCommand HighlightButtonFrom(int generalRegister)
{
    return MakeCommand(0x46, 0, 0, 0, 0, generalRegister);
}

} // namespace tolvane::dvd
