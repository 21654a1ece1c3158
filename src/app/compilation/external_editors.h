// Handing tracks and titles to the maker's other programs: the sound editor, the video editor and the label program.
#pragma once

#include "app/compilation/compilation.h"
#include "app/messages.h"

namespace tolvane {

inline constexpr std::string_view kSoundEditor = "Ambrite";
inline constexpr std::string_view kVideoEditor = "Vexomar";
inline constexpr std::string_view kLabelProgram = "Ribbane";

void StartSiblingProgram(Messages& messages, std::string_view name, LStringList arguments = {});

// Brings the sound editor forward, or starts it.
void ShowSoundEditor(Messages& messages);

// A running sound editor is handed the argument. With `wait`, returns when the editor has quit.
bool RunSoundEditor(Messages& messages, const std::string& argument, bool wait);

// Waits for the editor and reads the file again. The sound of a video file is first saved as a WAV file.
void EditTrackExternally(Messages& messages, Compilation& compilation, size_t row);

void EditTitleExternally(Messages& messages, Compilation& compilation, size_t row);

// Starts a disc label with the names of the rows.
void RunLabelProgram(Messages& messages, const Compilation& compilation);

} // namespace tolvane
