// What a volume label may be, and the dialog that edits one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

class LWindow;

// Without all trailing blanks and one leading blank.
std::string TrimSpaces(std::string_view text);

enum class LabelFault { None, Empty, TooLong, ForbiddenCharacter };

// The first rule that the label breaks: at most 16 bytes, not empty, and no control characters or \ / : * ? " < > | .
// ; ^ , & + = [ ] % '.
LabelFault CheckLabelRules(std::string_view label);

// The rule that the label breaks, in words for the user; empty for a good label.
std::string_view FindLabelFault(std::string_view label);

// The rule, to go on after "-label NAME: ", in lower case and without a full stop.
std::string_view GetLabelRule(LabelFault fault);

// The trimmed label in a text input. When it breaks a rule: nothing, and a bubble tip at the input.
std::optional<std::string> ReadLabelInput(LWindow& window, int inputId);

// The label changes only when the user confirms.
bool RunVolumeLabelDialog(LWindow* parent, std::string& label);

} // namespace tolvane
