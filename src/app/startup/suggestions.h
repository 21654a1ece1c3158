// Suggestions of related programs in the info bar.
#pragma once

namespace tolvane {

class LInfoBar;

enum class Suggestion { AudioConverter, VideoConverter, VideoEditor };

// Shows the suggestion at the 5th use, the 10th, the 20th and so on, provided that the bar is free and the program
// could be started.
void CountUseAndSuggest(LInfoBar& bar, Suggestion suggestion);

} // namespace tolvane
