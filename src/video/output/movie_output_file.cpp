#include "video/output/movie_output_file.h"

#include "base/notify.h"

namespace tolvane {
namespace {

constexpr int64_t kProgressStepBytes = 1024 * 1024;

} // namespace

bool LMovieOutputFile::Write(ByteSpan bytes)
{
    if (!FileWriter::Write(bytes))
        return false;
    m_bytesWritten += int64_t(bytes.size());
    if (m_progressHandler && m_bytesWritten >= m_bytesReported + kProgressStepBytes) {
        m_bytesReported = m_bytesWritten;
        m_progressHandler->PostNotifyData(kProgressNotification, BytesOf(std::span<const int64_t>(&m_bytesWritten, 1)));
    }
    return true;
}

bool LMovieOutputFile::ContinueIn(const std::string& path)
{
    if (!Close())
        return false;
    FileWriter::operator=(FileWriter(path));
    return Ok();
}

} // namespace tolvane
