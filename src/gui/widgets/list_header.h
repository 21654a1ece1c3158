// The header of a list view, which also decides how wide its columns are.
#pragma once

#include "gui/core/list_view_controls.h"

#include <QHeaderView>

#include <optional>

namespace tolvane {

class LNativeListViewHeader : public QHeaderView {
public:
    LNativeListViewHeader();

    // Each column starts at its minimum, or at its stored width, and the resizable ones then share what is free.
    void SetColumns(const std::vector<LVColDynamicGlobal>& columns, std::string_view section, int listWidth);
    void SaveWidths(std::string_view section) const;

    // Holds from now on, in place of the sharing.
    void StretchColumn(int count, int column, int minimumWidth, int listWidth);
    // The list has become wider or narrower.
    void FitTo(int listWidth);
    void Refit(); // columns have come or gone

private:
    struct Column {
        int minimumWidth = 0;
        bool resizable = false;
    };
    struct Stretch {
        int count = 0;
        int column = 0;
        int minimumWidth = 0;
    };

    void ApplyStretch(int listWidth);
    void ShareFreeWidth(int listWidth);

    std::vector<Column> m_columns;
    std::optional<Stretch> m_stretch;
    int m_listWidth = 0;
    bool m_fitting = false;
};

} // namespace tolvane
