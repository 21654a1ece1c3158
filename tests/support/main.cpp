// Runs each test in a world of its own, so that none can see another's files or the developer's.
#include "base/file_system.h"
#include "base/path.h"
#include "base/process.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace {

using namespace tolvane;

class Sandbox : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        m_folder = TemporaryFolder(m_parent, "tolvane-test");
        Provide("TOLVANE_TEST_FOLDER", "work");
        Provide("HOME", "home");
        Provide("XDG_RUNTIME_DIR", "run");
        // A SimulatedDrive points this at its own folder during a test; the next test's start sets
        // it back.
        Provide("TOLVANE_RECORDERS", "no-recorders"); // no test may reach a real drive by accident
    }

    // Replacing the object with an empty one is what deletes the test's folder.
    void OnTestEnd(const testing::TestInfo&) override { m_folder = {}; }

private:
    void Provide(const char* variable, std::string_view name) const
    {
        const std::string path = PathCombine(m_folder.Path(), name);
        // On failure ASSERT_TRUE returns from this function alone, so the variable keeps its
        // earlier value and the test runs on, marked as failed.
        ASSERT_TRUE(m_folder && CreateFolderRecursive(path, FolderAccess::Private));
        setenv(variable, path.c_str(), 1);
    }

    // Absolute, so that the paths put in the environment also hold for a child that runs in
    // another folder.
    std::string m_parent = GetAbsolutePath(testing::TempDir());
    TemporaryFolder m_folder;
};

} // namespace

int main(int argumentCount, char** arguments)
{
    // Without the XDG variables, the standard's defaults lie below HOME, which the sandbox sets
    // anew for each test.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "DISPLAY",
                                 "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER", "http_proxy",
                                 "https_proxy", "all_proxy", "ALL_PROXY", "HTTPS_PROXY"})
        unsetenv(variable);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LC_ALL", "C.UTF-8", 1);

    InitProcess(argumentCount, arguments);
    testing::InitGoogleMock(&argumentCount, arguments);
    // The listener list takes ownership and deletes the sandbox.
    testing::UnitTest::GetInstance()->listeners().Append(new Sandbox);
    return RUN_ALL_TESTS();
}
