// A compilation with all its helpers and no window, whose user is a list of answers.
#pragma once

#include "app/compilation/project_store.h"
#include "tests/support/files.h"
#include "tests/support/recording_task.h"
#include "tests/support/video_clips.h"

#include <gmock/gmock.h>

#include <deque>
#include <filesystem>
#include <optional>

namespace tolvane::test {

// Answers are scripted in advance and used in the order in which they were queued. A message that
// finds nothing queued fails the test, and so does an expectation still queued when the object is
// destroyed.
class ScriptedMessages : public Messages {
public:
    ~ScriptedMessages() override { EXPECT_TRUE(m_expected.empty()) << "never asked: " << m_expected.front().first; }

    // `text` is any part of the title or the body.
    void Expect(std::string text, std::string button = "OK") { m_expected.emplace_back(text, button); }
    void Log(std::string_view text) override { log += std::string(text) + "\n"; }

    // The user cancels the next task once it has looked for a cancel that many times.
    std::optional<int> cancelAfterChecks;
    TaskResult RunTask(std::string_view title, const TaskFunction& work) override
    {
        // Without a count, the task runs through the base class as usual.
        if (!cancelAfterChecks)
            return Messages::RunTask(title, work);
        RecordingTask task;
        // With a count of 2, the first two checks answer no and the third cancels. With 0, the
        // first one does.
        task.cancelWhen = [this, checks = 0]() mutable { return ++checks > *cancelAfterChecks; };
        const TaskResult result = work(task);
        // The reset has to wait until the work is over, because the lambda above reads the count
        // at each check. It limits the cancel to one task.
        cancelAfterChecks.reset();
        return result;
    }

    std::string log;
    std::string lastText;
    std::string lastDefault; // the button that Return presses
    bool ticksCheckBoxes = false;

private:
    Answer Show(LMessageBox& box) override
    {
        lastText = box.text;
        // The box counts its buttons from 1, and 0 stands for no default button.
        lastDefault = box.defaultButton > 0 ? box.buttons[size_t(box.defaultButton - 1)] : "";
        box.suppressed = ticksCheckBoxes;
        if (m_expected.empty()) {
            ADD_FAILURE() << "unexpected message: " << box.text;
            return Answer::First;
        }
        // Copied rather than referenced, since the next line destroys the queued pair.
        const auto [text, button] = m_expected.front();
        m_expected.pop_front();
        EXPECT_THAT(box.caption + "\n" + box.text, testing::HasSubstr(text));
        EXPECT_THAT(box.buttons, testing::Contains(button));
        // Answers count from 1 too, so the second button gives 1 + 1 = 2.
        return static_cast<Answer>(1 + std::find(box.buttons.begin(), box.buttons.end(), button) - box.buttons.begin());
    }

    std::deque<std::pair<std::string, std::string>> m_expected;
};

class Workbench : public testing::Test {
protected:
    // The rows' names, or the paths in the tree.
    LStringList Entries() const
    {
        LStringList entries;
        for (size_t row = 0; row < compilation.RowCount(); ++row)
            entries.push_back(compilation.RowName(row));
        ListNodes(compilation.Tree().GetRoot(), "", entries);
        // Each call also checks the compilation's own count against what was found by walking it.
        EXPECT_EQ(entries.size(), compilation.EntryCount());
        return entries;
    }

    static std::string MakeSparseFile(std::string_view name, uint64_t size)
    {
        const std::string path = WriteTestFile(name, "");
        std::filesystem::resize_file(path, size);
        return path;
    }

    // The order of these members matters: each helper is given references to ones declared above
    // it.
    Compilation compilation;
    ScriptedMessages messages;
    Adder adder{compilation, messages};
    DiscSwitcher switcher{compilation, adder, messages};
    ProjectStore projects{compilation, adder, switcher, messages};

private:
    static void ListNodes(const LFileSystemNode& folder, const std::string& prefix, LStringList& entries)
    {
        for (const auto& child : folder.Children()) {
            // A folder's path ends in a slash and so serves as the prefix of its children: "a/"
            // and then "a/b.txt".
            const std::string path = prefix + child->Name() + (child->IsDirectory() ? "/" : "");
            entries.push_back(path);
            ListNodes(*child, path, entries);
        }
    }
};

} // namespace tolvane::test
