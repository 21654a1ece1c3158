// ".ds2" dictation files.
#pragma once

#include "audio/readers/decode_request.h"
#include "base/task_context.h"

namespace tolvane {

// The component that holds the codec's quantiser tables (see DssTables). It is not supplied with the program.
inline constexpr std::string_view kDssTablesComponent = "dsstables";

// Writes bare 16-bit mono samples and sets the request's rate. It reports an error for an encrypted file, and when
// the tables are not installed.
TaskResult DecodeDssFile(LTaskContext& task, AudioDecodeRequest& request);

} // namespace tolvane
