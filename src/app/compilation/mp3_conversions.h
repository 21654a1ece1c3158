// Files about to be added to an MP3 disc, encoded side by side before the adding reaches them.
#pragma once

#include "app/compilation/audio_preparation.h"
#include "base/text.h"
#include "base/thread.h"

#include <condition_variable>
#include <deque>
#include <optional>
#include <set>

namespace tolvane {

class Mp3Conversions {
public:
    // For a disc of the class.
    Mp3Conversions(std::string folder, MediaClass discClass);
    // Stops the encodings still going. Nothing is left of a file that was not taken.
    ~Mp3Conversions();

    // Those of the files that need converting are queued in this order, and take their names in it.
    void Queue(const LStringList& paths);

    // The file's conversion, when it was queued and not yet taken: waits for it within the task, and then tells what
    // ConvertToMp3 would have told. One that ran out of memory throws std::bad_alloc here, as the caller's own would.
    std::optional<ConversionResult> Take(Messages& messages, LTaskContext& task, const std::string& path,
                                         std::string& mp3Path, int64_t* lostMs = nullptr, std::string* why = nullptr);

private:
    struct Job;

    void Work(LThread& thread);
    void Convert(LThread& thread, Job& job);
    std::string ReserveName(const std::string& path);

    const std::string m_folder;
    const Mp3EncoderSettings m_settings;
    const SoundRoom m_room;
    std::mutex m_mutex;
    std::deque<Job> m_jobs; // only grows while the threads run, so that a job stays where it is
    std::set<std::string> m_names;
    size_t m_next = 0;          // the first job that no thread has begun
    uint64_t m_bytesSpoken = 0; // the room that the encodings going on will take
    bool m_stopping = false;
    std::condition_variable m_queued;
    std::list<LThread> m_threads; // last, so that they stop before what they work on goes
};

} // namespace tolvane
