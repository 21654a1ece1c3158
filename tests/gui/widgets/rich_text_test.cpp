/*
 * Checks the edit view's RTF reading and writing, the formats of text ranges, and the line
 * arithmetic. Text goes in through SetRtf or SetText, and TextRange then looks at or changes a
 * stretch given by start and length. Positions count UTF-16 units, so an emoji takes two of them.
 */
#include "gui/widgets/edit_view.h"
#include "gui/widgets/text_range.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

constexpr std::string_view kSample = R"({\rtf1\ansi{\fonttbl{\f0\fswiss{\*\panose 020b}Liberation Serif;}}
{\colortbl;\red255\green0\blue0;}{\info{\title Hidden}}{\*\generator Hidden;}
\pard\qc\sa200 {\b\f0\fs40 Bold}\cf1  caf\'e9\'80\par
\pard\cf0\u-10179?\u-8704?\tab\{x\}})";

TEST(RichText, RtfIsReadAndSurvivesBeingWritten)
{
    LNativeEditView view({.richText = true});
    view.SetRtf(kSample);
    // The first round checks the sample as read, the second what the view itself wrote from it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(view.Rtf());
        EXPECT_EQ(view.toPlainText().toStdString(), "Bold café€\n😀\t{x}");
        const QFont font = TextRange(view, 0, 4).CommonFormat().font();
        EXPECT_TRUE(font.bold());
        // \fs counts half points, so 40 gives 20; \sa counts twentieths of a point, so the 200
        // checked further down gives 10.
        EXPECT_EQ(font.pixelSize(), 20);
        EXPECT_EQ(font.family(), "Liberation Serif");
        EXPECT_EQ(TextRange(view, 5, 4).CommonFormat().foreground().color(), Qt::red);
        EXPECT_EQ(TextRange(view, 0, 1).FirstParagraphFormat().bottomMargin(), 10);
        EXPECT_TRUE(TextRange(view, 0, 1).FirstParagraphFormat().alignment() & Qt::AlignHCenter);
        // Position 11 is the emoji in the second paragraph, where \pard has ended the centring.
        EXPECT_FALSE(TextRange(view, 11, 2).FirstParagraphFormat().alignment() & Qt::AlignHCenter);
        view.SetRtf(view.Rtf());
    }
}

TEST(RichText, RtfThatIsCutOffGivesWhatCameBefore)
{
    LNativeEditView view({.richText = true});
    // The cut falls at each place in turn, also within a control word, a \' code or a group that
    // is to be skipped.
    for (size_t length = 0; length < kSample.size(); ++length) {
        view.SetRtf(kSample.substr(0, length));
        EXPECT_FALSE(view.toPlainText().contains("Hidden"));
    }
}

TEST(RichText, ARangeHasOnlyTheLookThatAllOfItHas)
{
    LNativeEditView view({.richText = true});
    view.SetText("abcdef");
    QTextCharFormat italic;
    italic.setFontItalic(true);
    TextRange(view, 2, 2).Merge(italic);
    TextRange(view, 4, 3).Merge(italic); // past the end
    EXPECT_TRUE(TextRange(view, 2, 2).CommonFormat().fontItalic());
    EXPECT_FALSE(TextRange(view, 1, 3).CommonFormat().fontItalic());
    // The range from 4 with length 3 ran past the six characters and changed nothing, not even the
    // "ef" it covered.
    EXPECT_FALSE(TextRange(view, 4, 1).CommonFormat().fontItalic());
    // One undo reaches the merge on "cd", so the merge past the end left no undo step of its own.
    view.undo();
    EXPECT_FALSE(TextRange(view, 2, 2).CommonFormat().fontItalic());
}

TEST(EditViewLines, EndWithTheirBreaksAndWrapToTheWidth)
{
    LNativeEditView view({});
    view.resize(100, 300);
    view.show();
    EXPECT_EQ(view.LineCount(), 0);
    view.SetText("ab\ncd");
    EXPECT_EQ((std::vector{view.CharIndexOfLine(0), view.CharIndexOfLine(1), view.CharIndexOfLine(2)}),
              (std::vector{0, 3, 0}));
    // Index 2 is the break itself and belongs to the first line, whose length of 3 includes it.
    // The last line has no break and counts 2.
    EXPECT_EQ((std::vector{view.LineLengthAt(2), view.LineLengthAt(4), view.LineFromCharIndex(3)}),
              (std::vector{3, 2, 1}));

    view.SetText("ab\nwrapping wrapping wrapping\n");
    EXPECT_FALSE(view.LoadText("/no/such/file"));
    // The break at the end starts no further line, and the failed load has left the text as it
    // was.
    EXPECT_EQ(view.LineCount(), 2);
    // At a width of 100 each "wrapping" takes a line of its own: 1 + 3 = 4.
    EXPECT_EQ(view.WrappedLineCount(), 4);
}

} // namespace
} // namespace tolvane
