/*
 * Pins down the helpers for text, encodings, paths, bytes, fractions and dates with literal inputs
 * and results. The tests share no state and can run in any order. Much of it concerns the edges:
 * input that is cut short, malformed, too long or too large must give a defined result instead of
 * a crash or a wrapped number. Where a standard tool does the same conversion, iconv or base64
 * supplies the expected bytes.
 */
#include "base/bits.h"
#include "base/date_time.h"
#include "base/encoding.h"
#include "base/format.h"
#include "base/path.h"
#include "base/rational.h"
#include "base/text.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

using testing::ElementsAre;

TEST(FormatString, AgreesWithPrintf)
{
    EXPECT_EQ(FormatString("%d:%.2d:%02u|%-4s|%4s|%+d|%%|%c", 1, 2, 3U, "a", "b", 4, 'z'), "1:02:03|a   |   b|+4|%|z");
    EXPECT_EQ(FormatString("%.2f %e %g %5.1f", 2.345, 1e10, 0.5F, 3), "2.35 1.000000e+10 0.5   3.0");
    // An argument keeps the width of its own type: int8_t{-1} gives ff, not the ffffffff of a
    // promoted int.
    EXPECT_EQ(FormatString("%04X %x %lld %I64u", 0xAB, int8_t{-1}, INT64_MIN, UINT64_MAX),
              "00AB ff -9223372036854775808 18446744073709551615");
    // A negative width taken from an argument means left-aligned, so -3 pads 7 on the right to
    // three places.
    EXPECT_EQ(FormatString("%*d|%.*s|%.0d", -3, 7, 2, "abc", 5), "7  |ab|5");
}

