#include "platform/drive_lock.h"

#include "base/descriptor.h"

#include <cerrno>
#include <sys/file.h>

namespace tolvane {

bool LockDrive(int descriptor, DriveAccess access, int timeoutMs)
{
    const bool exclusive = access == DriveAccess::Exclusive;
    if (!LockFileWithRetry(descriptor, exclusive ? LockKind::Exclusive : LockKind::Shared, timeoutMs))
        return errno != EWOULDBLOCK;
    if (!exclusive)
        flock(descriptor, LOCK_UN);
    return true;
}

} // namespace tolvane
