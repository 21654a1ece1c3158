// For a caller that has words of its own for a failure.
#pragma once

#include "base/task_context.h"

namespace tolvane {

// Passes everything on but errors.
class LQuietTaskContext final : public LForwardingTaskContext {
public:
    using LForwardingTaskContext::LForwardingTaskContext;
    void ReportError(std::string_view) override {}
};

} // namespace tolvane
