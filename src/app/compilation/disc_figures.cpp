/*
 * Works out how full a disc would be with the current compilation, as text and numbers for
 * display. A calculator made for one call picks a measurement by compilation type: playing time
 * for audio and video, bytes for data. Where the loaded disc gives no usable capacity, nominal
 * sizes take its place, so there is still something to compare with. Warnings about the disc come
 * last and overwrite the caption and figure shown before, but not the used amounts. The excess
 * message is then built from the finished figures.
 */
#include "app/compilation/disc_figures.h"

#include "app/compilation/compilation.h"
#include "app/compilation/disc_types.h"
#include "base/time_text.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr int64_t kSectorBytes = 2048;
constexpr int64_t kCdSectorsPerSecond = 75;

// By media class.
constexpr int64_t kNominalSectors[] = {358'400, 2'294'920, 4'150'389, 12'207'030};

constexpr int64_t kLongestAudioCdSectors = 390'625;
constexpr int64_t kNominalAudioCdMs = 74 * 60'000;
constexpr int64_t kNominalVideoMs = 120 * 60'000;
constexpr int64_t kTrackAtOncePauseMs = 2000;
constexpr int64_t kDvdNavigationSectors = 700;

constexpr uint64_t kKibibyte = 1024;
constexpr uint64_t kMebibyte = 1024 * kKibibyte;
constexpr uint64_t kGibibyte = 1024 * kMebibyte;
// Decimal, unlike the units above: it is the point from which sizes are given in GB, and the
// divisor for disc sizes.
constexpr uint64_t kGigabyte = 1'000'000'000;

class Calculator {
public:
    // For an image file the drive's error and medium are ignored. NoDisc without an error makes
    // HasFigures() false, which selects nominal sizes, and raises no warning.
    Calculator(const Compilation& compilation, const DiscTarget& target, std::optional<int64_t> anotherTrackMs)
        : m_compilation(compilation), m_target(target), m_anotherTrackMs(anotherTrackMs),
          m_toImage(target.settings.drive == kImageFileDrive),
          m_error(m_toImage ? BurnError::None : target.disc.error.first.code),
          m_media(m_toImage ? MediaType::NoDisc : target.disc.space.mediaType)
    {}

    DiscFigures Run()
    {
        m_figures.totalBytes = m_compilation.TotalBytes();
        switch (m_compilation.Type()) {
        case CompilationType::AudioCd:
            MeasureAudioCd();
            break;
        case CompilationType::VideoDvd:
            MeasureVideoDvd();
            break;
        case CompilationType::VideoBluRay:
            MeasureVideoBluRay();
            break;
        default:
            MeasureData();
            break;
        }
        WarnOfUnsuitableDisc();
        return m_figures;
    }

private:
    // AlreadyBurned is the one error with which the space figures of the disc are still used.
    bool HasFigures() const { return m_media != MediaType::NoDisc && (m_error == BurnError::None || IsBurned()); }
    bool IsBurned() const { return m_error == BurnError::AlreadyBurned; }
    // A burned rewritable disc is not used up, since it can be erased.
    bool IsUsedUp() const { return IsBurned() && !IsRewritableMedia(m_media); }
    bool IsCompatible() const { return IsMediaCompatible(m_media, m_compilation.Type()); }
    MediaClass Class() const { return GetCompilationMediaClass(m_compilation.Type()); }
    // Such as a bought audio CD, which is a CD all right.
    bool IsPressedOfClass() const
    {
        return m_media != MediaType::ImageFile && !IsWritableMedia(m_media) && GetMediaTypeClass(m_media) == Class();
    }
    // The value of the media class is the index, so the table must follow the order of MediaClass.
    int64_t NominalSectors() const { return kNominalSectors[size_t(Class())]; }

    // Of the loaded disc, which may have two layers or be a small one, if the compilation can go onto it.
    int64_t DiscSectors() const
    {
        const int64_t capacity = m_target.disc.space.capacity;
        return HasFigures() && IsCompatible() && capacity > 0 ? capacity : NominalSectors();
    }

    // Replaces all three fields, so the last call wins; a warning also empties the figure.
    void Show(std::string caption, std::string figure, bool isWarning = false)
    {
        m_figures.availableCaption = std::move(caption);
        m_figures.available = std::move(figure);
        m_figures.isWarning = isWarning;
    }

    void Warn(std::string caption) { Show(std::move(caption), {}, true); }
    void WarnOfUsedDisc() { Warn(FormatString("Disc in %s: is used", m_target.driveName)); }

    void SetUsedTime(int64_t usedMs, int64_t availableMs, int64_t nominalMs)
    {
        // Falls back to the nominal time when nothing is available, which also keeps the division
        // below from a zero divisor. 80 minutes used of 74 give a fraction of about 1.08 and
        // spareMs of -360,000.
        const int64_t limitMs = availableMs > 0 ? availableMs : nominalMs;
        m_figures.used = FormatTimeHmsRounded(usedMs);
        m_figures.capacity = FormatTimeHmsRounded(limitMs);
        m_figures.usedExactly = FormatTimeHmsMillis(usedMs);
        m_figures.capacityExactly = FormatTimeHmsMillis(limitMs);
        m_figures.fraction = double(usedMs) / double(limitMs);
        m_figures.overCapacity = usedMs > limitMs;
        m_figures.spareMs = limitMs - usedMs;
    }

    void MeasureAudioCd()
    {
        // A used CD-RW is erased first, and then has all its room again.
        const MediaSpace& space = m_target.disc.space;
        const int64_t usedSectors = IsBurned() && !IsUsedUp() ? 0 : space.used;
        // A capacity below the used sectors cannot be the full one, so the longest is assumed.
        // With 300,000 stated and 310,000 used, 80,625 sectors remain, or 1,075,000 ms.
        const int64_t capacity = space.capacity < space.used ? kLongestAudioCdSectors : space.capacity;
        const int64_t availableMs = HasFigures() && IsCompatible()
                                        ? std::max<int64_t>(capacity - usedSectors, 0) * 1000 / kCdSectorsPerSecond
                                        : kNominalAudioCdMs;
        if (IsUsedUp())
            Show(FormatString("Available Time in %s:", m_target.driveName), "--:--:--");
        else
            Show("Disc Duration:", FormatTimeHmsRounded(availableMs));

        const LDiskBurnSettings& settings = m_target.settings;
        const int64_t pauseMs = settings.sessionAtOnce ? int64_t(settings.audioPause * 1000) : kTrackAtOncePauseMs;
        // Starts one pause below zero because pauses lie only between tracks. Two tracks of 3
        // minutes with 2 s pauses give -2,000 + 182,000 + 182,000 = 362,000 ms. Without any track
        // it must stay 0.
        int64_t usedMs = m_compilation.IsEmpty() && !m_anotherTrackMs ? 0 : -pauseMs;
        for (const TrackItem& item : m_compilation.Tracks())
            usedMs += std::max(item.durationMs, kShortestTrackMs) + pauseMs;
        if (m_anotherTrackMs)
            usedMs += std::max(*m_anotherTrackMs, kShortestTrackMs) + pauseMs;
        SetUsedTime(usedMs, availableMs, kNominalAudioCdMs);
        m_figures.measuresLoadedDisc = HasFigures() && IsCompatible() && !IsUsedUp();
    }

    // Returns the playing time that the sectors hold.
    int64_t MeasureTitles(int64_t sectors)
    {
        // At least 1, as the rate is a divisor.
        const int64_t rate = std::max<int64_t>(m_target.videoRate.bitsPerSecond, 1);
        // Sectors become bits, then milliseconds. 2,294,220 sectors at 5,000,000 bits per second
        // give 7,517,700 ms, a little over 2 hours 5 minutes.
        const int64_t availableMs = std::max<int64_t>(sectors, 0) * kSectorBytes * 8 * 1000 / rate;
        int64_t usedMs = 0;
        for (const VideoTitleItem& title : m_compilation.Titles())
            usedMs += title.durationMs;
        SetUsedTime(usedMs, availableMs, kNominalVideoMs);
        // Replaces the sum from TotalBytes(), which leaves titles out, by an estimate: one hour at
        // 8,000,000 bits per second gives 3,600,000,000 bytes.
        m_figures.totalBytes = uint64_t(double(rate) / 8 * double(usedMs) / 1000);
        return availableMs;
    }

    void MeasureVideoDvd()
    {
        // MeasureTitles() also fills in the used time. The navigation sectors are taken off first,
        // so they never count as playing time.
        Show("Disc Duration:", FormatTimeHmsRounded(MeasureTitles(DiscSectors() - kDvdNavigationSectors)));
        if (IsUsedUp())
            WarnOfUsedDisc();
    }

    void MeasureVideoBluRay()
    {
        const int64_t availableMs = MeasureTitles(DiscSectors());
        Show(IsBurned() ? FormatString("Estimated Available Time (%s Quality) in %s:", m_target.videoRate.qualityName,
                                       m_target.driveName)
                        : "Free Time:",
             m_toImage || IsCompatible() ? FormatTimeHmsRounded(availableMs) : "--:--:--");
    }

    void MeasureData()
    {
        m_figures.used = FormatByteSize(m_figures.totalBytes);
        // Returns with only the used size set; capacity, fraction and overCapacity keep their
        // initial values.
        if (IsUsedUp())
            return WarnOfUsedDisc();
        const uint64_t discBytes = DiscSectors() * kSectorBytes;
        Show("Disc Size:", FormatMegabytes(discBytes));
        m_figures.capacity = FormatByteSize(discBytes);
        m_figures.usedExactly = FormatString("%llu bytes", static_cast<unsigned long long>(m_figures.totalBytes));
        m_figures.capacityExactly = FormatString("%llu bytes", static_cast<unsigned long long>(discBytes));
        m_figures.fraction = double(m_figures.totalBytes) / double(discBytes);
        m_figures.overCapacity = m_figures.totalBytes > discBytes;
    }

    void WarnOfUnsuitableDisc()
    {
        const std::string& drive = m_target.driveName;
        // Errors are checked before the medium, so a disc that cannot be read is not called one of
        // the wrong kind.
        if (m_error == BurnError::NoDisc)
            Warn(drive.empty() ? "No Disc in Drive" : FormatString("No disc in %s drive", drive));
        else if (m_error == BurnError::DiscUnreadable)
            Warn("Unreadable Disc:");
        else if (m_media != MediaType::NoDisc && !IsCompatible())
            Warn(FormatString(IsPressedOfClass() ? "Not a writable %s in %s drive" : "Not a %s in %s drive",
                              GetMediaClassName(Class()), drive));
    }

    const Compilation& m_compilation;
    const DiscTarget& m_target;
    const std::optional<int64_t> m_anotherTrackMs;
    // Must stay declared before m_error and m_media: members are initialized in order of
    // declaration, and both initializers read it.
    const bool m_toImage;
    const BurnError m_error;
    const MediaType m_media;
    DiscFigures m_figures;
};

} // namespace

