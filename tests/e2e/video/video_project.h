// A project file for a video disc with one of the installed menus.
#pragma once

#include "base/folders.h"
#include "base/format.h"
#include "base/xml.h"
#include "burn/compilation_type.h"
#include "tests/support/files.h"

namespace tolvane::test {

// Two titles, of which the first has two chapters. A background, when given, takes the place of the template's own.
inline std::string WriteVideoProject(CompilationType type, const std::string& clip, const std::string& templateName,
                                     const std::string& background = {})
{
    const std::string folder = GetInstalledDataPath("templates/" + templateName);
    LXmlNode menu = *LoadXmlFile(folder + "/template.xml").root;
    menu.AddChild("BaseFolder", folder);
    if (!background.empty())
        menu.FindChild("menu")->FindChild("background")->SetAttribute("file", background);
    return WriteTestFile("film.tvp", FormatString(R"(<TolvaneProject type="%d"><VideoList>
        <Video name="One" file="%s"><ChapterPoint>0:00:03.00</ChapterPoint></Video><Video name="Two" file="%s"/>
        </VideoList><MenuTemplate>%s</MenuTemplate></TolvaneProject>)",
                                                  type, clip, clip, menu.Write()));
}

} // namespace tolvane::test
