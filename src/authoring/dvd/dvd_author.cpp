#include "authoring/dvd/dvd_author.h"

namespace tolvane {

TaskResult DvdAuthor::AuthorFolder(LTaskContext& task, LAbstractFileSystem&)
{
    return ReportEncodingFailure(task, outputFolder);
}

} // namespace tolvane
