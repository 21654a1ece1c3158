// One instance runs for each user. A later one hands its command line to the first, waits for the outcome of that
// line and ends with it.
#pragma once

#include "base/clock.h"
#include "base/local_socket.h"
#include "base/notify.h"
#include "base/text.h"

#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace tolvane {

// What the running instance answers once it has carried out a handed-over line, or refused it. After the command
// block it sends a 32-bit status, 32 bits of flags and the text's length, in the host's byte order, then the text.
// Older senders close the connection without reading it.
//
// The block holds the line only where it fits; the whole line follows it, with the folder that the launch started in,
// and a mark in the block's last field says so. Such a sender is told that its line was taken before it waits for the
// answer, so that it can tell a running instance that ended from an older one, which takes the block alone and
// hangs up without a word.
struct HandOverReply {
    int status = 0;
    std::string text;  // lines for the sender's standard error
    bool seen = false; // the running instance has shown the text to its user itself, as older launches want to know
    // Whether the launch's signal reached the line before it had ended, so that what it changed was undone and what
    // it had yet to do was not done. An instance of an older version does not tell.
    std::optional<bool> takenBack;
};

// What a launch is told when the running instance ended before it carried out the launch's line.
inline constexpr std::string_view kInstanceEndedText = "Tolvane ended before it carried out this command line.";

// The answer to one handed-over line; the sender waits for it. An empty one is that of the process's own line. One
// that is dropped without answering tells the sender that the line was not carried out.
class LaunchReply {
public:
    LaunchReply() = default;

    explicit operator bool() const { return m_channel != nullptr; }

    // Before the line runs: false when it is not to run any more, because its launch has gone or it has waited too
    // long. Until the answer, the line's job ends as if this process were interrupted when its launch is.
    bool Begin() const;

    // The line waits for the user: unless it can begin within a few seconds, the launch is told this reason and the
    // line is dropped. An empty reason lets it wait again.
    void HoldFor(std::string reason) const;

    // The line has run, but its answer waits: its launch's interruption ends no job any more. True when that
    // interruption came first: what the line changed is then to be undone. A line that is `carriedOut` has done all
    // that it asked for, its jobs included, so that an interruption meanwhile came too late to end any of it.
    bool Finish(bool carriedOut = false) const;

    // After Finish, for a line that ends the program once the work in the window allows: until the answer, its
    // launch's interruption takes that back, and ends the questions that the end waits on.
    void HoldEnd() const;

    // Whether the launch's interruption has reached the line before its end, and by which signal; 0 when not.
    int GetTakenBack() const;

    // The first call counts.
    void Send(HandOverReply reply) const;

    // Where the launch started, which the relative paths in its lists are read against. Empty for the process's own
    // line, and for a launch of an older version.
    const std::string& GetFolder() const { return m_folder; }

private:
    friend class SingleInstance;
    struct State;
    struct Channel;
    LaunchReply(std::shared_ptr<State> state, std::string folder);

    std::shared_ptr<Channel> m_channel;
    std::string m_folder;
};

class SingleInstance {
public:
    enum class Outcome {
        First,         // this process goes on, and listens for later ones
        HandedOver,    // the running instance has carried out the line, or refused it, or has no descriptor left to
                       // take it with: see GetReply()
        TakenByOlder,  // a running instance of an older version has the arguments, and does not answer
        DoesNotFit,    // an argument is too long for the older instance that runs, or there are too many
        NotTaken,      // the running instance did not answer in time
        Interrupted,   // a signal ended this launch before the running instance had read the line
        EndedMeanwhile // the running instance took the line, but ended before it answered
    };

    // How long a launch waits for the running instance to say that it has taken the line.
    static constexpr int kTakeTimeoutSeconds = 10;
    // How long a line may wait for the user before it begins.
    static constexpr int kStartTimeoutSeconds = 10;
    // All the lines that have come and are not yet answered hold at most this much.
    static constexpr size_t kMostPendingBytes = size_t(64) << 20;

    using Receiver = std::function<void(const LStringList& arguments, LaunchReply reply)>;
    // Called on the listener's thread as soon as a line is in, with the arguments after the program's name: an answer
    // refuses the line at once.
    using Screen = std::function<std::optional<HandOverReply>(std::span<const std::string> arguments)>;

    // Paths among the arguments must be absolute: the running instance has a current folder of its own, and an older
    // one reads the lines of a list against it. After a hand-over, waits for the running instance to answer.
    Outcome Claim(const LStringList& arguments);

    // What the running instance answered, or the refusal of one that cannot take the connection; nothing from one that
    // does not answer.
    const std::optional<HandOverReply>& GetReply() const { return m_reply; }

    // Why this process, the first, has no socket that later launches could find it by; empty when it has one.
    const std::string& GetListenFailure() const { return m_listenFailure; }

    // Called on the main thread, with the arguments after the program's name. Those that came before follow now.
    void SetReceiver(Receiver receiver, Screen screen = {});

    // Answers the lines that are still open: those that have not run are told that this process ended first.
    void StopListening();

    SingleInstance();
    ~SingleInstance();

    // Serves the connections of later launches; one thread serves them all.
    class Listener;

private:
    struct Waiting {
        LStringList arguments;
        LaunchReply reply;
    };

    Outcome HandOver(int socket, const LStringList& line, const Deadline& deadline);
    void Deliver(LStringList arguments, LaunchReply reply);
    std::optional<HandOverReply> ScreenLine(std::span<const std::string> arguments);
    void DeliverWaiting();

    Receiver m_receiver;
    std::mutex m_screenLock;
    Screen m_screen;
    std::list<Waiting> m_waiting;
    MainThreadChannel m_channel;
    std::unique_ptr<Listener> m_listener;
    std::optional<HandOverReply> m_reply;
    std::string m_listenFailure;
};

} // namespace tolvane
