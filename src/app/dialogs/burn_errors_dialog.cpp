/*
 * Decides how the end of a disc job reaches the user. ShowBurnErrors tests the outcome in a fixed
 * order: a cancel, an error with known advice, a full success, and last a list of errors. For that
 * list MakeReport flattens the outcome into one main line and detail lines, which a hidden run
 * logs and other runs pass to a notification whose callback opens the resizable window. The order
 * matters, because MakeReport relies on the success case having been taken out before it.
 */
#include "app/dialogs/burn_errors_dialog.h"

#include "base/format.h"
#include "base/interruption.h"
#include "base/text.h"
#include "burn/device/burn_settings.h"
#include "gui/core/dialog_window.h"
#include "gui/core/resizable.h"
#include "gui/paint/control_font.h"
#include "services/usage/web_links.h"

#include <algorithm>

namespace tolvane {
namespace {

struct ErrorReport {
    std::string mainLine;
    LStringList details;
};

// Needs a failed first error or at least one entry in outcome.further, since the main line comes
// from one of them. ShowBurnErrors guarantees this by handling the outcome that has neither.
ErrorReport MakeReport(const BurnErrorCode& outcome)
{
    ErrorReport report;
    // Sense key 0 adds no line. Key 5 with asc 0x3F and ascq 0 gives "Sense Data: 05 3f 00",
    // placed right after the error it belongs to.
    const auto addSenseData = [&](const BurnErrorCodeData& entry) {
        if (entry.senseKey != 0)
            report.details.push_back(FormatString("Sense Data: %.2x %.2x %.2x", entry.senseKey, entry.asc, entry.ascq));
    };
    if (outcome.Failed()) {
        report.mainLine = FormatBurnErrorLine(outcome.first);
        addSenseData(outcome.first);
    } else {
        // Only the general message for the code stands here; the loop below lists the same entry
        // again with its full line.
        report.mainLine = GetBurnErrorMessage(outcome.further.front().code);
    }
    for (const BurnErrorCodeData& entry : outcome.further) {
        report.details.push_back(FormatBurnErrorLine(entry));
        addSenseData(entry);
    }
    return report;
}

// Empty unless the sense data point to something that the user can change.
std::string_view FindAdvice(const BurnErrorCodeData& error)
{
    if (error.code != BurnError::WriteFailed)
        return {};
    // The stored default settings are consulted only once the code and sense data match, because
    // && stops at the first mismatch. Without overburn the same sense data bring no advice, and
    // the error goes to the list.
    if (error.senseKey == 5 && error.asc == 0x3F && error.ascq == 0 && LDiskBurnSettings::LoadDefault().overburn)
        return "Error writing an overburn disc - you have exceeded the maximum capacity of the disc, try again with "
               "less data";
    // The ascq is left out of the test, so each variant of 3/49 gets this advice.
    if (error.senseKey == 3 && error.asc == 0x49)
        return "Error burning this disc - This error indicates you need to either lower the speed you selected to the "
               "burn the disc, or that your drive cannot reliably write to the particular brand of media you have "
               "loaded.\r\nPlease try using a lower speed especially if you selected the maximum speed, and if that "
               "also fails try a different brand of disc.";
    return {};
}

class BurnErrorsDialog final : public LDialogWindow, private LResizable {
public:
    BurnErrorsDialog(ErrorReport report, CompilationType type) : m_report(std::move(report)), m_type(type) {}

    void Run(LWindow* parent)
    {
        // If the window cannot be created, the modal loop is skipped and nothing is shown.
        if (CreateResizableWindow(kWidth, kHeight))
            DoModal(parent, Placement::CenterOnParent);
    }

private:
    enum ControlId { kHeadline = 101, kCaption = 102, kMainLine = 103, kDetails = 104 };
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 398;

