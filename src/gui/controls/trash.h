// The desktop's trash.
#pragma once

namespace tolvane {

class LWindow;

// Deletes what is in the trash of the user's home, in a progress window. True when nothing is left.
bool EmptyTrash(LWindow* owner);

} // namespace tolvane
