// How a control places its text between its left and right edges.
#pragma once

namespace tolvane {

enum class LTextAlignment { Left = 0, Centre = 1, Right = 2 };

} // namespace tolvane
