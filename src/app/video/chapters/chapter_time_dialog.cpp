/*
 * Splits a time in milliseconds over four number inputs and puts it together again on OK. Both
 * ways go through kFields, so a field's unit and range need to be right only there. The caller
 * reads the result with GetTime after the dialog was confirmed.
 */
#include "app/video/chapters/chapter_time_dialog.h"

namespace tolvane {
namespace {

constexpr PixelSize kSize{480, 117};
constexpr int kRowTop = 24;

struct TimeField {
    int id;
    int64_t unitMs;
    int count;
};

constexpr TimeField kFields[] = {
    {ChapterTimeDialog::kHours, 3'600'000, 24},
    {ChapterTimeDialog::kMinutes, 60'000, 60},
    {ChapterTimeDialog::kSeconds, 1000, 60},
    {ChapterTimeDialog::kMilliseconds, 1, 1000},
};

} // namespace

ChapterTimeDialog::ChapterTimeDialog(int64_t time, const LChapterList& list)
    : StandardDialog({"Change Chapter", kSize.width, kSize.height, "changechapter", "OK", true}), m_time(time),
      m_list(list)
{}

void ChapterTimeDialog::CreateControls()
{
    constexpr std::string_view kCaption = "Chapter Time: (HH:MM:SS.FF)";
    const int labelWidth = GetTextWidth(kCaption) + kControlGap;
    AddStaticTextAt(kLabel, kCaption, {}, kDialogMarginX, kRowTop, labelWidth, kLineHeight);

    int x = kDialogMarginX + labelWidth;
    // One gap is added back because the last field needs none after it, so the row ends at the
    // right margin.
    const int pitch = (kSize.width - kDialogMarginX + kControlGap - x) / int(std::size(kFields));
    for (const TimeField& field : kFields) {
        AddUpDownInput(field.id, {.digitsOnly = true}, x, kRowTop, pitch - kControlGap);
        SetUpDownRange(field.id, 0, field.count - 1);
        // 3723045 ms gives 1, 2, 3 and 45: the minutes, for one, are 3723045 / 60000 = 62, and 62
        // % 60 = 2.
        SetUpDownValue(field.id, int(m_time / field.unitMs % field.count));
        x += pitch;
    }
}

bool ChapterTimeDialog::OnOK()
{
    m_time = 0;
    for (const TimeField& field : kFields)
        m_time += GetUpDownValue(field.id) * field.unitMs;
    // The list still holds the point that is being changed, so its unchanged time is refused too
    // and only Cancel leaves it as it was.
    if (!m_list.Contains(m_time))
        return true;
    ShowBubbleTip(kMinutes, "Chapter already exists.");
    return false;
}

} // namespace tolvane