DiscFigures ComputeDiscFigures(const Compilation& compilation, const DiscTarget& target,
                               std::optional<int64_t> anotherTrackMs)
{
    return Calculator(compilation, target, anotherTrackMs).Run();
}

std::string DescribeExcess(const DiscFigures& figures, CompilationType type)
{
    // Rounding can make both sides read the same: 734,100,000 and 734,003,200 bytes both show as
    // 700MB. The exact figures are used then, so the sentence does not contradict itself. Trimming
    // removes the padding of the number formats.
    const bool alike = Trim(figures.used) == Trim(figures.capacity);
    const std::string used(Trim(alike ? figures.usedExactly : figures.used));
    const std::string capacity(Trim(alike ? figures.capacityExactly : figures.capacity));
    const std::string_view disc = GetMediaClassName(GetCompilationMediaClass(type));
    const bool video = GetDiscKind(type) == DiscKind::Video;
    if (type == CompilationType::AudioCd || video)
        return FormatString("The %s, %s, are longer than a %s holds (%s)", video ? "titles" : "tracks", used, disc,
                            capacity);
    return FormatString("The data, %s, is more than a %s holds (%s)", used, disc, capacity);
}

uint64_t GetLikelyDiscBytes(MediaClass discClass)
{
    // In MiB, by media class.
    constexpr uint64_t kMaxima[] = {798, 4482, 15360, 25600};
    return kMaxima[size_t(discClass)] * kMebibyte;
}

std::string FormatMegabytes(uint64_t bytes)
{
    // The switch to GB comes at a decimal billion, but MB are binary: 999,999,999 bytes read 954MB
    // and one byte more reads 1.0GB.
    return bytes >= kGigabyte ? FormatString("%1.1fGB", double(bytes) / kGigabyte)
                              : FormatString("%3.0fMB", double(bytes) / kMebibyte);
}

std::string FormatByteSize(uint64_t bytes)
{
    if (bytes < kKibibyte)
        return FormatString("%3dB", bytes);
    if (bytes < kMebibyte)
        return FormatString("%3.0fKB", double(bytes) / kKibibyte);
    // From a billion bytes on this divides by the binary unit, unlike FormatMegabytes():
    // 4,700,000,000 bytes give 4.4GB here and 4.7GB there.
    return bytes < kGigabyte ? FormatMegabytes(bytes) : FormatString("%1.1fGB", double(bytes) / kGibibyte);
}

} // namespace tolvane
