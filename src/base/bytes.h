// The byte reader and the byte writer that every binary format is built on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane {

using LByteBuffer = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;
using MutableByteSpan = std::span<uint8_t>;

inline ByteSpan AsBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteSpan bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The memory of plain values, such as samples, as bytes.
template <typename T>
ByteSpan BytesOf(std::span<const T> values)
{
    return {reinterpret_cast<const uint8_t*>(values.data()), values.size_bytes()};
}

template <typename T>
MutableByteSpan WritableBytesOf(std::span<T> values)
{
    return {reinterpret_cast<uint8_t*>(values.data()), values.size_bytes()};
}

// Four characters packed big-endian, as ByteReader::U32Be reads them.
constexpr uint32_t FourCc(const char (&code)[5])
{
    return uint32_t{uint8_t(code[0])} << 24 | uint32_t{uint8_t(code[1])} << 16 | uint32_t{uint8_t(code[2])} << 8 |
           uint32_t{uint8_t(code[3])};
}

// Cannot read past its input: a read that would gives zeros or an empty span, moves to the end and clears Ok() for
// good. A parser reads a whole record and then asks once.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(ByteSpan bytes) : m_bytes(bytes) {}

    bool Ok() const { return m_ok; }
    bool AtEnd() const { return Remaining() == 0; }
    size_t Size() const { return m_bytes.size(); }
    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_bytes.size() - m_position; }
    ByteSpan Rest() const { return m_bytes.subspan(m_position); }

    uint8_t U8() { return uint8_t(BigEndian(1)); }
    uint16_t U16Be() { return uint16_t(BigEndian(2)); }
    uint32_t U24Be() { return uint32_t(BigEndian(3)); }
    uint32_t U32Be() { return uint32_t(BigEndian(4)); }
    uint64_t U64Be() { return BigEndian(8); }
    uint16_t U16Le() { return uint16_t(LittleEndian(2)); }
    uint32_t U24Le() { return uint32_t(LittleEndian(3)); }
    uint32_t U32Le() { return uint32_t(LittleEndian(4)); }
    uint64_t U64Le() { return LittleEndian(8); }
    int32_t I32Be() { return int32_t(U32Be()); }
    int32_t I32Le() { return int32_t(U32Le()); }

    uint64_t BigEndian(size_t byteCount)
    {
        uint64_t value = 0;
        for (const uint8_t byte : Bytes(byteCount))
            value = value << 8 | byte;
        return value;
    }

    uint64_t LittleEndian(size_t byteCount)
    {
        const ByteSpan bytes = Bytes(byteCount);
        uint64_t value = 0;
        for (size_t i = bytes.size(); i > 0; --i)
            value = value << 8 | bytes[i - 1];
        return value;
    }

    ByteSpan Bytes(size_t count)
    {
        if (count > Remaining()) {
            Fail();
            return {};
        }
        m_position += count;
        return m_bytes.subspan(m_position - count, count);
    }

    std::string_view Text(size_t count) { return AsText(Bytes(count)); }

    // A field of `count` bytes whose text ends at its first zero byte, if it has one.
    std::string_view ZeroPaddedText(size_t count)
    {
        const std::string_view field = Text(count);
        return field.substr(0, field.find('\0'));
    }

    // A reader of the next `count` bytes alone; it starts out failed when they are not there.
    ByteReader Sub(size_t count)
    {
        ByteReader part(Bytes(count));
        part.m_ok = m_ok;
        return part;
    }

    void Skip(size_t count) { Bytes(count); }

    void Seek(size_t position)
    {
        if (position > m_bytes.size())
            Fail();
        else
            m_position = position;
    }

    // Also for a parser that finds a value it cannot accept.
    void Fail()
    {
        m_ok = false;
        m_position = m_bytes.size();
    }

private:
    ByteSpan m_bytes;
    size_t m_position = 0;
    bool m_ok = true;
};