TEST(FormatString, EncodesAndSurvivesAnyFormat)
{
    EXPECT_EQ(FormatString("%U %H", "a&b é/", "<a href=\"x\">"), "a%26b%20%C3%A9%2F &lt;a href=&quot;x&quot;&gt;");
    // The argument's type decides, not the letter: %d prints "two", and %n prints its argument
    // instead of storing a count. A conversion without an argument gives nothing, and a lone % at
    // the end stays.
    EXPECT_EQ(FormatString("%s %d %n %s|%", 1, "two", 3), "1 two 3 |%");
    // Widths are capped, so a format cannot ask for a huge string.
    EXPECT_EQ(FormatString("%999999999999d", 1).size(), 100'000U);
}

TEST(Text, IsCutBetweenCharacters)
{
    // The limit is in bytes and € takes three: a limit of 3 would end inside it, so it goes whole;
    // 4 just holds it.
    EXPECT_EQ(CutUtf8("a€b", 3), "a");
    EXPECT_EQ(CutUtf8("a€b", 4), "a€");
    // Here characters are counted: 3 + 3 dots + 3 make 9, though they take 15 bytes.
    EXPECT_EQ(ShortenWithEllipsis("äöü-middle-ÄÖÜ", 9), "äöü...ÄÖÜ");
    EXPECT_EQ(GetMenuTextWithoutAccelerator("&Rock && Roll\tCtrl+R"), "Rock & Roll");
}

TEST(Text, ControlCharactersAreEscapedForATerminal)
{
    EXPECT_EQ(EscapeControlCharacters("a\x1b[31mb\a\tc\x7f"), "a\\x1b[31mb\\x07\\x09c\\x7f");
    // The controls of text direction, which make "txt.exe" of "\u202eexe.txt".
    EXPECT_EQ(EscapeControlCharacters("\u202a\u202e\u2066\u2069\u200f|\u2065\u202f"),
              "\\u202a\\u202e\\u2066\\u2069\\u200f|\u2065\u202f");
    // A name is escaped within its message, and the message again as a whole; a backslash of the name stays apart.
    EXPECT_EQ(EscapeName("a\\x1b\x1b"), "a\\x5cx1b\\x1b");
    // Escaping a whole message leaves backslashes alone, so a name that is already escaped passes
    // through unchanged.
    EXPECT_EQ(EscapeControlCharacters(EscapeName("a\\x1b\x1b\t\u202e")), EscapeName("a\\x1b\x1b\t\u202e"));
    // A long name keeps its ends, cut between characters; the mark says how much is gone.
    const std::string start(kMostNameBytes / 2 - 1, 's');
    // Both cuts fall inside a €: the first half has one byte left for it, the second half two.
    // Each is dropped whole, which adds 6 to the count of bytes left out.
    const std::string end = "€" + std::string(kMostNameBytes / 2 - 2, 'e');
    const std::string name = start + "€" + std::string(1 << 20, '\n') + end;
    EXPECT_EQ(EscapeName(name), start + FormatString("[... %d bytes left out ...]", (1 << 20) + 6) +
                                    std::string(kMostNameBytes / 2 - 2, 'e'));
    EXPECT_EQ(EscapeName(std::string(kMostNameBytes, 'a')), std::string(kMostNameBytes, 'a'));
    // A C1 control, a byte that is no UTF-8 and a sequence that was cut; other characters stay.
    EXPECT_EQ(EscapeControlCharacters("\xc2\x9b"
                                      "2J \x9b\xe2\x82 ä€"),
              "\\u009b2J \\x9b\\xe2\\x82 ä€");
    // Forms that only look like UTF-8: an overlong escape, a surrogate and a lead byte past the last character.
    EXPECT_EQ(EscapeControlCharacters("\xe0\x80\x9b|\xed\xa0\x80|\xf5\x80\x80\x80"),
              "\\xe0\\x80\\x9b|\\xed\\xa0\\x80|\\xf5\\x80\\x80\\x80");
}

TEST(Text, SplitsAndMatches)
{
    EXPECT_THAT(Split("a,,b,", ','), ElementsAre("a", "", "b", ""));
    EXPECT_THAT(SplitLines("a\r\n\nb\rc"), ElementsAre("a", "", "b", "c"));
    // The first ".aud" is not the end of the name, so the star has to try a later match.
    EXPECT_TRUE(MatchesWildcard("a.aud.AUD", "*.aud"));
    EXPECT_TRUE(MatchesWildcard("VTS_01_1.VOB", "vts_??_*.vob*"));
    EXPECT_FALSE(MatchesWildcard("a.audinfo", "*.aud"));
}

TEST(Text, NumbersSaturateAndIgnoreWhatFollows)
{
    EXPECT_EQ(ParseNumber(" \t+12abc"), 12);
    EXPECT_EQ(ParseNumber("-99999999999999999999"), INT64_MIN);
    // This is 2^32 + 1, which plain narrowing would turn into 1.
    EXPECT_EQ(ParseInt("4294967297"), INT32_MAX);
    EXPECT_EQ(StringToDouble("16.06\n"), 16.06);
    EXPECT_EQ(StringToDouble("nan"), std::nullopt);
    // Zeros after the point are dropped, but not the one that belongs to 150.
    EXPECT_EQ(FormatDouble(150, 3, 'f', true), "150");
}

TEST(Encoding, AgreesWithIconvAndBase64)
{
    // Characters of one, two, three and four bytes in UTF-8; the last needs a surrogate pair in
    // UTF-16.
    const std::string text = "aé€𝄞";
    const std::string utf16 = RunTool({"iconv", "-t", "UTF-16", WriteTestFile("text", text)});
    EXPECT_EQ(DecodeTextFile(AsBytes(utf16)), text);
    EXPECT_EQ(Utf8ToUtf16(text), u"aé€𝄞");

    const std::string windows = "\x80\x85\x8C\x93\x99\x9F\xE9";
    EXPECT_EQ(Windows1252ToUtf8(windows), RunTool({"iconv", "-f", "CP1252", WriteTestFile("windows", windows)}));

    // The sizes leave 0, 1 and 2 bytes after the last group of three, which covers no padding, two
    // signs and one.
    for (const size_t size : {30, 31, 32}) {
        const LByteBuffer bytes = NoiseBytes(size);
        EXPECT_EQ(Base64Encode(bytes), RunTool({"base64", "-w0", WriteTestFile("bytes", bytes)}));
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes);
    }
}

