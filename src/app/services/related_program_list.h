// The related programs that are missing, each with a check box: the body of a wizard page and of a dialog.
#pragma once

#include "gui/core/window.h"
#include "services/suite/related_programs.h"

namespace tolvane {

class RelatedProgramList {
public:
    enum ControlId {
        kIntroduction = 101,
        kSelectAll = 103,
        kFirstCheckBox = 310,
        kFirstTitle = 330,
        kFirstDescription = 340,
        kFirstMaker = 390,
    };

    explicit RelatedProgramList(LWindow& window) : m_window(window), m_programs(GetMissingRelatedPrograms()) {}

    int GetCount() const { return static_cast<int>(m_programs.size()); }
    PixelSize GetSize() const;
    void AddControls(int x, int y);

    RelatedProgramSelection GetSelection() const;
    void CheckAll(bool checked);

    // True for the command of "Select all".
    bool OnCommand(int command);
    void UpdateControls();

private:
    void AddRow(int row, int x, int y);

    LWindow& m_window;
    std::vector<RelatedProgram> m_programs;
};

} // namespace tolvane
