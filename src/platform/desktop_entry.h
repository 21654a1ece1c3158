// The program's place in the desktop's application menu, and among the programs that start at login.
#pragma once

#include <string>

namespace tolvane {

// Whether the user or the system has an entry, and the user's still leads to a program.
bool HasApplicationEntry();

// `program` is in the bin/ of an installation, from which the icon comes too.
bool WriteApplicationEntry(const std::string& program);

bool IsLaunchAtLoginInstalled();
bool SetLaunchAtLogin(const std::string& program);
void RemoveLaunchAtLogin();

} // namespace tolvane
