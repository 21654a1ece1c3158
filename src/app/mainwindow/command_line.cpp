/*
 * Turns the arguments into a CommandLine: fields for options, and steps, kept in order, for
 * actions such as adding a path or setting the label. The kSwitches table tells what value a
 * switch takes and which function stores it; parsing and making paths absolute both go by it. A
 * wrong argument does not stop the parse, and the first fault of each sort is kept for the caller.
 * ListCopies::Take replaces a list that can be read only once with the path of a temporary copy.
 */
#include "app/mainwindow/command_line.h"

#include "app/compilation/disc_types.h"
#include "app/dialogs/volume_label.h"
#include "app/mainwindow/window_tables.h"
#include "app/messages.h"
#include "app/startup/startup_switches.h"
#include "base/descriptor.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/interruption.h"
#include "base/path.h"
#include "burn/device/burn_settings.h"
#include "burn/device/burner_list.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

using Action = CommandLine::Action;
using enum CompilationType;

struct TypeName {
    std::string_view name;
    CompilationType type;
    bool switchesAnywhere = false; // also as a later "-type"
};

// Several names may share a type, as "dvd" and "datadvd" do. "data" is missing because it has no
// fixed type; ReadType handles it apart.
constexpr TypeName kTypeNames[] = {
    {"audio", AudioCd, true},        {"datacd", DataCdIso},         {"dvd", DataDvdIso, true},
    {"datadvd", DataDvdIso},         {"hddvd", DataHdDvdIso},       {"datahddvd", DataHdDvdIso},
    {"bluray", DataBluRayIso, true}, {"databluray", DataBluRayIso}, {"udfdvd", DataDvdUdf},
    {"udfhddvd", DataHdDvdUdf},      {"udfbluray", DataBluRayUdf},  {"videodvd", VideoDvd},
    {"videobluray", VideoBluRay},
};

// Compares whole names without regard to case, so "-BURN" finds "-burn". Null means no match;
// otherwise the pointer leads into the table itself.
template <typename Entry, size_t Count>
const Entry* FindByName(const Entry (&table)[Count], std::string_view name)
{
    const Entry* found =
        std::find_if(table, table + Count, [&](const Entry& entry) { return EqualsNoCase(entry.name, name); });
    return found == table + Count ? nullptr : found;
}

// Only the first wrong value is kept; later ones leave it untouched.
void RefuseValue(CommandLine& line, std::string_view name, std::string_view value, std::string_view rule)
{
    if (!line.wrongValue)
        line.wrongValue = {std::string(name), std::string(value), std::string(rule)};
}

// The whole text is the number, and it is in the range.
std::optional<int> ReadWholeNumber(std::string_view text, int lowest, int highest)
{
    int number = 0;
    // from_chars skips no spaces and takes no plus sign, so " 5" and "+5" are refused. "5x" fails
    // because the end is not reached, and a number too large for an int comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < lowest || number > highest)
        return std::nullopt;
    return number;
}

std::string ListTypeNames()
{
    std::string names;
    for (const TypeName& entry : kTypeNames)
        names += std::string(entry.name) + ", ";
    return names + "or data";
}

// The first valid type sets the disc; a later one can only add a switching step, and only for
// names marked for it. "-type audio -type dvd" starts as an audio CD and then switches to a data
// DVD, while a later "videodvd" or "data" is passed over.
void ReadType(CommandLine& line, const std::string& value)
{
    const TypeName* entry = FindByName(kTypeNames, value);
    if (!entry && !EqualsNoCase(value, "data")) {
        RefuseValue(line, "-type", value, "the kind of disc is one of " + ListTypeNames());
    } else if (line.type || line.typeFollowsDisc) {
        if (entry && entry->switchesAnywhere)
            line.steps.push_back({Action::SwitchType, {}, int(entry->type)});
    } else if (entry) {
        line.type = entry->type;
    } else {
        line.typeFollowsDisc = true;
    }
}

void ReadCopies(CommandLine& line, const std::string& value)
{
    if (const std::optional<int> copies = ReadWholeNumber(value, 1, kMostCopies))
        line.steps.push_back({Action::SetCopies, {}, *copies});
    else
        RefuseValue(line, "-copies", value,
                    FormatString("the number of copies is a whole number from 1 to %d", kMostCopies));
}

void ReadNormalizeLevel(CommandLine& line, const std::string& value)
{
    if (const std::optional<int> level = ReadWholeNumber(value, 0, kHighestNormalizeLevel))
        line.steps.push_back({Action::SetNormalizeLevel, {}, *level});
    else
        RefuseValue(line, "-normalize", value,
                    FormatString("the level is a whole percentage from 0 to %d, and 0 turns normalising off",
                                 kHighestNormalizeLevel));
}

