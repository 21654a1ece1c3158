// Decoders that are optional components: programs that read one file and write another. Each downloads its program
// when that is missing. Their exit status means nothing; whether the output opens decides.
#pragma once

#include "audio/readers/decode_request.h"
#include "base/task_context.h"

namespace tolvane {

TaskResult DecodeQcpFile(LTaskContext& task, AudioDecodeRequest& request);
TaskResult DecodeRcaVocFile(LTaskContext& task, AudioDecodeRequest& request);
TaskResult DecodeAmrFile(LTaskContext& task, AudioDecodeRequest& request);

} // namespace tolvane
