// Suggestions of related programs in the info bar.
#pragma once

namespace tolvane {

class LInfoBar;

enum class Suggestion { AudioConverter, VideoConverter, VideoEditor };

// Shows the suggestion at the 5th use, the 10th, the 20th and so on, provided that the bar is free and there is a
// server to get the program from.
void CountUseAndSuggest(LInfoBar& bar, Suggestion suggestion);

} // namespace tolvane
