/*
 * Runs a settings dialog from a description, in which each row brings the functions that create,
 * load and store its control and say when it is shown or enabled. OnInit creates the controls,
 * fills them from the settings and lays them out. While the dialog is open, commands run the
 * actions of the rows, with a guard against commands that these actions cause themselves. OnOK
 * stores the rows, lets the page check the result and puts the old settings back if it is refused.
 */
#include "app/video/settings/encoder_page.h"

#include "gui/core/dialog_buttons.h"
#include "gui/core/dialog_window.h"
#include "services/usage/web_links.h"

#include <utility>

namespace tolvane {
namespace {

// A combo box sends this plus its id when an entry is picked.
constexpr int kPickCommandBase = 100000;

constexpr int kGroupCaptionHeight = CharsHigh(1.8);
constexpr int kRowPitch = kLineHeight + kRowGap;
constexpr int kLeastLabelWidth = CharsWide(15);

class EncoderPageDialog : public LDialogWindow {
public:
    EncoderPageDialog(LVideoOutputSettings& settings, EncoderPage page) : m_settings(settings), m_page(std::move(page))
    {}

    bool Run(LWindow* parent)
    {
        // The height of one line is only a start: UpdateControls sets the real one when the rows
        // have been placed.
        return CreateFromTemplate({m_page.title, m_page.width, kLineHeight}) &&
               DoModal(parent, Placement::CenterOnParent);
    }

private:
    void OnInit() override
    {
        for (const PageRow& row : m_page.rows)
            AddRow(row);
        if (m_page.restoreDefaultsId != 0)
            AddButton(m_page.restoreDefaultsId, "Restore Defaults");
        AddDialogButtons(*this);
        // Has to come before UpdateControls, because the conditions of the rows may read the
        // controls, as the custom rows of the DVD page do.
        Load();
        UpdateControls();
    }

    void AddRow(const PageRow& row)
    {
        if (!row.label.empty())
            AddStaticText(row.labelId, row.label);
        if (row.create)
            row.create(*this);
        if (!row.tip.empty())
            SetControlToolTip(row.id, row.tip);
        if (row.picked)
            SetComboBoxSelectionCommand(row.id, kPickCommandBase + row.id);
    }

    void Load()
    {
        WithoutCommands([this] {
            for (const PageRow& row : m_page.rows) {
                if (row.load)
                    row.load(*this);
            }
            if (m_page.loaded)
                m_page.loaded(*this);
        });
    }

    // Controls also report what the program does to them, which must not pass for the user's doing.
    void WithoutCommands(const std::function<void()>& change)
    {
        // A change is already under way, so this command was caused by the program and is dropped.
        // Otherwise an action that selects an entry could set off the action of another row.
        if (std::exchange(m_changing, true))
            return;
        change();
        m_changing = false;
    }

    void OnCommand(int command, intptr_t extra) override
    {
        if (command == m_page.restoreDefaultsId && m_page.restoreDefaults)
            return RestoreDefaults();
        for (const PageRow& row : m_page.rows) {
            // One row can send two commands: for id 109, 109 runs its changed action and 100109
            // its picked action. The test below passes over rows that the command does not belong
            // to.
            const PageAction& action = command == kPickCommandBase + row.id ? row.picked : row.changed;
            if (action && (command == row.id || command == kPickCommandBase + row.id))
                return WithoutCommands([&] { action(*this); });
        }
        LDialogWindow::OnCommand(command, extra);
    }

    void RestoreDefaults()
    {
        LVideoOutputSettings defaults(m_settings.type);
        defaults.SetDefaults();
        // Writes into the settings that the page is bound to, which is why the rows are loaded
        // again afterwards.
        m_page.restoreDefaults(defaults);
        Load();
    }

    bool OnOK() override
    {
        // A copy of everything, since the check can only judge values that have already been
        // stored.
        const LVideoOutputSettings before = m_settings;
        for (const PageRow& row : m_page.rows) {
            if (row.store && (row.alwaysStored || (IsShown(row) && IsEnabled(row))))
                row.store(*this);
        }
        const PageVerdict refusal = m_page.check ? m_page.check(*this) : std::nullopt;
        if (!refusal)
            return true;

        m_settings = before;
        // Loads only the row that holds the refused control, and only if the verdict asks for it.
        // A row may cover several ids: one with id 101 and a count of 3 answers for 101 to 103.
        // The settings are already restored, so the old value appears.
        for (const PageRow& row : m_page.rows) {
            if (refusal->reload && refusal->id >= row.id && refusal->id < row.id + row.idCount)
                WithoutCommands([&] { row.load(*this); });
        }
        ShowBubbleTip(refusal->id, refusal->text);
        return false;
    }

