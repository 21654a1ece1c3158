/*
 * Translates between Qt's key events and the program's key codes, in which a character or special
 * key is combined with modifier bits. The tables are searched in both directions, with 0 for a key
 * that has no counterpart. Character keys are brought back to what they are without Shift, and
 * shortcuts typed on a non-Latin layout to a Latin character. RecordCurrentKey() must see the key
 * events for IsVirtualKeyDown() to answer for anything but modifiers.
 */
#include "gui/widgets/key_events.h"

#include "base/c_handle.h"
#include "gui/widgets/qt_conversions.h"

#include <QGuiApplication>

#include <xkbcommon/xkbcommon-x11.h>

#include <memory>

namespace tolvane {
namespace {

// The second member holds a Qt key in two of the tables and a Qt modifier flag in the third.
struct KeyPair {
    uint32_t ours;
    int qt;
};

// The first match wins, so the order matters: Tab and Backtab both become kKeyTab, and kKeyTab
// goes back to Qt as Key_Tab because that entry stands first.
constexpr KeyPair kSpecialKeys[] = {
    {kKeyReturn, Qt::Key_Return},
    {kKeyTab, Qt::Key_Tab},
    {kKeyTab, Qt::Key_Backtab},
    {kKeyBackspace, Qt::Key_Backspace},
    {kKeyEscape, Qt::Key_Escape},
    {VirtualKey(71), Qt::Key_NumLock},
    {VirtualKey(72), Qt::Key_VolumeUp},
    {VirtualKey(73), Qt::Key_VolumeDown},
    {VirtualKey(74), Qt::Key_VolumeMute},
    {kKeyEnter, Qt::Key_Enter},
    {kKeyMenu, Qt::Key_Menu},
    {kKeyHelp, Qt::Key_Help},
    {kKeyHome, Qt::Key_Home},
    {kKeyPageUp, Qt::Key_PageUp},
    {kKeyDelete, Qt::Key_Delete},
    {kKeyEnd, Qt::Key_End},
    {kKeyPageDown, Qt::Key_PageDown},
    {kKeyLeft, Qt::Key_Left},
    {kKeyRight, Qt::Key_Right},
    {kKeyDown, Qt::Key_Down},
    {kKeyUp, Qt::Key_Up},
};

// kKeyCommand stands for Qt's Control and kKeyControl for its Meta, here and in the table of
// modifier keys below.
constexpr KeyPair kModifiers[] = {
    {kKeyCommand, Qt::ControlModifier},
    {kKeyShift, Qt::ShiftModifier},
    {kKeyOption, Qt::AltModifier},
    {kKeyControl, Qt::MetaModifier},
};

constexpr KeyPair kModifierKeys[] = {
    {kKeyCommand, Qt::Key_Control}, {kKeyShift, Qt::Key_Shift},     {kKeyOption, Qt::Key_Alt},
    {kKeyControl, Qt::Key_Meta},    {kKeyControl, Qt::Key_Super_L}, {kKeyControl, Qt::Key_Super_R},
};

constexpr int kFunctionKeyCount = 20;
constexpr quint32 kXkbCapsLockMask = 2;

// Qt reports what Shift makes of a key, while tables name the key itself and add the Shift bit.
constexpr std::u16string_view kUnshifted = u"`1234567890-=[]\\;',./";
// Matched to kUnshifted by position, so both must stay equally long: "1" and "!" are at index 1 in
// each.
constexpr std::u16string_view kShifted = u"~!@#$%^&*()_+{}|:\"<>?";

char16_t Translate(char16_t character, std::u16string_view from, std::u16string_view to)
{
    const size_t index = from.find(character);
    return index == from.npos ? character : to[index];
}

uint32_t FromQtKey(std::span<const KeyPair> table, int key)
{
    const auto found = std::ranges::find(table, key, &KeyPair::qt);
    return found == table.end() ? 0 : found->ours;
}

int ToQtKey(const LKey& key)
{
    const uint32_t bare = key.WithoutModifiers();
    // Qt numbers letter keys by their capitals, so a lower-case letter has to be raised first.
    if (!key.HasKeyCode())
        return QChar(static_cast<char16_t>(bare)).toUpper().unicode();
    for (int number = 1; number <= kFunctionKeyCount; ++number) {
        if (bare == FunctionKey(number))
            return Qt::Key_F1 + number - 1;
    }
    const auto found = std::ranges::find(kSpecialKeys, bare, &KeyPair::ours);
    return found == std::end(kSpecialKeys) ? 0 : found->qt;
}

// The key of the latest press, empty again after any other recorded event.
LKey g_currentKey;

using XkbContext = CHandle<xkb_context, xkb_context_unref>;
using XkbKeymap = CHandle<xkb_keymap, xkb_keymap_unref>;

char16_t LatinLetterIn(xkb_keymap* keymap, xkb_keycode_t key)
{
    const xkb_layout_index_t layouts = keymap ? xkb_keymap_num_layouts_for_key(keymap, key) : 0;
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        const xkb_keysym_t* symbols = nullptr;
        // Level 0 is the key without Shift. The layouts are tried in their order, so a Cyrillic
        // layout followed by a US one passes over its own letter and gives the Latin one.
        if (xkb_keymap_key_get_syms_by_level(keymap, key, layout, 0, &symbols) < 1)
            continue;
        const uint32_t character = xkb_keysym_to_utf32(symbols[0]);
        if (character >= 'a' && character <= 'z')
            return static_cast<char16_t>(character - 'a' + 'A');
        if (character > ' ' && character < 0x7F)
            return static_cast<char16_t>(character);
    }
    return 0;
}

// Accelerator tables name keys by Latin letters, so on a layout of another script a shortcut is read by the Latin
// letter that another of the user's layouts gives the key, or else the US layout. The keymap is asked for afresh,
// since the user may change it at any time; it is asked for only for a shortcut.
char16_t LatinLetterOfKey(uint32_t keyCode)
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const XkbContext context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    // A key code of 0 means that the event names no physical key to look up.
    if (!context || keyCode == 0)
        return 0;
    if (x11 &&
        xkb_x11_setup_xkb_extension(x11->connection(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        const int32_t device = xkb_x11_get_core_keyboard_device_id(x11->connection());
        // If the keyboard cannot be found the keymap is null, for which LatinLetterIn() gives 0,
        // and the US layout below decides.
        const XkbKeymap own(device < 0 ? nullptr
                                       : xkb_x11_keymap_new_from_device(context.get(), x11->connection(), device,
                                                                        XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (const char16_t letter = LatinLetterIn(own.get(), keyCode))
            return letter;
    }
    const xkb_rule_names us{.layout = "us"};
    const XkbKeymap fallback(xkb_keymap_new_from_names(context.get(), &us, XKB_KEYMAP_COMPILE_NO_FLAGS));
    return LatinLetterIn(fallback.get(), keyCode);
}

} // namespace

uint32_t ToKeyModifiers(Qt::KeyboardModifiers modifiers)
{
    uint32_t bits = 0;
    for (const KeyPair& modifier : kModifiers) {
        if (modifiers.toInt() & modifier.qt)
            bits |= modifier.ours;
    }
    return bits;
}

LKey KeyEventToVirtualKey(const QKeyEvent& event)
{
    const int qtKey = event.key();
    const bool capsLock = event.nativeModifiers() & kXkbCapsLockMask;
    if (const uint32_t modifier = FromQtKey(kModifierKeys, qtKey))
        return {modifier, capsLock};

    LKey key(ToKeyModifiers(event.modifiers()), capsLock);
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeyCount) {
        key.code |= FunctionKey(qtKey - Qt::Key_F1 + 1);
    } else if (qtKey > 0 && qtKey <= static_cast<int>(kKeyCharacterMask)) {
        auto character = static_cast<char16_t>(qtKey);
        // Without one of these modifiers the key is typing and keeps its own letter. If no Latin
        // character is found, the letter stays as well.
        if (character > 0x7F && (key.code & (kKeyCommand | kKeyOption | kKeyControl)) != 0)
            character = LatinLetterOfKey(event.nativeScanCode()) ?: character;
        // Shift+1 arrives as "!" and becomes "1" with the Shift bit. A "!" that the layout gives
        // without Shift is left alone.
        key.code |= key.code & kKeyShift ? Translate(character, kShifted, kUnshifted) : character;
        // Control characters, as Ctrl with a letter produces them, are not printable and leave
        // typed unset, so GetCharacter() works from the code instead.
        if (const QString text = event.text(); text.size() == 1 && text[0].isPrint())
            key.typed = text[0].unicode();
    } else if (const uint32_t special = FromQtKey(kSpecialKeys, qtKey)) {
        key.code |= special;
    } else {
        // Clears the modifiers too, so an unknown key cannot pass for a modifier pressed by
        // itself.
        key.code = 0;
    }
    return key;
}

QKeySequence ToKeySequence(const LKey& key)
{
    int combination = ToQtKey(key);
    if (combination == 0)
        return {};

    // Shift+1 is known as "!".
    uint32_t modifiers = key.Modifiers();
    if (const auto character = static_cast<char16_t>(key.code);
        modifiers & kKeyShift && kUnshifted.find(character) != kUnshifted.npos) {
        combination = Translate(character, kUnshifted, kShifted);
        // The shifted character already implies Shift, so keeping the bit would ask for it twice.
        // Letters are not in the table and keep theirs.
        modifiers &= ~kKeyShift;
    }
    for (const KeyPair& modifier : kModifiers) {
        if (modifiers & modifier.ours)
            combination |= modifier.qt;
    }
    return QKeySequence(QKeyCombination::fromCombined(combination));
}

void RecordCurrentKey(const QKeyEvent& event)
{
    g_currentKey = event.type() == QEvent::KeyPress ? KeyEventToVirtualKey(event) : LKey();
}

bool IsVirtualKeyDown(const LKey& key)
{
    const uint32_t held = ToKeyModifiers(QGuiApplication::queryKeyboardModifiers());
    // For modifiers alone it is enough that all of them are held, and others may be held too. Any
    // other key must match exactly: while Shift+A is down, asking for A alone gives false.
    if (key.WithoutModifiers() == 0)
        return key.code != 0 && (held & key.code) == key.code;
    return key.code == (g_currentKey.WithoutModifiers() | held);
}

char16_t LKey::GetCharacter() const
{
    // What the event really typed goes before anything worked out from the code, which knows only
    // the US pairs of the tables above.
    if (typed)
        return typed;
    switch (WithoutModifiers()) {
    case kKeyReturn:
    case kKeyEnter:
        return u'\r';
    case kKeyTab:
        return u'\t';
    case kKeyBackspace:
        return u'\b';
    case kKeyEscape:
        return u'\x1B';
    case kKeyDelete:
        return u'\x7F';
    }
    const QChar character(static_cast<char16_t>(code));
    // Shift makes "1" into "!" and gives a capital whether or not Caps Lock is on. Without Shift,
    // Caps Lock alone decides the case.
    if (code & kKeyShift)
        return Translate(character.toUpper().unicode(), kUnshifted, kShifted);
    return (capsLock ? character.toUpper() : character.toLower()).unicode();
}

std::string LKey::GetShortcutText() const
{
    return FromQt(ToKeySequence(*this).toString(QKeySequence::PortableText));
}

std::string KeyToCharacter(const LKey& key)
{
    const char16_t character = key.GetCharacter();
    return character ? FromQt(QString(QChar(character))) : std::string();
}

} // namespace tolvane
