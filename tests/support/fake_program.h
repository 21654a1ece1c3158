// Stand-ins for the programs that ours starts, such as the browser.
#pragma once

#include "base/file.h"
#include "base/path.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <cstdlib>
#include <sys/stat.h>

namespace tolvane::test {

// While it lives it comes first on PATH, and notes the arguments of each call on a line, with "|" between them.
class FakeProgram {
public:
    // `script` runs after that, in sh.
    explicit FakeProgram(const std::string& name, const std::string& script = {})
        : m_log(TestPath(name + ".calls")), m_earlierPath(std::getenv("PATH"))
    {
        const std::string program = WriteTestFile("fake-" + name + "/" + name, Script(m_log) + script);
        chmod(program.c_str(), S_IRWXU);
        setenv("PATH", (GetFolderPath(program) + ":" + m_earlierPath).c_str(), 1);
    }
    FakeProgram(const FakeProgram&) = delete;
    FakeProgram& operator=(const FakeProgram&) = delete;
    ~FakeProgram() { setenv("PATH", m_earlierPath.c_str(), 1); }

    static std::string Script(const std::string& log) { return "#!/bin/sh\nIFS='|'\necho \"$*\" >> '" + log + "'\n"; }

    LStringList Calls() const
    {
        const std::string text = ReadTextFileUtf8(m_log).value_or("");
        LStringList calls;
        for (std::string_view rest = text; rest.find('\n') != std::string_view::npos; rest = SkipPast(rest, "\n"))
            calls.emplace_back(rest.substr(0, rest.find('\n')));
        return calls;
    }

    // The calls, once there are that many.
    LStringList WaitForCalls(size_t count) const
    {
        return WaitUntil([&] { return Calls().size() >= count; }) ? Calls() : LStringList(count, "(no call)");
    }

private:
    std::string m_log;
    std::string m_earlierPath;
};

} // namespace tolvane::test
