// The part of a burn that depends on the kind of disc. A writer lives for one burn, and takes its temporary files
// along.
#pragma once

#include "app/jobs/disc_job_host.h"
#include "burn/burn_error.h"

#include <memory>

namespace tolvane {

class DiscWriter {
public:
    explicit DiscWriter(DiscJobHost& host)
        : m_host(host), m_messages(host.GetMessages()), m_compilation(host.GetCompilation())
    {}
    virtual ~DiscWriter() = default;

    // What has to be settled before the user is asked for the target.
    virtual BurnErrorCode Prepare() { return {}; }

    // The room that it needs in the temporary folder.
    virtual uint64_t TemporaryBytes() const { return 0; }

    // Writes one copy: to the image, or with an empty path to the target drive.
    virtual BurnErrorCode Write(const std::string& imagePath) = 0;

    // Ends the burn for a reason that the user already knows; it goes into the usage record.
    BurnErrorCode Refuse(std::string_view reason, BurnError code = BurnError::Cancelled);
    bool HasRefused() const { return m_refused; }

protected:
    // Passes the outcome on, after noting a failure in the usage record.
    BurnErrorCode Recorded(BurnErrorCode outcome, std::string_view reason = "Burning failed") const;

    // For the discs that are a tree of files.
    BurnErrorCode WriteTree(const LAbstractFileSystem& tree, const std::string& imagePath, CompilationType type) const;

    DiscJobHost& m_host;
    Messages& m_messages;
    Compilation& m_compilation;

private:
    void RecordFailure(std::string_view reason) const;

    bool m_refused = false;
};

std::unique_ptr<DiscWriter> MakeAudioCdWriter(DiscJobHost& host);
std::unique_ptr<DiscWriter> MakeMp3DiscWriter(DiscJobHost& host);
std::unique_ptr<DiscWriter> MakeDataDiscWriter(DiscJobHost& host);
std::unique_ptr<DiscWriter> MakeVideoDiscWriter(DiscJobHost& host);

} // namespace tolvane
