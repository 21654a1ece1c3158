// The disc jobs of the main window. Each is modal, shows its own outcome, and returns it: Cancelled also stands for
// a refusal whose reason the user has already been told. A hidden run prints errors only.
#pragma once

#include "app/jobs/disc_job_host.h"
#include "app/jobs/drive_tasks.h"
#include "burn/burn_error.h"

namespace tolvane {

class DiscJobs {
public:
    explicit DiscJobs(DiscJobHost& host) : m_host(host) {}

    // With an image path the compilation goes there, once, whatever drive is selected.
    BurnErrorCode Burn(const std::string& imagePath = {});

    // Each asks for a path that is not given. With an output image no drive is written.
    BurnErrorCode BurnIsoImage(const std::string& image = {}, const std::string& outputImage = {});
    BurnErrorCode CreateIsoFromDisc(const std::string& path = {});
    BurnErrorCode CreateBootSectorFile();

    BurnErrorCode EraseDisc(bool noConfirmation = false, bool keepDisc = false);

    // In a quiet run the selected drive is the source, and also the target unless another is named.
    BurnErrorCode CopyDisc(const std::string& targetDriveName = {});

private:
    // Asks for the drive, unless the run is quiet, and leaves it selected.
    std::optional<DiscInfo> ChooseSourceDisc(std::string_view pickerTitle, const SourceRefusals& refusals);
    uint64_t ReadUsedBytes();

    // These show no outcome.
    BurnErrorCode WriteIsoImage(std::string_view title, const std::string& image, std::string outputImage = {});
    BurnErrorCode CopyDataDisc(int targetDrive);
    BurnErrorCode CopyAudioCd(const DiscInfo& source, int targetDrive);
    BurnErrorCode TurnToTarget(int targetDrive);

    DiscJobHost& m_host;
};

} // namespace tolvane
