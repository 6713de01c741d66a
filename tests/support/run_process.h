#pragma once
#include <string>
#include <vector>

// Runs a program to its end with standard input closed and collects what it
// printed. exitCode is the exit status, or 128 + signal when it was killed.
struct ProcessResult {
    int exitCode = -1;
    int signal = 0;  // the signal that ended it; 0 when it exited
    std::string out;
    std::string err;
};

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {});

// An environment whose video driver does not exist: a run that opened a
// window would fail with another message than the one a test expects.
inline const std::vector<std::string> kNoWindow = {"SDL_VIDEODRIVER=no-such-driver"};

// Signals for a running program: once its standard output or error holds
// `after` (at once for an empty text), `delayMs` later, each signal in turn,
// `gapMs` apart (signals sent closer together may reach it as one).
struct SignalsAfter {
    std::string after;
    std::vector<int> signals;
    int delayMs = 0;
    int gapMs = 300;
};

// As runProcess, sending the signals on the way.
ProcessResult runProcessWithSignals(const std::vector<std::string>& argv, const SignalsAfter& signals,
                                    const std::vector<std::string>& extraEnvironment = {});
