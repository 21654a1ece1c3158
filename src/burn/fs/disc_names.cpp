#include "burn/fs/disc_names.h"

#include "base/encoding.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <unordered_set>

namespace tolvane {
namespace {

constexpr char16_t kReplacement = u'_';
constexpr size_t kLongestExtension = 12; // with its full stop; what is longer is just the end of the name

char16_t ToDCharacter(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return char16_t(c - u'a' + u'A');
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ? c : kReplacement;
}

char16_t ToDiscCharacter(char16_t c, NameRules rules)
{
    if (rules == NameRules::Iso9660)
        return ToDCharacter(c);
    if (rules == NameRules::Joliet)
        return c < u' ' || std::u16string_view(u"*/:;?\\").find(c) != std::u16string_view::npos ? kReplacement : c;
    // Readers show a control character each in a way of their own, or not at all; in its place the name reads the
    // same everywhere.
    return c < u' ' || c == u'/' ? kReplacement : c;
}

// A name in allowed characters but of any length, split where a number can go in.
struct SplitName {
    std::u16string stem;
    std::u16string extension; // with its full stop
};

SplitName SplitAtExtension(const ImageEntry& entry, NameRules rules)
{
    const std::string_view name = entry.name;
    const size_t dot = name.rfind('.');
    const bool hasExtension = !entry.isDirectory && dot != std::string_view::npos && dot > 0 && dot + 1 < name.size() &&
                              name.size() - dot <= kLongestExtension;
    if (hasExtension)
        return {ToDiscCharacters(name.substr(0, dot), rules), u'.' + ToDiscCharacters(name.substr(dot + 1), rules)};
    if (name.empty() || name == "." || name == "..")
        return {{kReplacement}, {}};
    return {ToDiscCharacters(name, rules), {}};
}

size_t LongestName(bool latin1, NameRules rules)
{
    if (rules == NameRules::Udf)
        return latin1 ? 254 : 127;
    return rules == NameRules::Joliet ? 64 : 30;
}

size_t LongestName(const SplitName& name, NameRules rules)
{
    return LongestName(IsLatin1(name.stem) && IsLatin1(name.extension), rules);
}

std::u16string Compose(const SplitName& name, std::u16string_view suffix, NameRules rules)
{
    std::u16string result(CutUtf16(name.stem, LongestName(name, rules) - suffix.size() - name.extension.size()));
    result.append(suffix).append(name.extension);
    // Readers of Joliet drop a final full stop, which could make two names one.
    if (rules == NameRules::Joliet && result.back() == u'.')
        result.back() = kReplacement;
    return result;
}

// Systems look Joliet names up without regard to case, and would open one file for two names that differ only in it.
std::u16string LookupKey(std::u16string name, NameRules rules)
{
    static const locale_t kUnicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (rules == NameRules::Joliet) {
        for (char16_t& c : name)
            c = char16_t(kUnicode ? towupper_l(c, kUnicode) : std::towupper(c));
    }
    return name;
}

std::u16string NumberSuffix(size_t number, NameRules rules)
{
    return ToDiscCharacters("~" + std::to_string(number), rules);
}

} // namespace

std::vector<std::u16string> MakeDiscNames(std::span<const ImageEntry> siblings, NameRules rules)
{
    std::vector<std::u16string> names(siblings.size());
    std::unordered_set<std::u16string> taken(siblings.size());
    const auto claim = [&](const std::u16string& name) { return taken.insert(LookupKey(name, rules)).second; };

    // Names that fit as they are have the first claim.
    std::vector<size_t> changed;
    for (size_t i = 0; i < siblings.size(); ++i) {
        names[i] = Compose(SplitAtExtension(siblings[i], rules), {}, rules);
        if (names[i] != Utf8ToUtf16(siblings[i].name) || !claim(names[i]))
            changed.push_back(i);
    }

    // One count for the whole folder, so that thousands of similar names do not each try every number.
    size_t number = 0;
    for (const size_t i : changed) {
        while (!claim(names[i]))
            names[i] = Compose(SplitAtExtension(siblings[i], rules), NumberSuffix(++number, rules), rules);
    }
    return names;
}

NameChange FindNameChange(std::string_view name, std::u16string_view onDisc, NameRules rules)
{
    if (!IsValidUtf8(name))
        return NameChange::NotUtf8;
    const std::u16string wide = Utf8ToUtf16(name);
    if (wide == onDisc)
        return NameChange::Kept;
    const std::u16string allowed = ToDiscCharacters(name, rules);
    if (allowed != wide)
        return NameChange::Characters;
    if (allowed.size() > LongestName(IsLatin1(allowed), rules))
        return NameChange::Length;
    if (rules == NameRules::Joliet && allowed.ends_with(u'.'))
        return NameChange::FinalStop;
    return NameChange::Clash;
}

std::u16string ToDiscCharacters(std::string_view text, NameRules rules)
{
    std::u16string result = Utf8ToUtf16(text);
    for (char16_t& c : result)
        c = ToDiscCharacter(c, rules);
    return result;
}

std::u16string_view CutUtf16(std::u16string_view text, size_t maxUnits)
{
    if (text.size() <= maxUnits)
        return text;
    const bool splitsPair = text[maxUnits] >= 0xDC00 && text[maxUnits] <= 0xDFFF;
    return text.substr(0, maxUnits - (splitsPair ? 1 : 0));
}

bool IsLatin1(std::u16string_view text)
{
    return std::ranges::all_of(text, [](char16_t c) { return c <= 0xFF; });
}

std::string PackUnits(std::u16string_view text, bool wide)
{
    std::string bytes(text.size() * (wide ? 2 : 1), '\0');
    auto out = bytes.begin();
    for (const char16_t unit : text) {
        if (wide)
            *out++ = char(unit >> 8);
        *out++ = char(unit);
    }
    return bytes;
}

} // namespace tolvane
