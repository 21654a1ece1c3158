/*
 * Classifies the files that users offer, reads their sizes and creation times, and puts lists of
 * them in order. The extension tests judge by the name alone. NaturalCompare walks two names
 * together, taking runs of digits through TakeDigits and CompareNumbers and other bytes through
 * TakeUpperCase. SortNaturally is built on it, while SortByFileName compares plain bytes.
 */
#include "app/compilation/source_files.h"

#include "audio/audio_extensions.h"
#include "base/path.h"
#include "burn/fs/file_system.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace tolvane {
namespace {

constexpr std::string_view kNonMediaExtensions[] = {".ini", ".db",  ".zip", ".pdf", ".dll", ".exe",  ".iso",
                                                    ".img", ".txt", ".bmp", ".jpg", ".htm", ".html", ".png",
                                                    ".gif", ".pcm", ".pcx", ".pnm", ".ras", ".swf"};

constexpr std::string_view kCommonAudioExtensions[] = {
    ".mp3", ".wav", ".wma", ".flac", ".ogg", ".au",  ".aac", ".aiff", ".amr", ".m4a", ".ape", ".msv", ".mid",
    ".dvf", ".dvs", ".dss", ".voc",  ".shn", ".mpc", ".spx", ".moh",  ".act", ".ram", ".dct", ".m4r"};

// The lists overlap: ".gif" and ".swf" are also among the non-media extensions, and ".ogg" among
// the common audio ones. More than one test can hold for a path, so the order in which a caller
// asks matters.
constexpr std::string_view kVideoExtensions[] = {
    ".264",  ".3g2",  ".3gp",    ".3gpp", ".amv",  ".asf",  ".asx", ".avi",   ".bik",  ".dat",  ".dav",   ".div",
    ".divx", ".dv",   ".dvr-ms", ".evo",  ".f4v",  ".flc",  ".flv", ".gif",   ".h264", ".hevc", ".hdmov", ".k3g",
    ".kmv",  ".m1v",  ".m2p",    ".m2t",  ".m2ts", ".m2v",  ".m4v", ".mjpeg", ".mkv",  ".mod",  ".moov",  ".mov",
    ".mp4",  ".mp4v", ".mpe",    ".mpeg", ".mpg",  ".mqv",  ".mts", ".mtv",   ".mxf",  ".nsv",  ".nut",   ".ogg",
    ".ogm",  ".ogv",  ".prores", ".rm",   ".rmvb", ".rv",   ".swf", ".thp",   ".tod",  ".ts",   ".ts4",   ".vob",
    ".vro",  ".webm", ".wmv",    ".wtv",  ".xmv",  ".xvid", ".y4m"};

template <typename T>
int Compare(const T& a, const T& b)
{
    return a < b ? -1 : b < a;
}

std::string_view TakeDigits(std::string_view& text)
{
    const std::string_view digits = text.substr(0, text.find_first_not_of("0123456789"));
    text.remove_prefix(digits.size());
    return digits;
}

// As text, so that no number is too long.
int CompareNumbers(std::string_view a, std::string_view b)
{
    // Leading zeros carry no value, and std::min turns the npos of an all-zero run into its whole
    // length. What is left compares by length, then by text: "010" becomes "10" and follows "9",
    // as two digits outrank one.
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    return Compare(std::pair(a.size(), a), std::pair(b.size(), b));
}

// The text must not be empty. The signed result puts bytes from 0x80 up, as in UTF-8 letters
// beyond ASCII, before the ASCII ones.
int8_t TakeUpperCase(std::string_view& text)
{
    const char byte = text.front();
    text.remove_prefix(1);
    return static_cast<int8_t>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
}

} // namespace

uint64_t GetRoundedFileSize(const std::string& path)
{
    return LFileSystemNode(path, false, GetFileSize(path).value_or(0), 0).RoundedSize();
}

LDateTime GetFileCreationTime(const SourceFile& file)
{
    struct statx status = {};
    // statx can succeed on a volume that keeps no creation time, so the mask it returns is tested
    // too.
    const bool known =
        statx(AT_FDCWD, file.path.c_str(), 0, STATX_BTIME, &status) == 0 && status.stx_mask & STATX_BTIME;
    return known ? status.stx_btime.tv_sec : file.info.modified;
}

bool IsHiddenFromMediaDiscs(std::string_view name)
{
    return name.starts_with('.') || name.starts_with("__MACOSX");
}

bool IsCorrectionFileOf(std::string_view name, const LStringList& names)
{
    if (!HasExtension(name, ".wvc"))
        return false;
    // Without its last letter the name is that of the hybrid file: "song.wvc" looks for "song.wv".
    const std::string_view stem = name.substr(0, name.size() - 1);
    return std::ranges::any_of(names, [&](const std::string& other) { return EqualsNoCase(other, stem); });
}

bool HasNonMediaExtension(std::string_view path)
{
    return HasAnyExtension(path, kNonMediaExtensions);
}

bool HasVideoExtension(std::string_view path)
{
    return HasAnyExtension(path, kVideoExtensions);
}

bool HasCommonAudioExtension(std::string_view path)
{
    return HasAnyExtension(path, kCommonAudioExtensions);
}

bool HasAudioExtension(std::string_view path)
{
    return HasCommonAudioExtension(path) ||
           (!HasExtension(path, ".mp4") && IsInAudioExtensionList(StrToLower(GetFileExtension(path))));
}

int NaturalCompare(std::string_view a, std::string_view b)
{
    while (!a.empty() && !b.empty()) {
        if (IsDigit(a.front()) && IsDigit(b.front())) {
            const std::string_view first = TakeDigits(a);
            const std::string_view second = TakeDigits(b);
            if (const int order = CompareNumbers(first, second))
                return order;
            // Equal numbers of different lengths are told apart only where both names end: "a1"
            // comes before "a01", but "a1b" and "a01b" compare as 0.
            if (a.empty() && b.empty())
                return Compare(first.size(), second.size());
        } else if (const int order = Compare(TakeUpperCase(a), TakeUpperCase(b))) {
            return order;
        }
    }
    return Compare(a.size(), b.size());
}

void SortNaturally(LStringList& names)
{
    // Stable, so names that compare as 0, such as "A.mp3" and "a.mp3", keep the order they came
    // in.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return NaturalCompare(a, b) < 0; });
}

void SortByFileName(LStringList& paths)
{
    std::stable_sort(paths.begin(), paths.end(),
                     [](const std::string& a, const std::string& b) { return GetFileName(a) < GetFileName(b); });
}

} // namespace tolvane
