// Components are the codec libraries and programs that features ask for by name. On an ordinary installation the
// system provides all that we need; anything else lives in a folder that our products share, and is installed from the
// program's resources or downloaded on demand.
#pragma once

#include "base/task_context.h"

#include <optional>
#include <string>

namespace tolvane {

constexpr std::string_view kFFmpegComponent = "ffmpeg24bx64";
constexpr std::string_view kMp3EncoderComponent = "mp3el5x64";

// Created when it is missing; empty when it cannot be.
std::optional<std::string> GetComponentsFolder();

// The path of the component's program or library. For a library that is linked in, that is this program.
std::optional<std::string> FindComponent(std::string_view name);

// The same, after downloading and installing the component if it is missing.
std::optional<std::string> EnsureComponent(LTaskContext& task, std::string_view name);

// Processes take turns here, so two that want the same component download it once.
TaskResult InstallComponentLocked(LTaskContext& task, std::string_view name);

// For start-up: installs what `folder` (by default "components" in the resources) holds and is still missing.
void InstallBundledComponents();
void InstallBundledComponents(const std::string& folder);

// Lets the user, and nobody else, change and run the installed components.
void FixComponentPermissions();

} // namespace tolvane
