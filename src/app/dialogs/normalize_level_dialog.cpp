/*
 * Asks for a normalisation level and stores it as a whole percentage. The list suggests steps of
 * ten from 100 down to 0, but other numbers can be typed.
 */
#include "app/dialogs/normalize_level_dialog.h"

#include "app/dialogs/standard_dialog.h"
#include "audio/effects/sound_tasks.h"

#include <algorithm>

namespace tolvane {
namespace {

class NormalizeLevelDialog final : public StandardDialog {
public:
    NormalizeLevelDialog()
        : StandardDialog({.title = "Normalization Level",
                          .width = 480,
                          .height = 131,
                          .helpTopic = "normalizeaudio",
                          .hasSeparator = true})
    {}

private:
    enum ControlId { kCaption = 101, kLevel = 102 };
    static constexpr int kFullScale = 100;

    void CreateControls() override
    {
        AddLabel(kCaption, "Normalization percentage of peak - default to: 100%", kLeft, 14, WidthFrom(kLeft));
        AddComboBox(kLevel, kLeft, 40, WidthFrom(kLeft));
        for (int level = kFullScale; level >= 0; level -= 10)
            AddComboBoxItem(kLevel, IntToString(level));
        SetComboBoxInt(kLevel, kNormalizeLevelSetting.Get());
        // Refuses signs and letters. Empty text passes, since all_of is true for an empty range,
        // so the field can be cleared before a new number is typed.
        SetInputFilter(kLevel, [](std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); });
    }

    bool OnOK() override
    {
        // The filter looks at characters, not at size, so the range is enforced here: a typed 250
        // is stored as 100.
        kNormalizeLevelSetting.Set(int(std::clamp<long>(GetComboBoxInt(kLevel), 0, kFullScale)));
        return true;
    }
};

} // namespace

bool RunNormalizeLevelDialog(LWindow* parent)
{
    return NormalizeLevelDialog().Run(parent);
}

} // namespace tolvane
