// The page for the size and the frame rate of the output, which every container has.
#include "app/video/settings/encoder_pages.h"
#include "base/format.h"
#include "base/text.h"

#include <cmath>

namespace tolvane {
namespace {

enum Id {
    kResize = 101,
    kWidth = 103,
    kHeight = 106,
    kKeepRatio = 111,
    kRatio = 112,
    kLimitRate = 113,
    kRate = 115,
    // The second of the two ids taken by the rate row. Its text is loaded and read through this
    // id, and refusals point to it.
    kRateField = 116,
    kDeinterlace = 118,
};

constexpr int kLongestSide = 3840;
constexpr double kLowestRate = 1;
constexpr double kHighestRate = 1'000'000;
// The order must match the entries of the ratio list in SizeRows, because the value of that list
// is used as an index here.
constexpr double kRatios[] = {4.0 / 3, 16.0 / 9, 21.0 / 9};

// Finds the ratio that fits the stored size, allowing a difference in width below one hundredth of
// the height. For 1366 by 768, 16:9 asks for about 1365.3, which is within 7.68, so the result is
// 1. If nothing fits, or the height is 0, the result is 0, the 4:3 entry.
int FindRatio(const VideoEditSettings& edit)
{
    const auto* ratio = std::ranges::find_if(
        kRatios, [&](double candidate) { return std::abs(candidate * edit.height - edit.width) < 0.01 * edit.height; });
    return ratio == std::end(kRatios) ? 0 : int(ratio - kRatios);
}

void SyncAspectFromHeight(LWindow& page)
{
    if (page.IsChecked(kKeepRatio))
        page.SetUpDownValue(kWidth, int(std::lround(kRatios[GetChoice(page, kRatio)] * page.GetUpDownValue(kHeight))));
}

void SyncAspectFromWidth(LWindow& page)
{
    if (!page.IsChecked(kKeepRatio))
        return;
    // The height is rounded up to an even number, as the page's check refuses odd ones. A width of
    // 1286 at 16:9 gives 723.4, rounded to 723 and then raised to 724.
    const int height = int(std::lround(page.GetUpDownValue(kWidth) / kRatios[GetChoice(page, kRatio)]));
    page.SetUpDownValue(kHeight, height + height % 2);
}

std::vector<PageRow> SizeRows(VideoEditSettings& edit)
{
    // The record has no field for the ratio. It is worked out from the size on loading, and
    // storing does nothing, since width and height already carry the result.
    const PageValue ratio([&edit] { return FindRatio(edit); }, [](int) {});
    return {
        CheckRow(kResize, "Resize Video", edit.resize)
            .Tip("Check this to resize the output video (ie change its resolution)"),
        StepperRow(kWidth, "Width:", edit.width, 1, kLongestSide)
            .EnabledIf(IsChecked(kResize))
            .OnChange(SyncAspectFromWidth)
            .Tip("This is the new width of the output video."),
        StepperRow(kHeight, "Height:", edit.height, 1, kLongestSide)
            .EnabledIf(IsChecked(kResize))
            .OnChange(SyncAspectFromHeight)
            .Tip("This is the new height of the output video."),
        CheckRow(kKeepRatio, "Constrain Aspect Ratio", edit.keepRatio)
            .EnabledIf(IsChecked(kResize))
            .OnChange(SyncAspectFromWidth),
        ListRow(kRatio, "", IndexChoices({"4:3 (Standard TV)", "16:9 (Widescreen TV)", "21:9 (Ultra-widescreen TV)"}),
                ratio)
            .BesidePrevious()
            .EnabledIf([](LWindow& page) { return page.IsChecked(kResize) && page.IsChecked(kKeepRatio); })
            .OnChange(SyncAspectFromWidth),
    };
}

PageRow RateRow(const VideoEditSettings& edit)
{
    // Built by hand because the rate has two decimals. The row takes the ids 115 and 116 for its
    // input and 117 for its label, so 118 is the next one free.
    PageRow row{.id = kRate, .idCount = 2, .label = "Frames Per Second:", .labelId = kRate + 2, .width = 120};
    row.create = [](LWindow& page) {
        page.AddUpDownInput(kRate, {}, 0, 0, 0);
        NumberInputParams input;
        input.Apply(page, kRate);
        input.SetDecimals(2);
        input.SetMinimum(kLowestRate);
        input.SetMaximum(kHighestRate);
    };
    // A fixed rate of the format comes before the stored one. Otherwise the stored rate is shown,
    // raised to at least 1, so 0 appears as 1.00. No store function is set here: CheckAndStoreRate
    // puts the number into the record.
    row.load = [&edit](LWindow& page) {
        const double rate = edit.fixedFrameRate.value_or(std::max(edit.frameRate, kLowestRate));
        page.SetItemText(kRateField, FormatDouble(rate, 2));
    };
    return row;
}

std::vector<PageRow> RateRows(VideoEditSettings& edit)
{
    const auto tip = [&](std::string usual) {
        if (!edit.fixedFrameRate)
            return usual;
        return FormatString("The current format only supports a fixed framerate of %.2f FPS", *edit.fixedFrameRate);
    };
    // With a fixed rate the box loads as clear and is disabled. As it is stored even then,
    // changeFrameRate becomes false on OK, and the check leaves the rate alone.
    const PageValue limit([&edit] { return edit.changeFrameRate && !edit.fixedFrameRate; },
                          [&edit](int on) { edit.changeFrameRate = on != 0; });
    return {
        CheckRow(kLimitRate, "Limit Frame Rate", limit)
            .EnabledIf([&edit](LWindow&) { return !edit.fixedFrameRate; })
            .AlwaysStored()
            .Tip(tip("Check this to change how many frames per second the video is played at (a standard movie is "
                     "shown at 24 fps)")),
        RateRow(edit).EnabledIf(IsChecked(kLimitRate)).Tip(tip("This is the new framerate the output video will have")),
    };
}

PageVerdict CheckAndStoreRate(const LWindow& page, VideoEditSettings& edit)
{
    const std::optional<double> rate = StringToDouble(page.GetItemText(kRateField));
    // Written as a negated comparison so that NaN is refused too. NaN fails every comparison, so
    // `*rate > kHighestRate` would let it through, and so would the test for the lowest rate
    // below.
    if (!rate || !(*rate <= kHighestRate))
        return PageRefusal{kRateField, "Invalid framerate specified"};
    if (*rate < kLowestRate)
        return PageRefusal{kRateField, FormatString("Frame rate must be at least %.0f FPS", kLowestRate)};
    // Reached only with a number from 1 to 1,000,000, so a refused text never gets into the
    // record.
    edit.frameRate = *rate;
    return std::nullopt;
}

} // namespace

EncoderPage DescribeVideoOutputOptions(LVideoOutputSettings& settings, const SourceAudioInfo*)
{
    VideoEditSettings& edit = settings.edit;
    EncoderPage page{.title = "Video Output Options", .helpArticle = 10070, .width = 600};
    page.Append(SizeRows(edit));
    page.Append(RateRows(edit));
    // No setting stands behind this box: the readers deinterlace whatever needs it.
    page.Append({CheckRow(kDeinterlace, "Deinterlace Video", {[] { return 0; }, [](int) {}})});

    page.check = [&edit](LWindow& window) -> PageVerdict {
        // Odd sizes count only while resizing is on. With the box clear, an odd width left in the
        // record does not block OK.
        if (edit.resize && edit.width % 2 != 0)
            return PageRefusal{kWidth, "Width must be an even number"};
        if (edit.resize && edit.height % 2 != 0)
            return PageRefusal{kHeight, "Height must be an even number"};
        // The box has been stored by now, so this follows the user's current choice. When it is
        // clear, the text in the rate field is not even parsed.
        return edit.changeFrameRate ? CheckAndStoreRate(window, edit) : std::nullopt;
    };
    return page;
}

} // namespace tolvane
