// The ID3 tags that the MP3 files we encode carry: version 2.3 in front of the sound, version 1.1 behind it, so that
// players old and new show what the track is.
#pragma once

#include "base/bytes.h"

#include <string>

namespace tolvane {

// UTF-8 texts. What is empty, or 0, is left out.
struct Id3TagFields {
    std::string title;
    std::string artist;
    std::string album;
    std::string genre;
    int trackNumber = 0;
    int trackCount = 0;

    bool IsEmpty() const
    {
        return title.empty() && artist.empty() && album.empty() && genre.empty() && trackNumber <= 0;
    }
};

// Empty when the fields are.
LByteBuffer MakeId3v2Tag(const Id3TagFields& fields);
// 128 bytes; texts that ISO 8859-1 cannot hold have "?" for those characters, and are cut to their fields.
LByteBuffer MakeId3v1Tag(const Id3TagFields& fields);

// Writes the sound of an MP3 file with these tags in place of those that it had. False when either file fails.
bool CopyMp3WithTags(const std::string& from, const std::string& to, const Id3TagFields& fields);

} // namespace tolvane
