/*
 * Holds disc labels to a fixed set of rules and lets the user edit one in a small dialog.
 * CheckLabelRules decides which rule is broken, and two functions put that into words, one for the
 * user and one for a log line or error. ReadLabelInput joins trimming, check and bubble tip, and
 * the dialog's OK handler relies on it, so the caller's string is written only with a label that
 * has passed.
 */
#include "app/dialogs/volume_label.h"

#include "app/compilation/name_checks.h"
#include "app/dialogs/standard_dialog.h"
#include "burn/fs/file_system.h"

#include <algorithm>

namespace tolvane {
namespace {

class VolumeLabelDialog final : public StandardDialog {
public:
    explicit VolumeLabelDialog(std::string& label)
        : StandardDialog(
              {.title = "Edit Disc Volume Label", .width = 480, .height = 83, .helpTopic = "editdiscvolumelabel"}),
          m_label(label)
    {}

private:
    enum ControlId { kCaption = 103, kLabel = 104 };

    void CreateControls() override
    {
        constexpr int kFieldLeft = 243;
        AddLabel(kCaption, "Disc Volume Label:", kLeft, 14, 219);
        // The field ends at the right margin: its width is 480 - kLeft - 243.
        AddTextInput(kLabel, {}, kFieldLeft, 14, WidthFrom(kFieldLeft));
        SetTextLimit(kLabel, kMaxLabelBytes);
        SetItemText(kLabel, m_label);
        // The whole label is selected, so typing replaces it.
        SetEditSelection(kLabel, 0, int(m_label.size()));
    }

    bool OnOK() override
    {
        const std::optional<std::string> label = ReadLabelInput(*this, kLabel);
        // On a fault m_label keeps its old value and the result is false.
        if (label)
            m_label = *label;
        return label.has_value();
    }

    // The caller's own string, which must outlive the dialog.
    std::string& m_label;
};

} // namespace

std::string TrimSpaces(std::string_view text)
{
    // For text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the result is
    // empty. "  AB  " becomes "  AB" here and " AB" after the next line.
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    return std::string(text.substr(text.starts_with(' ') ? 1 : 0));
}

LabelFault CheckLabelRules(std::string_view label)
{
    // The order decides which fault is told: a label of 17 letters and a colon is TooLong, not
    // ForbiddenCharacter.
    if (label.empty())
        return LabelFault::Empty;
    // This counts bytes, so a letter that takes two bytes in UTF-8 counts twice.
    if (label.size() > kMaxLabelBytes)
        return LabelFault::TooLong;
    if (!std::all_of(label.begin(), label.end(), IsValidDiscFileNameChar))
        return LabelFault::ForbiddenCharacter;
    return LabelFault::None;
}

std::string_view FindLabelFault(std::string_view label)
{
    switch (CheckLabelRules(label)) {
    case LabelFault::None:
        break;
    case LabelFault::Empty:
        return "The name must not be empty.";
    case LabelFault::TooLong:
        return kLabelTooLongText;
    case LabelFault::ForbiddenCharacter:
        return kForbiddenInLabelText;
    }
    // Reached for None: ReadLabelInput takes the empty text as the sign of a good label.
    return {};
}

std::string_view GetLabelRule(LabelFault fault)
{
    switch (fault) {
    case LabelFault::None:
        break;
    case LabelFault::Empty:
        return "a disc label must not be empty";
    case LabelFault::TooLong:
        return "a disc label must not be longer than 16 bytes";
    case LabelFault::ForbiddenCharacter:
        return "a disc label must not hold control characters or any of \\ / : * ? \" < > | . ; ^ , & + = [ ] % '";
    }
    return {};
}

std::optional<std::string> ReadLabelInput(LWindow& window, int inputId)
{
    std::string label = TrimSpaces(window.GetItemText(inputId));
    const std::string_view fault = FindLabelFault(label);
    if (fault.empty())
        return label;
    window.ShowBubbleTip(inputId, fault);
    return std::nullopt;
}

bool RunVolumeLabelDialog(LWindow* parent, std::string& label)
{
    return VolumeLabelDialog(label).Run(parent);
}

} // namespace tolvane