TEST(Encoding, DamagedTextStaysReadable)
{
    // In order: an overlong form, a surrogate, a sequence cut short and a value above U+10FFFF.
    for (const char* damaged : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(IsValidUtf8(damaged));
    // A stray byte is read as a single-byte character, so E9 becomes é; a lone surrogate turns
    // into U+FFFD.
    EXPECT_EQ(Utf8ToUtf16("caf\xE9!"), u"café!");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, 'a'}), "\uFFFDa");
}

TEST(Encoding, QueryStringsDropWhatNamesNothingOrIsCutShort)
{
    EXPECT_EQ(ParseQueryString("a=1&b=x%20y&=z&c"), (LStringMap{{"a", "1"}, {"b", "x y"}, {"c", ""}}));
    // A character that is no hex digit counts as 0: %4G is 0x40, "@", and %z1 is 0x01. Zero bytes
    // are dropped, which leaves %00 without a name, and the cut %4 gives an empty value.
    EXPECT_EQ(ParseQueryString("a=1+%26&%00=x&d=%4&e=%4a%4G%z1"),
              (LStringMap{{"a", "1 &"}, {"d", ""}, {"e", "J@\x01"}}));
    const std::pair<std::string_view, std::string_view> decoded[] = {
        {"ab%4", "ab"}, {"ab%", "ab"}, {"a%00b", "ab"}, {"a%zzb", "ab"}, {"%C3%A9+%2b", "\xC3\xA9 +"}};
    for (const auto& [text, result] : decoded)
        EXPECT_EQ(UrlDecode(text), result) << text;
}

TEST(Paths, AreTakenApartAndNeverCut)
{
    // The folder is longer than usual name limits and has a dot, which must not pass for the
    // file's extension. A backslash is an ordinary character in a name.
    const std::string folder = "/" + std::string(300, 'x') + ".d";
    EXPECT_EQ(GetFolderPath(PathCombine(folder, "a\\b", ".mp3")), folder);
    EXPECT_EQ(GetFileTitle(folder + "/a\\b.c.mp3"), "a\\b.c");
    EXPECT_EQ(GetFileTitle("/.profile"), ".profile");
    EXPECT_EQ(GetFolderPath("/a"), "/");
    EXPECT_EQ(ChangeFileExtension(folder + "/a", ".wav"), folder + "/a.wav");
    EXPECT_EQ(SanitizeFileName("/../a:b\n.txt"), "ab.txt");
}

// Paths that are normal already are joined as they are; the others are normalised first.
TEST(Paths, ResolveToOneNormalForm)
{
    // A ".." at the root stays there, and an absolute path replaces the folder. Names that merely
    // begin or end with dots are kept.
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"/a/b", "../c/./d/", "/a/c/d"},
        {"/a/b", "c/d", "/a/b/c/d"},
        {"/", "c", "/c"},
        {"/", "..", "/"},
        {"", "c/d", "c/d"},
        {"a", "c", "a/c"},
        {"/a/b", "/c/d", "/c/d"},
        {"/a/b", "/c//d/", "/c/d"},
        {"/a/b/", "c", "/a/b/c"},
        {"/a/./b/..", "c", "/a/c"},
        {"/a", "c//d", "/a/c/d"},
        {"/a", ".", "/a"},
        {"/a", "", "/a"},
        {"/a", "..c/d..", "/a/..c/d.."},
        {"/a", "c\\..\\d", "/a/c\\..\\d"},
    };
    for (const auto& [folder, path, resolved] : cases)
        EXPECT_EQ(ResolveRelativePath(folder, path), resolved) << folder << " " << path;
}

