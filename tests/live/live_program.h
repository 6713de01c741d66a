#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "live/x_server.h"

// The program running on a test's X server, its standard output and error
// going to files. The environment is the test's own without any choice of
// SDL drivers, plus the given assignments. Killed with the object when it
// has not ended.
class LiveProgram {
public:
    LiveProgram(const XServer& server, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment);
    ~LiveProgram();
    LiveProgram(const LiveProgram&) = delete;
    LiveProgram& operator=(const LiveProgram&) = delete;

    // Waits for the end: the exit code, 128 + signal, or -1 when it has not
    // ended within the time (it is then killed).
    int wait(std::chrono::milliseconds limit);
    // What it has written so far.
    std::string out() const;
    std::string err() const;
    // Waits until the last frame it logged (the debug output must be on) is
    // at music time timeMs or later; false after the limit.
    bool waitForMusicTime(uint32_t timeMs, std::chrono::milliseconds limit) const;
    // Waits until it has logged `count` frames more than it had at the call;
    // false after the limit.
    bool waitForMoreFrames(size_t count, std::chrono::milliseconds limit) const;
    std::string directory() const { return directory_; }

private:
    pid_t pid_ = -1;
    std::string directory_;
};

// One frame the program logged: its music time and the wall time it was
// started at, both in milliseconds.
struct LoggedFrame {
    uint32_t musicMs;
    int64_t wallMs;
};
std::vector<LoggedFrame> loggedFrames(const std::string& errorText);
