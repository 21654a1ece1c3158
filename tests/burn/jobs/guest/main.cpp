// Drives the burn engine on the first real drive, for the test that runs under tools/with-recorder.
//
//     recorder_guest scan | status | burn FILE... | save IMAGE
#include "base/file_system.h"
#include "burn/device/burn_settings.h"
#include "burn/device/burner_list.h"
#include "burn/device/mmc_queries.h"
#include "burn/jobs/data_disc_job.h"
#include "burn/jobs/disc_file_job.h"

#include <cstdio>

using namespace tolvane;

namespace {

// Prints a line such as "GUEST RECORDER: blank DVD+R" for each drive listed, which the kernel test
// looks for in this wording. An empty list prints nothing and still ends as success.
BurnErrorCode Scan(LTaskContext& task)
{
    BurnerList list;
    ScanBurnDrives(task, list);
    for (const Burner& burner : list.burners) {
        std::puts(
            FormatString("%s: %s %s", burner.name, burner.blank ? "blank" : "used", GetMediaTypeName(burner.mediaType))
                .c_str());
    }
    return {};
}

// What the first drive tells of its tray and disc, where it tells it.
BurnErrorCode Status(LTaskContext& task)
{
    DriveConnection drive(task);
    // The queries below need the open drive. A failure here leaves before any line is printed, and
    // main reports it.
    if (BurnErrorCode error = drive.Open(0, DriveAccess::Shared); error.Failed())
        return error;
    // An empty answer stays apart from a plain no: a drive that does not know the command gives
    // "not told", not "closed" or "absent".
    const auto told = [](std::optional<bool> answer, const char* yes, const char* no) {
        return answer ? (*answer ? yes : no) : "not told";
    };
    std::puts(FormatString("%s: tray %s, disc %s", GetBurnerNameByIndex(0),
                           told(mmc::IsTrayOpen(drive), "open", "closed"),
                           told(mmc::IsDiscPresent(drive), "present", "absent"))
                  .c_str());
    return {};
}

BurnErrorCode Burn(LTaskContext& task, std::span<const std::string> files)
{
    // The job below is not handed these settings, so they must be saved before it runs.
    LDiskBurnSettings{.loadEject = false, .verify = true}.Save();
    LAbstractFileSystem tree("Guest");
    // A file whose size cannot be read is entered with size 0 instead of ending the burn here.
    for (const std::string& file : files)
        tree.GetRoot().AddFile(file, GetFileSize(file).value_or(0), GetCurrentTime());
    DataDiscBurnJob job(tree, "", CompilationType::DataDvdHybrid);
    WriteDataDisc(task, job);
    return job.error;
}

BurnErrorCode Save(LTaskContext& task, const std::string& image)
{
    DiscFileJob job(image);
    SaveDiscAsIsoImage(task, job);
    return job.error;
}

// Whatever fits no command falls through to the scan, such as "burn" without a file or "save" with
// two images.
BurnErrorCode Run(std::span<const std::string> arguments)
{
    LSilentTaskContext task;
    if (arguments.size() >= 2 && arguments[0] == "burn")
        return Burn(task, arguments.subspan(1));
    if (arguments.size() == 2 && arguments[0] == "save")
        return Save(task, arguments[1]);
    if (arguments.size() == 1 && arguments[0] == "status")
        return Status(task);
    return Scan(task);
}

} // namespace

int main(int count, char** arguments)
{
    // The program's own name is dropped: "burn a b" gives a list of three, of which Burn gets the
    // last two.
    const BurnErrorCodeData outcome = Run(LStringList(arguments + 1, arguments + count)).first;
    if (outcome.code != BurnError::None) {
        std::printf("%s (%02x/%02x/%02x)\n", FormatBurnErrorLine(outcome).c_str(), outcome.senseKey, outcome.asc,
                    outcome.ascq);
    }
    // A failure's code becomes the exit status, at which the test's "sh -e" script stops.
    return int(outcome.code);
}