    void OnHelp() override
    {
        if (m_page.helpArticle != 0)
            OpenKnowledgeBaseArticle(m_page.helpArticle);
    }

    bool IsShown(const PageRow& row) { return !row.shownIf || row.shownIf(*this); }
    bool IsEnabled(const PageRow& row) { return !row.enabledIf || row.enabledIf(*this); }

    void UpdateControls() override
    {
        for (const PageRow& row : m_page.rows) {
            const auto update = [&](int id) {
                EnableControl(id, IsEnabled(row));
                ShowControl(id, IsShown(row));
            };
            for (int id = row.id; id < row.id + row.idCount; ++id)
                update(id);
            if (!row.label.empty())
                update(row.labelId);
        }

        const int height = ArrangeRows() + kCharHeight + GetButtonAreaHeight();
        if (GetClientSize().height != height)
            SetSize(m_page.width, height);
        LayoutDialogButtonsWithExtra(m_page.restoreDefaultsId, 0, 0, m_page.width, height);
    }

    // Returns the height that they take.
    int ArrangeRows()
    {
        int y = kDialogMarginY;
        const PageRow* group = nullptr;
        int groupTop = 0;
        // The height of a group's frame is known only when its rows have been placed, so it is
        // moved into place at the next group or at the end.
        const auto closeGroup = [&] {
            if (const PageRow* open = std::exchange(group, nullptr)) {
                MoveControl(open->id, kDialogMarginX, groupTop, m_page.width - 2 * kDialogMarginX, y - groupTop);
                y += kRowGap;
            }
        };

        int right = 0;
        for (const PageRow& row : m_page.rows) {
            // Done before the test for hidden rows, so that even a hidden group ends the one above
            // it.
            if (row.kind == PageRow::Kind::GroupStart)
                closeGroup();
            if (!IsShown(row))
                continue;
            if (row.kind == PageRow::Kind::GroupStart) {
                group = &row;
                groupTop = std::exchange(y, y + kGroupCaptionHeight);
            } else if (row.besidePrevious) {
                // By now y has moved on past the previous row. With a pitch of 24, a row placed at
                // 40 has left y at 64, and 64 - 24 leads back to its line.
                right = PlaceRow(row, right + 2 * kDialogMarginX, y - kRowPitch);
            } else {
                right = PlaceRow(row, (group ? 2 : 1) * kDialogMarginX, std::exchange(y, y + kRowPitch));
            }
        }
        closeGroup();
        return y;
    }

    // Returns the row's right edge.
    int PlaceRow(const PageRow& row, int x, int y)
    {
        if (!row.label.empty())
            MoveControl(row.labelId, x, y + 2, GetTextWidth(row.label) + kControlGap, kLineHeight - 2);
        const bool isButton = row.kind == PageRow::Kind::Button;
        // Fields line up in one column, whatever the length of their labels. A row beside the
        // previous one starts further right if its x is already past that column.
        const int left = isButton ? x : std::max(x, GetFieldColumn());
        const int width = isButton ? GetCheckBoxWidth(row.id) : row.width;
        MoveControl(row.id, left, y, width, kLineHeight);
        return left + width;
    }

    // Hidden rows count too, so the column does not jump when rows appear or vanish. On a page 400
    // wide with margins of 10 it stands at 190, unless a label is wider than 150.
    int GetFieldColumn() const
    {
        int labelWidth = kLeastLabelWidth;
        for (const PageRow& row : m_page.rows)
            labelWidth = std::max(labelWidth, GetTextWidth(row.label));
        return std::max(labelWidth + 4 * kDialogMarginX, m_page.width / 2 - kDialogMarginX);
    }

    LVideoOutputSettings& m_settings;
    const EncoderPage m_page;
    bool m_changing = false;
};

} // namespace

void EncoderPage::Append(std::vector<PageRow> more)
{
    std::ranges::move(more, std::back_inserter(rows));
}

bool RunEncoderPage(LWindow* parent, LVideoOutputSettings& settings, EncoderPage page)
{
    return EncoderPageDialog(settings, std::move(page)).Run(parent);
}

} // namespace tolvane
