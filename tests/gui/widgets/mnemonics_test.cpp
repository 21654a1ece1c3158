#include "gui/widgets/mnemonics.h"

#include "gui/widgets/button.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>

namespace tolvane {
namespace {

// The captions as Qt reads them, with "&&" for a '&' of the text. One that begins with '[' is a check box.
std::vector<std::string> CaptionsAfterAssigning(const std::vector<std::string>& captions)
{
    QWidget dialog;
    std::vector<QAbstractButton*> buttons;
    for (const std::string& caption : captions) {
        if (caption.starts_with('['))
            buttons.push_back(new QCheckBox(QString::fromStdString(caption.substr(1)), &dialog));
        else
            buttons.push_back(new QPushButton(QString::fromStdString(caption), &dialog));
    }
    AssignMnemonics(dialog);
    std::vector<std::string> assigned;
    for (const QAbstractButton* button : buttons)
        assigned.push_back(button->text().toStdString());
    return assigned;
}

TEST(Mnemonics, EachButtonGetsALetterOfItsOwnAndWordsGoFirst)
{
    struct Case {
        std::vector<std::string> captions;
        std::vector<std::string> assigned;
    };
    const Case cases[] = {
        {{"Abort Anyway", "Continue"}, {"&Abort Anyway", "&Continue"}},
        {{"Cancel", "Close", "Copy && Paste"}, {"&Cancel", "C&lose", "Copy && &Paste"}},
        // A letter that a caption names is its own, whatever comes before it.
        {{"Edit", "E&xit", "Ex&tra"}, {"&Edit", "E&xit", "Ex&tra"}},
        {{"?", "", "Über", "3 Copies"}, {"?", "", "Ü&ber", "&3 Copies"}},
        {{"OK", "ok", "Ok"}, {"&OK", "o&k", "Ok"}},
        // The buttons that act choose first.
        {{"[Copy the disc", "Cancel"}, {"Copy &the disc", "&Cancel"}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CaptionsAfterAssigning(test.captions), test.assigned) << test.captions.front();
}

TEST(Mnemonics, ACaptionSetWhileTheDialogIsShownGetsALetterStillFree)
{
    QWidget dialog(nullptr, Qt::Dialog);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), &dialog);
    auto* burn = new LNativeButton(LNativeButton::Kind::Push, "");
    burn->setParent(&dialog);
    dialog.show();
    burn->SetTitle("Create");
    EXPECT_EQ(burn->text().toStdString(), "C&reate");
    EXPECT_EQ(cancel->text().toStdString(), "&Cancel");
}

} // namespace
} // namespace tolvane
