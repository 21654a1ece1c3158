#include "app/mainwindow/command_line.h"

#include "app/compilation/disc_types.h"
#include "base/path.h"
#include "burn/device/burn_settings.h"
#include "burn/device/burner_list.h"

#include <algorithm>

namespace tolvane {
namespace {

using Action = CommandLine::Action;
using enum CompilationType;

constexpr int kMostCopies = 0xFFFF;

struct TypeName {
    std::string_view name;
    CompilationType type;
    bool switchesAnywhere = false; // also as a later "-type"
};

constexpr TypeName kTypeNames[] = {
    {"audio", AudioCd, true},        {"datacd", DataCdIso},         {"dvd", DataDvdIso, true},
    {"datadvd", DataDvdIso},         {"hddvd", DataHdDvdIso},       {"datahddvd", DataHdDvdIso},
    {"bluray", DataBluRayIso, true}, {"databluray", DataBluRayIso}, {"udfdvd", DataDvdUdf},
    {"udfhddvd", DataHdDvdUdf},      {"udfbluray", DataBluRayUdf},  {"videodvd", VideoDvd},
    {"videobluray", VideoBluRay},
};

template <typename Entry, size_t Count>
const Entry* FindByName(const Entry (&table)[Count], std::string_view name)
{
    const Entry* found =
        std::find_if(table, table + Count, [&](const Entry& entry) { return EqualsNoCase(entry.name, name); });
    return found == table + Count ? nullptr : found;
}

void ReadType(CommandLine& line, const std::string& value)
{
    const TypeName* entry = FindByName(kTypeNames, value);
    if (line.type || line.typeFollowsDisc) {
        if (entry && entry->switchesAnywhere)
            line.steps.push_back({Action::SwitchType, {}, int(entry->type)});
    } else if (entry) {
        line.type = entry->type;
    } else {
        line.typeFollowsDisc = EqualsNoCase(value, "data");
    }
}

void ReadCopies(CommandLine& line, const std::string& value)
{
    if (const int copies = ParseInt(value); copies >= 1)
        line.steps.push_back({Action::SetCopies, {}, std::min(copies, kMostCopies)});
}

template <Action kAction>
void AddStep(CommandLine& line, const std::string& value)
{
    if (kAction == Action::Clear || !value.empty())
        line.steps.push_back({kAction, value, kAction == Action::SetNormalizeLevel ? ParseInt(value) : 0});
}

template <auto kField>
void StoreValue(CommandLine& line, const std::string& value)
{
    line.*kField = value;
}

template <auto kField, bool kValue = true>
void SetFlag(CommandLine& line, const std::string&)
{
    line.*kField = kValue;
}

void Ignore(CommandLine&, const std::string&) {}

enum class Value { None, Text, Path, DriveOrPath };

struct Switch {
    std::string_view name;
    Value value;
    void (*read)(CommandLine&, const std::string& value);
};

constexpr Switch kSwitches[] = {
    {"-type", Value::Text, ReadType},
    {"-drive", Value::DriveOrPath, StoreValue<&CommandLine::drive>},
    {"-copies", Value::Text, ReadCopies},
    {"-normalize", Value::Text, AddStep<Action::SetNormalizeLevel>},
    {"-clear", Value::None, AddStep<Action::Clear>},
    {"-label", Value::Text, AddStep<Action::SetLabel>},
    {"-file", Value::Path, AddStep<Action::AddPath>},
    {"-list", Value::Path, AddStep<Action::AddList>},
    {"-load", Value::Path, AddStep<Action::LoadProject>},
    {"-exit", Value::None, SetFlag<&CommandLine::exit>},
    {"-hide", Value::None, SetFlag<&CommandLine::hide>},
    {"-show", Value::None, SetFlag<&CommandLine::hide, false>},
    {"-erase", Value::None, SetFlag<&CommandLine::erase>},
    {"-burn", Value::None, SetFlag<&CommandLine::burn>},
    {"-isowrite", Value::Path, StoreValue<&CommandLine::imageToWrite>},
    {"-isocreate", Value::Path, StoreValue<&CommandLine::imageToCreate>},
    {"-copy", Value::Text, StoreValue<&CommandLine::copyTarget>},
    // Start-up has dealt with these.
    {"-installer", Value::None, Ignore},
    {"-crashhandler", Value::None, Ignore},
    {"-scheduled_launch", Value::None, Ignore},
    {"-surveysched", Value::None, Ignore},
};

} // namespace

CommandLine ParseCommandLine(const LStringList& arguments)
{
    CommandLine line;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (const Switch* found = FindByName(kSwitches, argument)) {
            if (found->value == Value::None)
                found->read(line, {});
            else if (index + 1 < arguments.size() && !FindByName(kSwitches, arguments[index + 1]) &&
                     !arguments[index + 1].empty())
                found->read(line, arguments[++index]);
            else if (!line.switchWithoutValue)
                line.switchWithoutValue = argument;
        } else if (!argument.empty()) {
            line.steps.push_back(
                {HasExtension(argument, kProjectExtension) ? Action::LoadProject : Action::AddPath, argument});
        }
        if (!line.steps.empty() && line.steps.back().action == Action::LoadProject)
            break;
    }
    return line;
}

bool IsHiddenRun(const LStringList& arguments)
{
    return ParseCommandLine(arguments).hide.value_or(false);
}

LStringList MakePathsAbsolute(LStringList arguments)
{
    for (size_t index = 0; index < arguments.size(); ++index) {
        const Switch* found = FindByName(kSwitches, arguments[index]);
        if (found && (found->value == Value::None || ++index == arguments.size() || found->value == Value::Text))
            continue;
        std::string& argument = arguments[index];
        const bool isDrive =
            found && found->value == Value::DriveOrPath && FindBurnerIndexByName(argument) != kImageFileDrive;
        if (!isDrive && !argument.empty() && !argument.starts_with('-'))
            argument = GetAbsolutePath(argument);
    }
    return arguments;
}

CompilationType GetDataTypeForMedia(MediaType media)
{
    const bool writable = media != MediaType::ImageFile && IsWritableMedia(media);
    return GetDataDiscType(writable ? GetMediaTypeClass(media) : MediaClass::Cd, DataFileSystem::IsoJoliet);
}

} // namespace tolvane
