/*
 * Moves the burn settings between the struct and their section of the settings store. Loading
 * starts from the struct's defaults and passes each current member as the fallback, so a missing
 * key keeps its default; numbers are then checked for range. Saving turns every member into text
 * and hands over the whole section in one call. Speed and pause are stored as whole tenths.
 */
#include "burn/device/burn_settings.h"

#include "base/settings.h"
#include "burn/device/burner_list.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

constexpr std::string_view kSection = "CDRecorder";
constexpr std::string_view kDriveKey = "CDDrive";
constexpr std::string_view kCopiesKey = "Copies";
constexpr std::string_view kSpeedKey = "Speed";
constexpr std::string_view kAudioPauseKey = "AudioPause";
constexpr std::string_view kBootableSectorsKey = "BootableSectors";

struct Flag {
    std::string_view key;
    bool LDiskBurnSettings::*member;
};

// Load and Save both walk this table, so a flag added here is read and written under the same key.
constexpr Flag kFlags[] = {
    {"EraseCDRW", &LDiskBurnSettings::eraseRewritable},
    {"FullErase", &LDiskBurnSettings::fullErase},
    {"Overburn", &LDiskBurnSettings::overburn},
    {"CDLoadEject", &LDiskBurnSettings::loadEject},
    {"VerifyBurn", &LDiskBurnSettings::verify},
    {"SAO", &LDiskBurnSettings::sessionAtOnce},
    {"CDTEXT", &LDiskBurnSettings::cdText},
    {"Finalize", &LDiskBurnSettings::finalize},
    {"BufferUnderRun", &LDiskBurnSettings::bufferUnderRun},
    {"Bootable", &LDiskBurnSettings::bootable},
};

// Rounds to the nearest tenth: a speed of 2.4 is stored as 24, and kMaximumSpeed, -1, as -10.
int ToTenths(double value)
{
    return int(std::lround(value * 10));
}

double GetTenths(std::string_view key, double fallback)
{
    return GetSettingInt(kSection, key, ToTenths(fallback)) / 10.0;
}

} // namespace

void LDiskBurnSettings::Load()
{
    *this = {};
    for (const Flag& flag : kFlags)
        this->*flag.member = GetSettingBool(kSection, flag.key, this->*flag.member);
    drive = GetSettingInt(kSection, kDriveKey, drive);
    // The lookup also fails for a negative index. kImageFileDrive is tested first because it is
    // never an index in the list.
    if (drive != kImageFileDrive && !CopyBurnerDeviceByIndex(drive))
        drive = kImageFileDrive;
    // Zero is let through here, and so are numbers above kMostCopies.
    copies = std::clamp(GetSettingInt(kSection, kCopiesKey, copies), 0, int{UINT16_MAX});
    // A stored -10 reads as -1, which is not above zero, so the speed stays at kMaximumSpeed from
    // the reset. Zero and other negative values end there too.
    if (const double stored = GetTenths(kSpeedKey, speed); stored > 0)
        speed = stored;
    audioPause = std::max(0.0, GetTenths(kAudioPauseKey, audioPause));
    bootableSectors = GetSetting(kSection, kBootableSectorsKey);
}

void LDiskBurnSettings::Save() const
{
    LStringMap values;
    for (const Flag& flag : kFlags)
        values.emplace(flag.key, this->*flag.member ? "1" : "0");
    values.emplace(kDriveKey, IntToString(drive));
    values.emplace(kCopiesKey, IntToString(copies));
    values.emplace(kSpeedKey, IntToString(ToTenths(speed)));
    values.emplace(kAudioPauseKey, IntToString(ToTenths(audioPause)));
    values.emplace(kBootableSectorsKey, bootableSectors);
    SetSettings(kSection, values);
}

LDiskBurnSettings LDiskBurnSettings::LoadDefault()
{
    LDiskBurnSettings settings;
    settings.Load();
    return settings;
}

} // namespace tolvane
