// Asks for the exact time of a chapter point.
#pragma once

#include "app/dialogs/standard_dialog.h"
#include "authoring/model/chapter_list.h"

namespace tolvane {

class ChapterTimeDialog : public StandardDialog {
public:
    // The number inputs; the text field of each has the next id.
    enum Id { kLabel = 101, kHours = 102, kMinutes = 104, kSeconds = 106, kMilliseconds = 108 };

    // Only a time that is not in the list yet can be confirmed.
    ChapterTimeDialog(int64_t time, const LChapterList& list);
    int64_t GetTime() const { return m_time; }

private:
    void CreateControls() override;
    bool OnOK() override;

    int64_t m_time;
    const LChapterList& m_list;
};

} // namespace tolvane
