// A disk of its own at a folder, seen only by this test's process. Mounting it needs root.
#pragma once

#include "base/descriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/mount.h>

namespace tolvane::test {

class SmallDisk {
public:
    SmallDisk(const std::string& folder, std::string_view size) : m_folder(folder)
    {
        const std::string options = "size=" + std::string(size);
        EXPECT_EQ(unshare(CLONE_NEWNS), 0);
        EXPECT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
        m_mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        EXPECT_TRUE(m_mounted) << SystemErrorText(errno);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk()
    {
        if (m_mounted)
            umount2(m_folder.c_str(), MNT_DETACH);
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

} // namespace tolvane::test
