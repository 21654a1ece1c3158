/*
 * Expands a printf-style format with arguments that carry their own kind, which decides together
 * with the conversion letter how a value is shown. FormatArguments goes from one percent sign to
 * the next; TakeConversion then consumes the conversion, and FormatArgument turns the value into
 * text, a real or an integer. The format and the argument list both shrink from the front, so the
 * order of taking matters: a "*" width, a "*" precision, then the value. Numbers are printed by
 * fmt from a conversion rebuilt here.
 */
#include "base/format.h"

#include "base/encoding.h"

#include <fmt/printf.h>

namespace tolvane {
namespace {

// Limits width and precision in both directions, so that a format cannot ask for endless padding:
// 999999 becomes 100000.
constexpr int kMaxFieldSize = 100'000;

using Kind = LFormatArg::Kind;

struct Conversion {
    std::string flags;
    int width = 0;
    // Negative means that none was given. 0 is a real precision, which cuts text down to nothing.
    int precision = -1;
    char letter = '\0';
};

bool IsOneOf(char c, std::string_view set)
{
    return set.find(c) != std::string_view::npos;
}

std::string_view TakeRun(std::string_view& text, std::string_view set)
{
    const std::string_view run = text.substr(0, text.find_first_not_of(set));
    text.remove_prefix(run.size());
    return run;
}

bool TakePrefix(std::string_view& text, std::string_view prefix)
{
    const bool found = text.starts_with(prefix);
    text.remove_prefix(found ? prefix.size() : 0);
    return found;
}

// The pointer leads into the caller's array and is null once the arguments have run out.
const LFormatArg* TakeArgument(std::span<const LFormatArg>& arguments)
{
    if (arguments.empty())
        return nullptr;
    const LFormatArg* first = arguments.data();
    arguments = arguments.subspan(1);
    return first;
}

int TakeFieldSize(std::string_view& format, std::span<const LFormatArg>& arguments)
{
    int64_t size = 0;
    if (!TakePrefix(format, "*"))
        size = ParseNumber(TakeRun(format, "0123456789"));
    else if (const LFormatArg* argument = TakeArgument(arguments))
        size = int64_t(argument->integer);
    // Clamped while still 64 bits wide, so a huge "*" argument cannot wrap in the int, and the
    // caller can negate the result without overflow.
    return int(std::clamp<int64_t>(size, -kMaxFieldSize, kMaxFieldSize));
}

// The format is just past a percent sign.
Conversion TakeConversion(std::string_view& format, std::span<const LFormatArg>& arguments)
{
    Conversion conversion;
    conversion.flags = TakeRun(format, "-+ #0");
    conversion.width = TakeFieldSize(format, arguments);
    // As in C, a negative "*" width means left-aligned: -8 becomes the flag "-" and a width of 8.
    if (conversion.width < 0) {
        conversion.flags += '-';
        conversion.width = -conversion.width;
    }
    if (TakePrefix(format, "."))
        conversion.precision = TakeFieldSize(format, arguments);
    // Length modifiers are dropped because the argument knows its own width. I32 and I64 must be
    // tried first: the run would take just the "I" of "%I64d" and leave "6" as the letter.
    if (!TakePrefix(format, "I32") && !TakePrefix(format, "I64"))
        TakeRun(format, "ILhjtzlw");
    if (!format.empty()) {
        conversion.letter = format.front();
        format.remove_prefix(1);
    }
    return conversion;
}

template <typename T>
std::string Print(const Conversion& conversion, std::string_view type, T value)
{
    const std::string width = conversion.width > 0 ? IntToString(conversion.width) : "";
    const std::string precision = conversion.precision >= 0 ? "." + IntToString(conversion.precision) : "";
    // Flags "-", width 8, precision 2 and type "f" give "%-8.2f".
    return fmt::sprintf(("%" + conversion.flags + width + precision).append(type), value);
}

std::string FormatText(const Conversion& conversion, std::string_view whole)
{
    // The text is cut before it is escaped, so the precision counts source bytes and no escape
    // sequence is cut in two. The width is measured on the escaped result.
    const std::string_view cut = conversion.precision >= 0 ? CutUtf8(whole, size_t(conversion.precision)) : whole;
    const std::string text = conversion.letter == 'U'   ? UrlEncode(cut)
                             : conversion.letter == 'H' ? EscapeMarkup(cut)
                                                        : std::string(cut);
    // The min keeps the unsigned subtraction from wrapping when the text is wider than the field.
    // "abc" in a width of 5 gets 2 spaces, in a width of 2 none.
    const std::string padding(size_t(conversion.width) - std::min(size_t(conversion.width), text.size()), ' ');
    return IsOneOf('-', conversion.flags) ? text + padding : padding + text;
}

std::string FormatInteger(const Conversion& conversion, const LFormatArg& argument)
{
    if (conversion.letter == 'c')
        return FormatText(conversion, std::string(1, char(argument.integer)));

    const bool asUnsigned = IsOneOf(conversion.letter, "uxXo");
    // Letters that are not for integers, such as "s", also end up here and print a decimal number.
    if (argument.kind == Kind::Signed && !asUnsigned)
        return Print(conversion, "lld", static_cast<long long>(argument.integer));

    // A negative value shows as many bits as its own type has.
    const unsigned long long bits = argument.integer & ~0ULL >> (64 - 8 * argument.width);
    // The mask keeps the low 8 * width bits: -1 from a 4-byte type is shifted by 32 and prints as
    // ffffffff with "x". The width must be 1 to 8, as 0 would shift by all 64 bits. An unsigned
    // value prints with "u" even under "d", so a large one does not turn negative.
    return Print(conversion, std::string("ll") + (asUnsigned ? conversion.letter : 'u'), bits);
}

std::string FormatArgument(const Conversion& conversion, const LFormatArg& argument)
{
    // Text is printed as text whatever the letter, so "%d" with a string shows the string.
    if (argument.kind == Kind::Text)
        return FormatText(conversion, argument.text);

    if (IsOneOf(conversion.letter, "eEfFgG")) {
        // A signed integer goes through int64_t first; otherwise -1 would become about 1.8e19.
        const double value = argument.kind == Kind::Real     ? argument.real
                             : argument.kind == Kind::Signed ? double(int64_t(argument.integer))
                                                             : double(argument.integer);
        return Print(conversion, {&conversion.letter, 1}, value);
    }
    return argument.kind == Kind::Real ? Print(conversion, "g", argument.real) : FormatInteger(conversion, argument);
}

} // namespace

std::string FormatArguments(std::string_view format, std::span<const LFormatArg> arguments)
{
    std::string result;
    for (size_t percent = format.find('%'); percent != std::string_view::npos; percent = format.find('%')) {
        result += format.substr(0, percent);
        format.remove_prefix(percent + 1);

        const Conversion conversion = TakeConversion(format, arguments);
        // "%%" and a percent sign that ends the format both print one "%" and take no value. A
        // conversion left without an argument prints nothing.
        if (conversion.letter == '%' || conversion.letter == '\0')
            result += '%';
        else if (const LFormatArg* argument = TakeArgument(arguments))
            result += FormatArgument(conversion, *argument);
    }
    return result.append(format);
}

} // namespace tolvane
