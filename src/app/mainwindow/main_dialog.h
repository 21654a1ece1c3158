// The application's main window. It turns commands, timers and command lines into calls on the compilation's helpers
// and the disc jobs, and afterwards shows the state that results.
#pragma once

#include "app/compilation/preview_player.h"
#include "app/compilation/project_store.h"
#include "app/jobs/disc_jobs.h"
#include "app/mainwindow/capacity_thread.h"
#include "app/mainwindow/command_line.h"
#include "app/mainwindow/compilation_views.h"
#include "app/mainwindow/main_controls.h"
#include "app/startup/main_window.h"
#include "burn/device/burner_list.h"
#include "gui/core/drag_drop.h"

#include <atomic>
#include <deque>

namespace tolvane {

class SettingsJournal;

class MainDialog final : public LMainWindow, public DiscJobHost, private LDragDropHandler {
public:
    MainDialog();
    ~MainDialog() override;

    void OnCommand(int command, intptr_t extra) override;
    void UpdateControls() override;

    Compilation& GetCompilation() override { return m_compilation; }
    Messages& GetMessages() override { return m_messages; }
    LDiskBurnSettings& GetBurnSettings() override { return m_burnSettings; }
    const TargetDisc& GetTargetDisc() override { return m_target.disc; }
    void ReadTargetDisc() override;
    DiscFigures GetDiscFigures() override;
    void SwitchToVideoDisc(CompilationType type) override { SwitchTo(type, SwitchOrigin::Program); }
    bool IsRunningDiscJob() const override { return m_jobRunning; }

private:
    enum Timer {
        kRefreshFiguresTimer = 2,
        kWriteImageTimer = 6,
        kStartUpTimer = 10,
        kLocateBurnersTimer = 12,
        kHeldCommandLineTimer = 13,
        kQuitTimer = 14,
    };

    // main_dialog.cpp
    void OnInit() override;
    void OnDestroy() override;
    void OnActivate() override;
    bool OnCancel() override;
    bool OnAcceleratorKey(LKey key) override;
    void LayoutClientArea(int width, int height) override;
    void OnTimer(int id);
    void OfferNewDisc();
    void OnCapacityResult(CapacityResult result);
    WindowFacts GetFacts() const;
    void UpdateDiscInfo();
    void UpdateDiscTypeUi();
    void ShowPlayPosition();

    // Events are handled in the middle of an operation, and must not start another.
    void RunOperation(const std::function<void()>& operation);
    bool IsBusy() const { return m_operationCount > 0 || m_messages.IsBusy() || GetModalWindowTitle(); }
    void EndInteraction();

    // main_dialog_commands.cpp
    bool HandleNotification(int command);
    bool HandleDiscTypeCommand(int command);
    bool HandleAudioCommand(int command);
    bool HandleBurnerCommand(int command);
    bool HandleSiblingCommand(int command);
    void SwitchTo(CompilationType type, SwitchOrigin origin = SwitchOrigin::User);
    void ShowTab(DiscKind kind);
    void ShowToolTab();
    void SetNormalizeLevel(int level);
    void RunOptionsDialog() override;
    void SelectImageFile();
    void MoveTray(TrayAction action);
    void OnVolumeChange(bool appeared);
    BurnErrorCode RunJob(const std::function<BurnErrorCode(DiscJobs&)>& job);

    // main_dialog_editing.cpp
    bool HandleEditCommand(int command);
    void OnDropFiles(const DraggedFileList& paths) override;
    AdderHooks MakeAdderHooks();
    void AddFiles();
    void AddFolder();
    bool OfferCopyOfTargetDisc(const LStringList& paths);
    void SuggestConverter();
    void RemoveSelected();
    void ClearAll(bool ask);
    void StartRename();
    void EditLabel();
    void NewDisc();
    bool OpenProject(const std::string& path, ReplacedWork replaced = ReplacedWork::Unnamed);

    // main_dialog_video.cpp
    bool HandleVideoCommand(int command);
    void ShowAspectRatio();
    void StoreAspectRatio();

    // main_dialog_command_line.cpp
    struct HeldLine {
        CommandLine line;
        LaunchReply reply; // empty for the own command line
    };
    void HandleCommandLine(const LStringList& arguments, LaunchReply reply) override;
    void BringForwardOnLaunch() override;
    void HoldForUser();
    void RunHeldCommandLines();
    void RunCommandLine(const HeldLine& held);
    // The relative lines of a list are read against the folder, where one is given.
    bool CarryOut(const CommandLine& line, const std::string& listFolder);
    void ReportWrongLine(const CommandLine& line);
    void RestoreCompilation(const CompilationRecord& record);
    // Undoes what has changed in the settings since the journal was made, and shows the window's controls by them.
    void PutBackSettings(SettingsJournal& journal);
    void EndCommandLine(const HeldLine& held, bool succeeded, bool takenBack);
    void DropHeldLines();
    void AnswerQuitLines(bool quitting);
    // The launch of a line that asked for the end has been ended meanwhile.
    bool IsQuitTakenBack() const;
    void QuitWhenIdle();
    std::string ChooseTarget(const CommandLine& line, const std::string& launchFolder);
    bool RunStep(const CommandLine::Step& step, const std::string& listFolder);
    bool AddingCarriesOn(AddEnd end, const std::string& named);
    bool RunJobs(const CommandLine& line, const std::string& imagePath, const std::string& launchFolder);
    void SetHidden(bool hidden);

    Compilation m_compilation;
    Messages m_messages{this};
    Adder m_adder{m_compilation, m_messages};
    DiscSwitcher m_switcher{m_compilation, m_adder, m_messages};
    ProjectStore m_projects{m_compilation, m_adder, m_switcher, m_messages};
    PreviewPlayer m_player;
    MainControls m_controls{*this};
    CompilationViews m_views;

    LDiskBurnSettings m_burnSettings;
    CapacityResult m_target;
    ThreadGetCapacity m_capacityThread;

    std::optional<CompilationType> m_shownType;
    std::vector<int> m_commandsWithoutProgram;
    std::string m_imageToWrite;
    std::deque<HeldLine> m_heldLines;
    bool m_jobWorked = false;         // a job of the line under way
    bool m_addsForTargetDisc = false; // the steps of a line whose burn nobody can send to another disc
    int m_operationCount = 0;
    bool m_ready = false;
    bool m_toolTabShown = false;
    std::atomic<bool> m_jobRunning = false; // also read by the thread that takes handed-over lines
    bool m_quitWhenIdle = false;            // a command line has asked to end the program after its jobs
    bool m_showWhenIdle = false;            // a launch has asked for the window while a hidden line ran
    std::vector<std::pair<LaunchReply, HandOverReply>> m_quitLines; // whose launches wait to learn whether it ends
    LWindowTimers m_timers{[this](int id) { OnTimer(id); }};
};

} // namespace tolvane
