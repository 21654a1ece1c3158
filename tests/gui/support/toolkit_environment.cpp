// Every program that links the driver runs its tests with the toolkit started, off screen.
#include "gui/core/toolkit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tolvane {
namespace {

class ToolkitEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Tests must not reach the desktop's logind. One that wants a bus names its own before the first call.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        setenv("QT_LOGGING_RULES", "default.warning=false", 0);
        StartToolkit(ToolkitStart::Headless);
    }

    void TearDown() override { StopToolkit(); }
};

const testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

} // namespace
} // namespace tolvane
