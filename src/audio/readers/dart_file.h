// Dart dictation files: TrueSpeech data behind a header of no interest.
#pragma once

#include "audio/readers/decode_request.h"
#include "base/task_context.h"

namespace tolvane {

// Puts the data, still compressed, into a WAVE file.
TaskResult ConvertDartFileToWav(LTaskContext& task, AudioDecodeRequest& request);

} // namespace tolvane