// A file in memory. Writing starts at the end; after a Seek it overwrites, and a gap reads as zeros.
class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(LByteBuffer bytes) : m_bytes(std::move(bytes)), m_position(m_bytes.size()) {}

    size_t Size() const { return m_bytes.size(); }
    size_t Position() const { return m_position; }
    ByteSpan Data() const { return m_bytes; }

    LByteBuffer Take()
    {
        m_position = 0;
        return std::exchange(m_bytes, {});
    }

    // Keeps the memory.
    void Clear()
    {
        m_position = 0;
        m_bytes.clear();
    }

    void Reserve(size_t capacity) { m_bytes.reserve(capacity); }
    void Seek(size_t position) { m_position = position; }
    void SeekToEnd() { m_position = m_bytes.size(); }

    // Each stores the low bytes of the value.
    void U8(uint64_t value) { BigEndian(value, 1); }
    void U16Be(uint64_t value) { BigEndian(value, 2); }
    void U24Be(uint64_t value) { BigEndian(value, 3); }
    void U32Be(uint64_t value) { BigEndian(value, 4); }
    void U64Be(uint64_t value) { BigEndian(value, 8); }
    void U16Le(uint64_t value) { LittleEndian(value, 2); }
    void U24Le(uint64_t value) { LittleEndian(value, 3); }
    void U32Le(uint64_t value) { LittleEndian(value, 4); }
    void U64Le(uint64_t value) { LittleEndian(value, 8); }

    // Little-endian, then big-endian (ECMA-119 7.2.3, 7.3.3).
    void U16Both(uint64_t value)
    {
        U16Le(value);
        U16Be(value);
    }

    void U32Both(uint64_t value)
    {
        U32Le(value);
        U32Be(value);
    }

    void BigEndian(uint64_t value, size_t byteCount) { StoreBigEndian(Claim(byteCount), value); }
    void LittleEndian(uint64_t value, size_t byteCount) { StoreLittleEndian(Claim(byteCount), value); }

    void Bytes(ByteSpan bytes) { std::copy(bytes.begin(), bytes.end(), Claim(bytes.size()).begin()); }
    void Text(std::string_view text) { Bytes(AsBytes(text)); }
    void Fill(size_t count, uint8_t value) { std::fill_n(Claim(count).begin(), count, value); }
    void Zeros(size_t count) { Fill(count, 0); }

    // A field of exactly `width` bytes: the text is cut or padded.
    void PaddedText(std::string_view text, size_t width, char padding = '\0')
    {
        Text(text.substr(0, width));
        Fill(width - std::min(width, text.size()), uint8_t(padding));
    }

    void PadTo(size_t position, uint8_t value = 0) { Fill(position - std::min(position, m_position), value); }
    void Align(size_t multiple, uint8_t value = 0) { Fill((multiple - m_position % multiple) % multiple, value); }

    // For a field that was not known when it was written. The position stays where it is.
    void PatchU8(size_t at, uint64_t value) { StoreBigEndian(Field(at, 1), value); }
    void PatchU16Be(size_t at, uint64_t value) { StoreBigEndian(Field(at, 2), value); }
    void PatchU32Be(size_t at, uint64_t value) { StoreBigEndian(Field(at, 4), value); }
    void PatchU16Le(size_t at, uint64_t value) { StoreLittleEndian(Field(at, 2), value); }
    void PatchU32Le(size_t at, uint64_t value) { StoreLittleEndian(Field(at, 4), value); }

    // Steps over the next `count` bytes and returns them for the caller to fill.
    MutableByteSpan Claim(size_t count)
    {
        m_position += count;
        return Field(m_position - count, count);
    }

private:
    MutableByteSpan Field(size_t at, size_t count)
    {
        if (at + count > m_bytes.size())
            m_bytes.resize(at + count);
        return {m_bytes.data() + at, count};
    }

    static void StoreBigEndian(MutableByteSpan field, uint64_t value)
    {
        for (size_t i = field.size(); i > 0; --i, value >>= 8)
            field[i - 1] = uint8_t(value);
    }

    static void StoreLittleEndian(MutableByteSpan field, uint64_t value)
    {
        for (size_t i = 0; i < field.size(); ++i, value >>= 8)
            field[i] = uint8_t(value);
    }

    LByteBuffer m_bytes;
    size_t m_position = 0;
};

} // namespace tolvane