TEST(Bytes, ReadersStopAtTheEndOfTheirInput)
{
    const LByteBuffer bytes = {0x12, 0x34, 0x00, 0x2F, 0xFF};
    ByteReader in(bytes);
    // The sub-reader has its own end and its own error state: reading past its two bytes gives 0
    // and fails it, while the outer reader stays good.
    ByteReader record = in.Sub(2);
    EXPECT_EQ(record.U16Le(), 0x3412);
    EXPECT_EQ(record.U8(), 0);
    EXPECT_TRUE(in.Ok() && !record.Ok());
    EXPECT_FALSE(in.Sub(SIZE_MAX).Ok());

    // The input starts 0001 001 000110100. Unary counts the zeros before a one and consumes that
    // one too: 3, then 001 is 1, then nine bits are 0x34. Ten zeros and a one follow, and the last
    // 13 bits start with 0, so they are positive. Nothing is left for the final Unary.
    BitReader bits(bytes);
    EXPECT_EQ(bits.Unary(), 3U);
    EXPECT_EQ(bits.Bits(3), 1U);
    EXPECT_EQ(bits.Bits(9), 0x34U);
    EXPECT_EQ(bits.Unary(), 10U);
    EXPECT_EQ(bits.SignedBits(13), 0xFFF);
    EXPECT_TRUE(bits.Ok());
    bits.Unary();
    EXPECT_FALSE(bits.Ok());
}

TEST(Bytes, WritersPackPatchAndPad)
{
    ByteWriter out;
    // Holds the place of the total size, which is known only at the end and patched in as 12.
    out.U16Be(0);
    BitWriter bits(out);
    // Only the low three bits count, 101. With the 33 bits after them that makes 36, so B0 00 00
    // 00 and a half byte 0001 padded to 10. One FF then fills up to 8 bytes, and U16Both writes
    // the little-endian form before the big-endian one.
    bits.Bits(3, 0xFD);
    bits.Bits(33, 0x1'0000'0001);
    bits.AlignToByte();
    out.Align(4, 0xFF);
    out.U16Both(0x0102);
    out.PatchU16Be(0, out.Size());
    EXPECT_THAT(out.Take(), ElementsAre(0, 12, 0xB0, 0, 0, 0, 0x10, 0xFF, 2, 1, 1, 2));
}

TEST(Numbers, FractionsStayInRange)
{
    // The picture may be no wider than 16:9 as shown: 720/576 * 64/45 is 16/9.
    EXPECT_EQ(LimitSampleAspect({16, 9}, 720, 576), (LRational{64, 45}));
    EXPECT_EQ(LimitSampleAspect({0, 0}, 720, 576), (LRational{1, 1}));
    // The bound of 255 holds for numerator and denominator alike: 333/106 is closer, but 333 is
    // too large.
    EXPECT_EQ(MakeRational(314159265, 100000000, 255), (LRational{22, 7}));
    // Halves round away from zero, and a negative divisor is allowed.
    EXPECT_EQ(Rescale(-3, 1, 2), -2);
    EXPECT_EQ(Rescale(3, 1, -2), -2);
    // The product exceeds 64 bits, though the result, a division by 300, fits.
    EXPECT_EQ(Rescale(INT64_MAX / 2, 90'000, 27'000'000), 15'372'286'728'091'293);
}

TEST(Dates, MonthsAreAddedWithinTheirLength)
{
    // The second argument moves by months: December 31 plus 2 would be February 31 and becomes the
    // 29th of a leap year. Minus 1 from January below goes back into the year before.
    EXPECT_EQ(AddDaysToTime(MakeTime(2023, 12, 31, 13), 2), ParseDateTime("24-02-29", "13:00:00"));
    EXPECT_EQ(FormatDateYmd(AddDaysToTime(MakeTime(2024, 1, 15), -1)), "2023-12-15");
    EXPECT_EQ(ParseDateTime("soon", ""), std::nullopt);
}

} // namespace
} // namespace tolvane::test