// By the rules of the dialogs that edit a label.
void ReadLabel(CommandLine& line, const std::string& value)
{
    // The trimmed label is checked and stored, but a refusal quotes the value as it was given.
    std::string label = TrimSpaces(value);
    if (const LabelFault fault = CheckLabelRules(label); fault != LabelFault::None)
        RefuseValue(line, "-label", value, GetLabelRule(fault));
    else
        line.steps.push_back({Action::SetLabel, std::move(label)});
}

// The action is a template argument so that each instance fits the plain function pointer in
// Switch. An empty value adds no step, except for Clear, which takes none.
template <Action kAction>
void AddStep(CommandLine& line, const std::string& value)
{
    if (kAction == Action::Clear || !value.empty())
        line.steps.push_back({kAction, value});
}

// kField points to a member of CommandLine. A repeated switch overwrites the earlier value, so the
// last one counts.
template <auto kField>
void StoreValue(CommandLine& line, const std::string& value)
{
    line.*kField = value;
}

// "-hide" and "-show" write the same field, so the later one wins.
template <auto kField, bool kValue = true>
void SetFlag(CommandLine& line, const std::string&)
{
    line.*kField = kValue;
}

void Ignore(CommandLine&, const std::string&) {}

// MakePathsAbsolute leaves Text as it is, resolves Path, and resolves DriveOrPath only when it
// names no burner.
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
    {"-normalize", Value::Text, ReadNormalizeLevel},
    {"-clear", Value::None, AddStep<Action::Clear>},
    {"-label", Value::Text, ReadLabel},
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
    {"-version", Value::None, Ignore}, // a line that holds it asks for the version alone
};

} // namespace

// A known switch is recognised before anything else, even if a file has the same name. Another
// argument with a leading dash is a path if such a file exists, and an unknown switch if not.
// Whatever else is not empty becomes a project to load or a path to add.
CommandLine ParseCommandLine(const LStringList& arguments)
{
    CommandLine line;
    std::optional<std::string> project;
    size_t restFrom = 0;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (const Switch* found = FindByName(kSwitches, argument)) {
            // The next argument is consumed only if it is neither empty nor a switch. "-label
            // -burn" therefore reports "-label" as lacking its value and still obeys "-burn".
            if (found->value == Value::None)
                found->read(line, {});
            else if (index + 1 < arguments.size() && !FindByName(kSwitches, arguments[index + 1]) &&
                     !arguments[index + 1].empty())
                found->read(line, arguments[++index]);
            else if (!line.switchWithoutValue)
                line.switchWithoutValue = argument;
        } else if (argument.starts_with('-') && !FileExists(argument)) {
            if (!line.unknownSwitch)
                line.unknownSwitch = argument;
        } else if (!argument.empty()) {
            line.steps.push_back(
                {HasExtension(argument, kProjectExtension) ? Action::LoadProject : Action::AddPath, argument});
        }
        // Only the first project counts, whether it came from "-load" or as a bare path. For
        // "-load p -burn" the index has already moved to 1, so the rest begins at 2 and holds
        // "-burn".
        if (!project && !line.steps.empty() && line.steps.back().action == Action::LoadProject) {
            project = line.steps.back().text;
            restFrom = index + 1;
        }
    }
    if (project) {
        LStringList rest;
        std::copy_if(arguments.begin() + ptrdiff_t(restFrom), arguments.end(), std::back_inserter(rest),
                     [](const std::string& argument) { return !argument.empty(); });
        if (!rest.empty())
            line.afterProject = CommandLine::AfterProject{*project, std::move(rest)};
    }
    return line;
}

bool IsHiddenRun(const LStringList& arguments)
{
    // A command API call is never parsed as switches here and does not count as hidden.
    return !IsCommandApiCall(arguments) && ParseCommandLine(arguments).hide.value_or(false);
}

LStringList MakePathsAbsolute(LStringList arguments)
{
    for (size_t index = 0; index < arguments.size(); ++index) {
        const Switch* found = FindByName(kSwitches, arguments[index]);
        // The order of these tests matters. A switch without a value leaves the index alone; for
        // the others it moves on to the value, stops if there is none, and passes over a Text
        // value, such as the 2 in "-copies 2".
        if (found && (found->value == Value::None || ++index == arguments.size() || found->value == Value::Text))
            continue;
        std::string& argument = arguments[index];
        // The name of a burner has to stay as typed; kImageFileDrive as the answer means that the
        // value is treated as a path.
        const bool isDrive =
            found && found->value == Value::DriveOrPath && FindBurnerIndexByName(argument) != kImageFileDrive;
        // With a leading dash it is a path only if that file exists and it is no switch. A "-" for
        // standard input thus stays as it is, unless a file has that name.
        const bool isPath = !argument.starts_with('-') || (FileExists(argument) && !FindByName(kSwitches, argument));
        if (!isDrive && !argument.empty() && isPath)
            argument = GetAbsolutePath(argument);
    }
    return arguments;
}

