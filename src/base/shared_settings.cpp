/*
 * Stores each value as a "value" attribute two levels below the root of one XML file: a section
 * element, then a key element. A read loads the whole file and looks in that copy. A write locks
 * the shared folder, loads, changes one attribute and writes the whole document back; loading only
 * after the lock is held keeps two writers from dropping each other's values.
 */
#include "base/shared_settings.h"

#include "base/descriptor.h"
#include "base/file.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/settings_file.h"
#include "base/text.h"
#include "base/xml.h"

#include <atomic>

namespace tolvane {
namespace {

constexpr std::string_view kSharedSettingsFile = "SharedSettings.xml";
constexpr int kSharedLockTimeoutMs = 10'000;

LXmlNode& FindOrAddChild(LXmlNode& parent, std::string_view name)
{
    LXmlNode* child = parent.FindChild(name);
    return child ? *child : parent.AddChild(name);
}

LXmlNode LoadSharedSettings()
{
    return LoadXmlFile(GetSharedDataPath(kSharedSettingsFile)).root.value_or(LXmlNode{"SharedSettings"});
}

} // namespace

std::string ReadSharedSetting(std::string_view section, std::string_view key, std::string_view fallback)
{
    LXmlNode root = LoadSharedSettings();
    // A section or key that is missing is added to the local tree only, so a read leaves the file
    // as it was.
    return FindOrAddChild(FindOrAddChild(root, section), key).GetAttribute("value", fallback);
}

bool WriteSharedSetting(std::string_view section, std::string_view key, std::string_view value)
{
    // The lock is on the folder, so it does not depend on the settings file being there yet.
    const Descriptor lock = OpenForReading(GetSharedFolder());
    if (!LockFileWithRetry(lock.Get(), LockKind::Exclusive, kSharedLockTimeoutMs))
        return false;

    LXmlNode root = LoadSharedSettings();
    FindOrAddChild(FindOrAddChild(root, section), key).SetAttribute("value", value);

    // A name that no element can have would cost every product all its values.
    const std::string document = root.WriteDocument();
    if (!LXmlNode::Parse(document).root)
        return false;
    const std::string path = GetSharedDataPath(kSharedSettingsFile);
    if (WriteWholeFile(path, document))
        return true;
    // Taken before anything else runs, since later calls may change errno.
    const int error = errno;
    static std::atomic<bool> said = false;
    // exchange() lets one thread through, once in the life of the process; later failures only
    // return false.
    if (!said.exchange(true)) {
        ReportSettingsProblem(FormatString("Tolvane cannot keep the settings that it shares with its sibling "
                                           "programs in %s: %s.",
                                           EscapeName(path), SystemErrorText(error)));
    }
    return false;
}

} // namespace tolvane
