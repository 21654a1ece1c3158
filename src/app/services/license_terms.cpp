#include "app/services/license_terms.h"

#include "audio/codec_notices.h"
#include "base/format.h"

namespace tolvane {
namespace {

constexpr std::string_view kProductTerms =
    "Tolvane is provided as it is, without warranty of any kind. Use it only to copy what you have the right to "
    "copy.\r\n\r\nIt is linked with the following libraries, each of which is under a licence of its own.";

struct Library {
    std::string_view name;
    std::string_view licence;
    std::string_view homePage;
};

constexpr Library kLibraries[] = {
    {"the x264 encoder, through FFmpeg", "the GPL version 2 or later", "https://www.videolan.org/developers/x264.html"},
    {"the x265 encoder, through FFmpeg", "the GPL version 2 or later", "https://www.x265.org"},
    {"Qt 6", "the LGPL version 3", "https://www.qt.io"},
    {"libheif", "the LGPL version 3 or later", "https://github.com/strukturag/libheif"},
    {"LibRaw", "the LGPL version 2.1 or the CDDL version 1.0", "https://www.libraw.org"},
    {"libtiff", "the libtiff licence", "https://libtiff.gitlab.io/libtiff/"},
    {"libpng", "the PNG Reference Library License version 2", "http://www.libpng.org/pub/png/libpng.html"},
    {"libpulse", "the LGPL version 2.1 or later", "https://www.freedesktop.org/wiki/Software/PulseAudio/"},
    {"libudev", "the LGPL version 2.1 or later", "https://systemd.io"},
    {"libxkbcommon, which reads keyboard layouts", "the MIT licence", "https://xkbcommon.org"},
    {"libglvnd, which dispatches OpenGL calls", "the MIT licence", "https://gitlab.freedesktop.org/glvnd/libglvnd"},
    {"OpenSSL", "the Apache License version 2.0", "https://www.openssl.org"},
    {"libcurl", "the curl licence", "https://curl.se"},
    {"Expat", "the MIT licence", "https://libexpat.github.io"},
    {"libzip", "the three-clause BSD licence", "https://libzip.org"},
    {"zlib", "the zlib licence", "https://zlib.net"},
    {"{fmt}", "the MIT licence", "https://fmt.dev"},
};

} // namespace

std::string BuildLicenseTerms()
{
    LStringList notices = GetCodecNotices();
    notices.emplace(notices.begin(), kProductTerms);
    for (const Library& library : kLibraries)
        notices.push_back(
            FormatString("This application uses %s, under %s.\r\n%s", library.name, library.licence, library.homePage));
    return Join(notices, "\r\n\r\n===================\r\n\r\n");
}

} // namespace tolvane