namespace {

// As much as a list file may hold.
constexpr size_t kMostListBytes = size_t{1} << 30;

bool IsStandardInput(const struct stat& status)
{
    // Device and inode together identify a file, so standard input is recognised under another
    // path as well.
    struct stat input = {};
    return fstat(STDIN_FILENO, &input) == 0 && input.st_dev == status.st_dev && input.st_ino == status.st_ino;
}

// Only a pipe or standard input, a terminal among them, is read here, once: a file is read where the line runs, and
// a device or a folder is refused there without being opened, since opening some devices does something. Empty for
// what is none of these.
// Opened without waiting, a named pipe that nobody writes to reads as empty rather than holding the launch.
std::optional<Descriptor> OpenOneTimeList(const std::string& path, int& file)
{
    constexpr std::string_view kStandardInput = "-";
    struct stat status = {};
    // A regular file given by its path is left out even when it is also standard input, because it
    // can be read again later.
    const bool isInput = path == kStandardInput ||
                         (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && IsStandardInput(status));
    if (!isInput && !S_ISFIFO(status.st_mode))
        return std::nullopt;
    // For standard input the Descriptor holds -1 and owns nothing, so descriptor 0 is not closed
    // with it. For a pipe, file is valid only as long as the returned Descriptor lives.
    Descriptor opened(isInput ? -1 : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    file = isInput ? STDIN_FILENO : opened.Get();
    // Looked at again through the open descriptor, since the path may have come to name something
    // else after stat.
    if (file < 0 || fstat(file, &status) != 0 || (!isInput && !S_ISFIFO(status.st_mode)))
        return std::nullopt;
    // Not waiting was meant for the open alone. Left on, a writer that pauses would make read
    // fail, and the list would be given up as unreadable.
    if (const int flags = fcntl(file, F_GETFL); flags >= 0)
        fcntl(file, F_SETFL, flags & ~O_NONBLOCK);
    return opened;
}

// Copies the list a piece at a time, however long it is. False, with an empty copy, where it cannot be read to its
// end, or is larger than a list may be.
bool CopyOneTimeList(int file, const std::string& copy)
{
    FileWriter out(copy, FileWriter::Mode::Replace);
    LByteBuffer chunk(64 << 10);
    uint64_t total = 0;
    // A list of exactly 1 GiB still passes: the loop runs once more, reads 0 bytes and closes the
    // copy. A byte more ends the loop, and the list is refused.
    while (total <= kMostListBytes && !IsInterrupted()) {
        const ssize_t count = read(file, chunk.data(), chunk.size());
        if (count == 0)
            return out.Close();
        // A read broken off by a signal is no failure: its -1 counts as 0 bytes below, and the
        // loop tries again unless IsInterrupted ends it.
        if (count < 0 && errno != EINTR)
            break;
        out.Write(ByteSpan(chunk).first(size_t(std::max<ssize_t>(count, 0))));
        total += uint64_t(std::max<ssize_t>(count, 0));
    }
    // The partial copy is dropped before the empty one is written. Take needs a file there to put
    // in place of the value, so that the half-read source is not read again.
    out.Discard();
    (void)WriteWholeFile(copy, std::string_view());
    return false;
}

} // namespace

// The copies live in m_folder, so this object must outlast the reading of the returned arguments.
// Arguments that need no copy come back unchanged.
LStringList ListCopies::Take(LStringList arguments)
{
    if (IsCommandApiCall(arguments))
        return arguments;
    for (size_t index = 0; index + 1 < arguments.size(); ++index) {
        if (!EqualsNoCase(arguments[index], "-list"))
            continue;
        std::string& value = arguments[++index];
        // FindByName is skipped for "-", which stands for standard input; a switch in this place
        // means that "-list" has no value.
        if (value.empty() || (value != "-" && FindByName(kSwitches, value)))
            continue;
        int file = -1;
        const std::optional<Descriptor> opened = OpenOneTimeList(value, file);
        if (!opened)
            continue;
        // What is left of it must not be read later, nor something else of that name in a running instance.
        if (!m_folder)
            m_folder = TemporaryFolder(GetCachesFolder(), "list");
        // The count is a member, so names go on from 1.txt to 2.txt and no copy replaces an
        // earlier one.
        const std::string copy = PathCombine(m_folder.Path(), FormatString("%d.txt", ++m_count));
        if (m_folder && !CopyOneTimeList(file, copy))
            PrintLines(FormatString("Skipped %s: the list cannot be read to its end, or is larger than %s",
                                    EscapeName(value), DescribeByteCount(kMostListBytes)));
        if (m_folder && FileExists(copy))
            value = copy;
    }
    return arguments;
}

CompilationType GetDataTypeForMedia(MediaType media)
{
    // An image file or a disc that cannot be written falls back to a data CD; a writable DVD gives
    // the data DVD type.
    const bool writable = media != MediaType::ImageFile && IsWritableMedia(media);
    return GetDataDiscType(writable ? GetMediaTypeClass(media) : MediaClass::Cd, DataFileSystem::IsoJoliet);
}

} // namespace tolvane
