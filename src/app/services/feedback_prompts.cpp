#include "app/services/feedback_prompts.h"

#include "app/services/related_programs_offer.h"
#include "gui/controls/wizard.h"
#include "gui/core/optional_message_dialog.h"
#include "services/feedback/survey.h"
#include "services/feedback/thanks_pages.h"
#include "services/servers.h"
#include "services/usage/install_record.h"

namespace tolvane {
namespace {

constexpr PixelSize kPageSize{560, 250};

class FeedbackLikePage : public LWizardPage {
public:
    bool WantsToRunAgain() const { return m_runAgain; }

    void OnInit() override
    {
        constexpr int kLinkHeight = 50;
        AddStaticText(kIntroduction, "We'd love to hear about your experience. Help us to improve our products by "
                                     "selecting one of the answers below.");
        int y = GetStaticTextHeight(kIntroduction, kPageSize.width);
        MoveControl(kIntroduction, 0, 0, kPageSize.width, y);

        const auto addAnswer = [&](int id, std::string_view text) {
            AddCommandLinkButton(id, text, "");
            MoveControl(id, 0, y + kRowGap, kPageSize.width, kLinkHeight);
            y += kRowGap + kLinkHeight;
        };
        addAnswer(kLiked, "Yes, I liked Tolvane.");
        addAnswer(kDisliked, "No, I did not like it or had problems.");
        if (kShowSurveyNow.Get())
            addAnswer(kNextTime, "Ask me next time.");
        else
            addAnswer(kRunAgain, "I don't remember (run it for me again now).");
        kShowSurveyNow.Delete();
    }

    void OnSetActive() override
    {
        m_askLater = true;
        ShowCancel(false);
        GetWizard()->SetFinishText("Ask Me Later");
        ShowFinishOnly();
    }

    bool OnOK() override
    {
        if (m_askLater)
            kShowSurvey.Set(true);
        return true;
    }

    void OnCommand(int command, intptr_t extra) override
    {
        if (command < kLiked || command > kNextTime || !GetWizard())
            return LWizardPage::OnCommand(command, extra);
        m_askLater = command == kNextTime;
        m_runAgain = command == kRunAgain;
        if (command == kLiked)
            OpenLikeItPage();
        // Without a server for them, a comment would be asked for only to be dropped.
        if (command == kDisliked && HasServer(Server::Reports))
            GetWizard()->GoNext();
        else
            GetWizard()->Finish();
    }

private:
    enum ControlId { kIntroduction = 111, kLiked = 112, kDisliked = 113, kRunAgain = 114, kNextTime = 115 };

    bool m_runAgain = false;
    bool m_askLater = true;
};

class FeedbackCommentPage : public LWizardPage {
public:
    void OnInit() override
    {
        constexpr int kCommentHeight = kPageSize.height - 2 * kLineHeight - kRowGap;
        AddEditViewFlags(kComment);
        MoveControl(kComment, 0, 0, kPageSize.width, kCommentHeight);
        AddStaticTextAt(kNote,
                        "This is entirely optional but we appreciate all information that helps us to improve our "
                        "products.",
                        {}, 0, kCommentHeight + kRowGap, kPageSize.width, 2 * kLineHeight);
    }

    void OnSetActive() override
    {
        GetWizard()->SetFinishText("Submit");
        GetWizard()->SetCancelText("I don't want to tell you");
        ShowCancel(true);
        SetDefaultControl(kComment);
    }

    bool OnOK() override
    {
        PostCommentReport(GetItemText(kComment));
        return true;
    }

private:
    enum ControlId { kComment = 202, kNote = 203 };
};

} // namespace

bool ShowRateDialog()
{
    RemoveSurveyLaunch();
    FeedbackLikePage likePage;
    FeedbackCommentPage commentPage;
    const LDialogGenData size{.width = kPageSize.width, .height = kPageSize.height};
    LWizard wizard;
    wizard.AddPageWithData(likePage, size, "You recently downloaded the program Tolvane Disc Burning", "");
    wizard.AddPageWithData(commentPage, size,
                           "Please let us know what problems you found or why you didn't like it:", "");
    wizard.DoModal(nullptr, "Rate Tolvane");
    return likePage.WantsToRunAgain();
}

void ShowRateItDialog()
{
    LOptionalMessageDialog dialog(nullptr, "Rate Tolvane", "Enjoying Tolvane?", "",
                                  {{1, "I Love It", "This is a really good program"},
                                   {2, "It's OK", "This is an acceptable program"},
                                   {3, "It Needs Work", "It is usable but could be improved"},
                                   {4, "I Hate It", "If you don't like Tolvane"}});
    if (const int rating = dialog.DoModal(); rating > 0)
        OpenRatingPage(rating);
}

bool RunScheduledSurvey()
{
    if (!CanAskForFeedback()) {
        RemoveSurveyLaunch();
        return false;
    }
    // So soon after the first run the user is asked at the end of the next one.
    const bool tooSoon = kShowSurveyNow.Get();
    kShowSurvey.Set(tooSoon);
    return !tooSoon && ShowRateDialog();
}

void AfterRunFeedback()
{
    CountDaysUsedProgram();
    ShowLongTermThanksPage();
    ShowFirstRunThanksPage();
    ShowThanksForTheWeekPage();
    if (kShowSurvey.Get() && CanAskForFeedback()) {
        kShowSurvey.Delete();
        kShowSurveyNow.Set(true);
        ShowRateDialog();
    } else if (CountRuns() && CanAskForFeedback()) {
        ShowRateItDialog();
    }
    OfferRelatedPrograms();
}

} // namespace tolvane
