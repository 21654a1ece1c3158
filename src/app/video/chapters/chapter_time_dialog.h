// Asks for the exact time of a chapter point.
#pragma once

#include "authoring/model/chapter_list.h"
#include "gui/core/dialog_window.h"

namespace tolvane {

class ChapterTimeDialog : public LDialogWindow {
public:
    // The number inputs; the text field of each has the next id.
    enum Id { kLabel = 101, kHours = 102, kMinutes = 104, kSeconds = 106, kMilliseconds = 108 };

    // A time that is not in the list yet; nothing when the user cancels.
    static std::optional<int64_t> Run(LWindow* parent, int64_t time, const LChapterList& list);

private:
    ChapterTimeDialog(int64_t time, const LChapterList& list) : m_time(time), m_list(list) {}

    void OnInit() override;
    bool OnOK() override;
    void OnHelp() override;

    int64_t m_time;
    const LChapterList& m_list;
};

} // namespace tolvane
