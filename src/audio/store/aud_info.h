// The ".audinfo" file, which tells the format of the ".aud" file beside it and perhaps what that was decoded from.
#pragma once

#include <optional>
#include <string>

namespace tolvane {

struct StoredFormat {
    int sampleRate = 0;
    int channels = 0;
};

bool WriteAudInfo(const std::string& path, const StoredFormat& format);
std::optional<StoredFormat> ReadAudInfoFormat(const std::string& path);

// True when it names a source file that still has the recorded size and time.
bool AudInfoMatchesSource(const std::string& path);

} // namespace tolvane
