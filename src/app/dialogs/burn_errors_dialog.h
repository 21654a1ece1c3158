// Tells the user how a disc job ended.
#pragma once

#include "app/messages.h"
#include "burn/burn_error.h"
#include "burn/compilation_type.h"

namespace tolvane {

// Shows the success text, advice for an error that has a known cure, or the list of errors; nothing after a cancel.
// A hidden run prints the errors, and nothing for a success.
void ShowBurnErrors(Messages& messages, std::string_view successText, const BurnErrorCode& outcome,
                    CompilationType type);

// A cancel that carries a reason, such as a disc left half-written, is logged where nobody saw it come: in a hidden
// run, and when a signal ended the job, whose name then stands in place of the user's cancel.
void LogCancelReason(Messages& messages, const BurnErrorCode& cancel);

} // namespace tolvane
