// Type-safe printf. The argument's own type decides how it is read, so length modifiers are accepted and ignored.
// Beside printf's conversions there are %U, text encoded for a URL, and %H, text escaped for HTML.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace tolvane {

struct LFormatArg {
    enum class Kind { Signed, Unsigned, Real, Text };

    template <std::integral T>
    LFormatArg(T value) : kind(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned), width(sizeof(T)), integer(value)
    {}
    template <typename T>
    LFormatArg(T value) requires std::is_enum_v<T> : LFormatArg(static_cast<std::underlying_type_t<T>>(value))
    {}
    LFormatArg(double value) : kind(Kind::Real), real(value) {}
    LFormatArg(std::string_view value) : kind(Kind::Text), text(value) {}
    LFormatArg(const std::string& value) : kind(Kind::Text), text(value) {}
    LFormatArg(const char* value) : kind(Kind::Text), text(value ? value : "") {}

    Kind kind;
    size_t width = sizeof(int64_t); // of an integer, in bytes
    uint64_t integer = 0;
    double real = 0;
    std::string_view text;
};

std::string FormatArguments(std::string_view format, std::span<const LFormatArg> arguments);

// A conversion that has no argument left writes nothing.
template <typename... Args>
std::string FormatString(std::string_view format, const Args&... arguments)
{
    return FormatArguments(format, std::array<LFormatArg, sizeof...(Args)>{LFormatArg(arguments)...});
}

} // namespace tolvane
