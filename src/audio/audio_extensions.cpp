/*
 * Tells whether an extension is in a fixed list of sound formats. The list also holds playlists
 * such as ".m3u" and ".pls", and containers such as ".mp4" that may carry video, so a match does
 * not prove that a file is plain sound.
 */
#include "audio/audio_extensions.h"

#include <algorithm>

namespace tolvane {

bool IsInAudioExtensionList(std::string_view extension)
{
    static constexpr std::string_view kExtensions[] = {
        ".8svx", ".al",   ".amb",  ".amr-nb", ".amr-wb", ".au",     ".avr", ".caf",  ".cdda",  ".cdr",    ".cvs",
        ".cvsd", ".cvu",  ".dat",  ".dvms",   ".f32",    ".f4",     ".f64", ".f8",   ".fap",   ".flac",   ".fssd",
        ".gsm",  ".gsrt", ".hcom", ".htk",    ".ima",    ".ircam",  ".la",  ".lpc",  ".lpc10", ".lu",     ".m3u",
        ".m4a",  ".mat",  ".mat4", ".mat5",   ".maud",   ".mp2",    ".mp3", ".mp4",  ".nist",  ".ogg",    ".paf",
        ".pls",  ".prc",  ".pvf",  ".s1",     ".s16",    ".s2",     ".s24", ".s3",   ".s32",   ".s4",     ".s8",
        ".sb",   ".sd2",  ".sds",  ".sf",     ".sl",     ".smp",    ".snd", ".sndr", ".sndt",  ".sou",    ".sox",
        ".sph",  ".sw",   ".txw",  ".u1",     ".u16",    ".u2",     ".u24", ".u3",   ".u32",   ".u4",     ".u8",
        ".ub",   ".ul",   ".uw",   ".vms",    ".voc",    ".vorbis", ".vox", ".w64",  ".wav",   ".wavpcm", ".wv",
        ".wve",  ".xa",   ".xi",
    };
    // Compares whole strings, so ".mat" does not match through ".mat4", and an empty extension
    // gives false. The order of the list does not matter.
    return std::ranges::find(kExtensions, extension) != std::end(kExtensions);
}

} // namespace tolvane
