// Made-up quantiser tables for the dictation codec, whose real ones we cannot ship.
#pragma once

#include "audio/readers/dss_file.h"
#include "base/file.h"
#include "base/path.h"
#include "services/components/components.h"

namespace tolvane::test {

// With these tables code n is a gain of 1000 n, a pitch gain of n / 2, and a reflection coefficient of n / 2.
inline bool InstallDssTables()
{
    std::string text;
    const auto add = [&](const std::string& name, int bits, double step) {
        text += name;
        for (int code = 0; code < 1 << bits; ++code)
            text += FormatString(" %g", code * step);
        text += '\n';
    };
    for (const auto& [mode, widths] :
         {std::pair("mode0", std::string("55444444333333")), {"mode6", "7766555554444333"}}) {
        add(FormatString("%s.pitch", mode), widths.size() == 14 ? 5 : 6, 0.5);
        add(FormatString("%s.gain", mode), 6, 1000);
        for (size_t i = 0; i < widths.size(); ++i)
            add(FormatString("%s.k%d", mode, i), widths[i] - '0', 0.5);
    }
    return WriteWholeFile(PathCombine(*GetComponentsFolder(), kDssTablesComponent), text);
}

} // namespace tolvane::test