    void OnInit() override
    {
        SetTitle("Burning Errors");
        AddStaticText(kHeadline,
                      FormatString("There were errors burning your %s disc.", GetCompilationTypeName(m_type)));
        AddStaticText(kCaption, "Error Message:");
        AddStaticText(kMainLine, m_report.mainLine);
        ApplyGuiFontToView(GetControlHandle(kMainLine), LGuiFont::Create(ScaleBySystemFontFactor(14), {.bold = true}));

        AddListViewDefault(kDetails, {});
        SetListViewColumns(kDetails, {{.title = "Additional Error Information", .resizable = true}});
        SetControlToolTip(kDetails, "Non critical errors");
        for (const std::string& line : m_report.details)
            AddListRow(kDetails, line);

        AddSeparatorDefault(kButtonSeparatorId);
        AddHelpButton(0, 0);
        AddOkButton(0, 0, kDialogButtonWidth);
        SetMinSize(kWidth, kHeight);
        SetResizableHandler(this);
    }

    // The main line may hold a long path, and takes its room from the list.
    void OnSize(int width, int height) override
    {
        constexpr int kMainLineTop = 66;
        const int innerWidth = width - 2 * kDialogMarginX;
        // The main line gets at least 55 units and grows with its wrapped text: a text 120 high
        // moves the list top to 66 + 120 + kRowGap. The height depends on innerWidth, so it is
        // measured anew at each resize.
        const int mainLineHeight = std::max(55, GetStaticTextHeight(kMainLine, innerWidth));
        const int listTop = kMainLineTop + mainLineHeight + kRowGap;
        const int listBottom = height - GetButtonAreaHeight() - 2 * kCharHeight;
        MoveControl(kHeadline, kDialogMarginX, 14, innerWidth, kLineHeight);
        MoveControl(kCaption, kDialogMarginX, 40, innerWidth, kLineHeight);
        MoveControl(kMainLine, kDialogMarginX, kMainLineTop, innerWidth, mainLineHeight);
        // A long main line in a low window can push listTop below listBottom; the list then gets
        // height 0 instead of a negative one.
        MoveControl(kDetails, kDialogMarginX, listTop, innerWidth, std::max(0, listBottom - listTop));
        ResizeListViewColumns(kDetails, 1, 0, 0);
        LayoutDialogButtons(0, 0, width, height);
    }

    void OnHelp() override { OpenHelpTopic("burn_errors"); }

    ErrorReport m_report;
    CompilationType m_type;
};

} // namespace

void ShowBurnErrors(Messages& messages, std::string_view successText, const BurnErrorCode& outcome,
                    CompilationType type)
{
    if (outcome.Is(BurnError::Cancelled))
        return LogCancelReason(messages, outcome);
    // Only the first error is searched for advice, never the entries in outcome.further. Advice
    // replaces the whole report, and it is given before the hidden and quiet tests, so neither
    // holds it back.
    if (const std::string_view advice = FindAdvice(outcome.first); !advice.empty()) {
        messages.ShowError(advice);
    } else if (!outcome.Failed() && outcome.further.empty()) {
        if (!messages.IsQuiet())
            messages.ShowInformation(successText);
    } else if (messages.IsHidden()) {
        const ErrorReport report = MakeReport(outcome);
        // Without a failed first error the main line merely repeats the first entry of the
        // details, so logging it would name that error twice.
        if (outcome.Failed())
            messages.Log(report.mainLine);
        messages.Log(Join(report.details, "\n"));
    } else {
        ErrorReport report = MakeReport(outcome);
        const std::string text =
            (outcome.Failed() ? report.mainLine + "\n" : std::string()) + Join(report.details, "\n");
        // The text is built before the report is moved into the callback. The callback keeps only
        // a reference to messages, which must outlive it, but owns the report and hands the dialog
        // a copy, so it can run more than once.
        messages.Notify(text, [&messages, report = std::move(report), type] {
            BurnErrorsDialog(report, type).Run(messages.Parent());
        });
    }
}

void LogCancelReason(Messages& messages, const BurnErrorCode& cancel)
{
    const int signal = GetJobInterruption();
    if (signal != 0) {
        // A cancel that carries no account of the disc came before its first sector was written.
        const std::string_view account =
            cancel.first.message.empty() ? std::string_view("the disc was not written to") : cancel.first.message;
        messages.Log(FormatString("%s - %s", DescribeInterruption(signal), account));
    } else if (messages.IsHidden() && !cancel.first.message.empty()) {
        messages.Log(FormatBurnErrorLine(cancel.first));
    }
}

} // namespace tolvane
