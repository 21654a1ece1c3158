// The settings of the main window and its dialogs. Those of the recorder are LDiskBurnSettings.
#pragma once

#include "base/settings.h"
#include "burn/compilation_type.h"

namespace tolvane {

// The disc type shown last, and the last one chosen on each tab.
inline constexpr Setting<CompilationType> kDiscTypeSetting{"Settings", "DiskType", CompilationType::AudioCd};
inline constexpr Setting<CompilationType> kDefaultAudioTypeSetting{"Settings", "DefaultAudioType",
                                                                   CompilationType::AudioCd};
inline constexpr Setting<CompilationType> kDefaultVideoTypeSetting{"Settings", "DefaultVideoType",
                                                                   CompilationType::VideoDvd};
inline constexpr Setting<CompilationType> kDefaultDataTypeSetting{"Settings", "DefaultDataType",
                                                                  CompilationType::DataCdIso};

// The name that was given to the last new disc.
inline constexpr TextSetting kDiscLabelSetting{"Settings", "DiskLabel", "Label"};

inline constexpr TextSetting kAlbumTitleSetting{"Settings", "AlbumTitle"};
inline constexpr TextSetting kAlbumArtistSetting{"Settings", "AlbumArtist"};

// Where the file panels start.
inline constexpr TextSetting kLoadFromFolderSetting{"Settings", "LoadFromFolder"};
inline constexpr TextSetting kProjectFolderSetting{"Settings", "ProjectDir"};
inline constexpr TextSetting kImageFolderSetting{"Settings", "SaveAsDir"};
inline constexpr TextSetting kChapterFolderSetting{"Settings", "ChapterFolder"};
inline constexpr TextSetting kEditedAudioFolderSetting{"Settings", "TempAudioFolder"};

inline constexpr TextSetting kTempFolderSetting{"Settings", "TempFolder"};
// The VIDEO_TS folder of the DVD that is being authored.
inline constexpr TextSetting kVobFolderSetting{"Settings", "VOBFolder"};

// Off: files on a data disc carry the time they were created.
inline constexpr Setting<bool> kUseModifiedDateSetting{"Settings", "FileModifiedDate", true};

inline constexpr Setting<bool> kShowNewDiscDialogSetting{"Settings", "ShowWizard", true};
inline constexpr Setting<bool> kNoWarnNoMediaFilesSetting{"Settings", "NoWarnNoAudioFiles"};
inline constexpr Setting<bool> kNoConfirmRemoveSetting{"Settings", "NoConfirmRemoveFiles"};

// The setting, or the fallback while that is empty.
std::string GetFolderSetting(const TextSetting& setting, std::string_view fallback);

// The setting, or the caches folder while that is empty.
std::string GetTempFolder();

} // namespace tolvane
