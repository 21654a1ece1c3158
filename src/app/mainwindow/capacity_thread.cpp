/*
 * Reads the target disc and scans the drives for DVD and Blu-ray recorders on a low-priority
 * thread, then posts the result to the main thread. Restart ends the earlier run before it starts
 * another, and m_run tells which result is still current.
 */
#include "app/mainwindow/capacity_thread.h"

#include "burn/device/burner_list.h"

namespace tolvane {

CapacityResult ReadTargetCapacity(LTaskContext& task)
{
    CapacityResult result;
    result.disc.error = GetSelectedDriveMediaSpace(task, result.disc.space);
    result.driveName = GetBurnerNameByIndex(LDiskBurnSettings::LoadDefault().drive);
    return result;
}

void ThreadGetCapacity::Restart()
{
    Stop();
    const auto work = [this, run = m_run](LThread& thread) {
        CapacityResult result = ReadTargetCapacity(thread);
        BurnerList list;
        // A cancelled or failed scan posts nothing, so the callback never gets half a result.
        if (thread.IsCancelled() || ScanBurnDrives(thread, list) != TaskResult::Done)
            return;
        for (const Burner& burner : list.burners) {
            result.hasDvdRecorder |= burner.capabilities.CanWrite(MediaClass::Dvd);
            result.hasBluRayRecorder |= burner.capabilities.CanWrite(MediaClass::BluRay);
        }
        // The run number was captured at the start: if Stop has since raised m_run from 4 to 5,
        // the result of run 4 is dropped on arrival.
        m_channel.Post([this, run, result] {
            if (run == m_run)
                m_onResult(result);
        });
    };
    m_thread.Start(work, kLowThreadPriority);
}

void ThreadGetCapacity::Stop()
{
    m_thread.Stop();
    ++m_run;
}

} // namespace tolvane
