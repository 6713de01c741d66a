/*
 * Runs the program as a child process whose output goes to files in a fresh temporary directory,
 * and follows it by reading those files again. The constructor forks, wait() collects the exit
 * status, and the destructor kills a child not yet collected before it removes the directory; pid_
 * tells them whether there is one. The waits for frames parse the whole error output at every poll
 * and don't look at the process, so a program that died early shows there only as a limit that ran
 * out.
 */
#include "live/live_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that can't be opened, such as one the child has not created yet, reads as empty text.
    text << in.rdbuf();
    return text.str();
}

// The drivers and the display come from the test alone.
bool inherited(const char* assignment) {
    // These are prefixes: "SDL_" drops every variable that begins so, while the "=" limits the
    // display entries to that exact name.
    for (const char* name : {"SDL_", "DISPLAY=", "WAYLAND_DISPLAY=", "OSTREL_"})
        if (std::strncmp(assignment, name, std::strlen(name)) == 0) return false;
    return true;
}

}  // namespace

LiveProgram::LiveProgram(const XServer& server, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
    // mkdtemp writes the name over the Xs, so this must be a writable array. If it fails, pid_
    // stays -1 and directory_ empty, and wait() returns -1.
    char pattern[] = "/tmp/ostrel-live-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    directory_ = pattern;
    std::vector<std::string> assignments;
    for (char** e = environ; *e != nullptr; ++e)
        if (inherited(*e)) assignments.emplace_back(*e);
    assignments.push_back("DISPLAY=" + server.display());
    // The caller's assignments are added after the filter, so a test can still choose an SDL
    // driver here.
    assignments.insert(assignments.end(), environment.begin(), environment.end());
    std::vector<std::string> argv{OSTREL_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string outPath = directory_ + "/out", errPath = directory_ + "/err";
    pid_ = fork();
    if (pid_ == 0) {
        dup2(open("/dev/null", O_RDONLY), 0);
        dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        // execve takes arrays of pointers ended by a null. They point into argv and assignments,
        // which live until the program replaces this process.
        std::vector<char*> args, env;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& a : assignments) env.push_back(a.data());
        env.push_back(nullptr);
        execve(args[0], args.data(), env.data());
        // Reached only when execve fails. _exit skips the exit handlers and buffered output copied
        // from the test process; wait() then returns 127.
        _exit(127);
    }
}

LiveProgram::~LiveProgram() {
    // The check matters beyond tidiness: kill(-1, ...) would signal every process the user may
    // signal. The child is collected before its directory goes, so it no longer writes there.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (!directory_.empty()) {
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

int LiveProgram::wait(std::chrono::milliseconds limit) {
    // Also the answer to a second wait(): the exit code is given once.
    if (pid_ <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            // Once collected, the number may be given to another process, which the destructor
            // must not kill.
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    // A program ended by signal 11 gives 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string LiveProgram::out() const { return readFile(directory_ + "/out"); }
std::string LiveProgram::err() const { return readFile(directory_ + "/err"); }

namespace {
// Polls the logged frames until `reached` holds for them; false after the limit.
template <typename Reached>
bool waitForFrames(const LiveProgram& program, std::chrono::milliseconds limit, Reached reached) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The frames are tested before the time, so even a limit of 0 gets one look.
        if (reached(loggedFrames(program.err()))) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
}  // namespace

bool LiveProgram::waitForMusicTime(uint32_t timeMs, std::chrono::milliseconds limit) const {
    return waitForFrames(*this, limit, [timeMs](const std::vector<LoggedFrame>& frames) {
        return !frames.empty() && frames.back().musicMs >= timeMs;
    });
}

bool LiveProgram::waitForMoreFrames(size_t count, std::chrono::milliseconds limit) const {
    // The target is fixed at the call: with 120 frames logged, a count of 10 waits for 130.
    const size_t target = loggedFrames(err()).size() + count;
    return waitForFrames(*this, limit,
                         [target](const std::vector<LoggedFrame>& frames) { return frames.size() >= target; });
}

std::vector<LoggedFrame> loggedFrames(const std::string& errorText) {
    std::vector<LoggedFrame> frames;
    std::istringstream lines(errorText);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned music = 0;
        long long wall = 0;
        // Both numbers must be read, so other debug lines are skipped: "frame 1500 98765" counts,
        // "frame 1500" does not.
        if (std::sscanf(line.c_str(), "frame %u %lld", &music, &wall) == 2) frames.push_back({music, wall});
    }
    return frames;
}
