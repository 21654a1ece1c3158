// A key as accelerator tables, menus and key handlers know it. "Command" is the Ctrl key and "Option" is Alt;
// "Control" is the third modifier, the one with the logo.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tolvane {

constexpr uint32_t kKeyCommand = 0x10000;
constexpr uint32_t kKeyShift = 0x20000;
constexpr uint32_t kKeyOption = 0x80000;
constexpr uint32_t kKeyControl = 0x100000;
constexpr uint32_t kKeyCharacterMask = 0xFFFF;
constexpr uint32_t kKeyModifierMask = 0xFF0000;

// Keys without a character have a number in the highest byte.
constexpr uint32_t VirtualKey(uint32_t keyCode)
{
    return keyCode << 24;
}

constexpr uint32_t kKeyReturn = VirtualKey(36);
constexpr uint32_t kKeyTab = VirtualKey(48);
constexpr uint32_t kKeyBackspace = VirtualKey(51);
constexpr uint32_t kKeyEscape = VirtualKey(53);
constexpr uint32_t kKeyEnter = VirtualKey(76); // on the keypad
constexpr uint32_t kKeyMenu = VirtualKey(110);
constexpr uint32_t kKeyHelp = VirtualKey(114);
constexpr uint32_t kKeyHome = VirtualKey(115);
constexpr uint32_t kKeyPageUp = VirtualKey(116);
constexpr uint32_t kKeyDelete = VirtualKey(117);
constexpr uint32_t kKeyEnd = VirtualKey(119);
constexpr uint32_t kKeyPageDown = VirtualKey(121);
constexpr uint32_t kKeyLeft = VirtualKey(123);
constexpr uint32_t kKeyRight = VirtualKey(124);
constexpr uint32_t kKeyDown = VirtualKey(125);
constexpr uint32_t kKeyUp = VirtualKey(126);

// F1 to F20.
constexpr uint32_t FunctionKey(int number)
{
    constexpr uint8_t kCodes[] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                  103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
    return VirtualKey(kCodes[number - 1]);
}

struct LKey {
    // Modifier bits with either a character (letters in upper case) or a virtual key. Modifier bits alone stand for
    // the modifier key itself.
    uint32_t code = 0;
    bool capsLock = false;
    char16_t typed = 0; // in a key event: what the keyboard layout made of the key with Shift and Caps Lock

    constexpr LKey() = default;
    constexpr LKey(uint32_t keyCode, bool capsLockOn = false) : code(keyCode), capsLock(capsLockOn) {}

    constexpr uint32_t Modifiers() const { return code & kKeyModifierMask; }
    constexpr uint32_t WithoutModifiers() const { return code & ~kKeyModifierMask; }
    constexpr bool HasKeyCode() const { return code >> 24 != 0; }
    constexpr bool operator==(const LKey& other) const { return code == other.code; }

    // The character that the key types; 0 if none.
    char16_t GetCharacter() const;

    // "Ctrl+Shift+S"; empty for no key.
    std::string GetShortcutText() const;
};

// GetCharacter() as UTF-8.
std::string KeyToCharacter(const LKey& key);

// Whether one of the four modifiers is held, or this is the key that is down now.
bool IsVirtualKeyDown(const LKey& key);

inline constexpr LKey kHelpShortcut = kKeyCommand | kKeyShift | '/';

// For a tip: "Save (Ctrl+S)", or the text alone for no key.
std::string WithShortcut(std::string_view text, LKey shortcut);

struct Accelerator {
    LKey key;
    int command = 0;
};
using AcceleratorTable = std::span<const Accelerator>;

// The command that the table gives the key, or -1. Delete does what Backspace does, and Backspace with and without
// Command stand in for each other, unless the table tells them apart.
int FindAcceleratorCommand(AcceleratorTable table, LKey key);

// The first key that the table gives the command; no key if there is none.
LKey FindAcceleratorKey(AcceleratorTable table, int command);

} // namespace tolvane
