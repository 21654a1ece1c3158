// The small window in which a long job runs, on the main thread:
//
//     class EraseTask : public LTimedProgressWindow {
//         TaskResult Run() override { return EraseDisc(*this, drive); }
//     };
//
// or, for work that needs no class of its own:
//
//     LProgressWindow("Erasing").RunModal(parent, [&](LTaskContext& task) { return EraseDisc(task, drive); });
#pragma once

#include "gui/core/dialog_window.h"
#include "gui/core/modal_session.h"
#include "gui/core/time_estimate.h"

namespace tolvane {

class LProgressWindow : public LModalSessionWait {
public:
    enum ControlId {
        kStatusLine = 101,
        kSecondStatusLine = 102,
        kBar = 104,
        kTimeLine = 106,
        kCredit = 107,
        kIcon = 110
    };

    explicit LProgressWindow(std::string_view title);
    ~LProgressWindow() override;

    // Opens the window over the parent, or without one over the current modal window, runs the job and closes it.
    // Failed, without running the job, while the parent is in the middle of laying itself out.
    TaskResult RunModal(LWindow* parent);
    TaskResult RunModal(LWindow* parent, const std::function<TaskResult(LTaskContext&)>& job);

    // For work that the caller does itself in between.
    bool Show(LWindow* parent);
    void Close();

    LDialogWindow& GetWindow() { return m_dialog; }

    void ReportError(std::string_view text) override;
    void SetStatusText(std::string_view text, int line = 0) override;
    void SetProgress(double fraction) override;
    void StartIndeterminateProgress() override;
    void StopIndeterminateProgress() override;

    // The window stays until the job has noticed and returned.
    virtual void CancelJob();

    // The user has pressed Cancel.
    virtual void RequestCancel() { CancelJob(); }

protected:
    virtual TaskResult Run() { return TaskResult::Done; }
    virtual bool HasTimeLine() const { return false; }
    virtual void OnOpen() {}

private:
    class Dialog : public LDialogWindow {
    public:
        explicit Dialog(LProgressWindow& job) : m_job(job) {}
        void EndDialog(int) override { m_job.RequestCancel(); }
        void Close() override { m_job.CancelJob(); }

    private:
        LProgressWindow& m_job;
    };

    void AddControls(PixelSize size);

    std::string m_title;
    Dialog m_dialog{*this};
};

// Asks before it cancels, unless the question is empty.
class LCancellableProgressWindow : public LProgressWindow {
public:
    LCancellableProgressWindow(std::string_view title, std::string_view confirmation);

    void RequestCancel() override;

private:
    std::string m_confirmation;
};

// Also shows the percentage and the time that remains.
class LTimedProgressWindow : public LCancellableProgressWindow {
public:
    using LCancellableProgressWindow::LCancellableProgressWindow;

    void SetProgress(double fraction) override;
    void StartIndeterminateProgress() override;
    void StopIndeterminateProgress() override;

protected:
    bool HasTimeLine() const override { return true; }
    void OnOpen() override;

private:
    TimeEstimate m_estimate{0};
};

// Cancel closes it at once, while its owner works on until the next check.
class LSimpleProgressWindow : public LProgressWindow {
public:
    using LProgressWindow::LProgressWindow;

    void CancelJob() override { Close(); }
};

} // namespace tolvane
