/*
 * Starts a program as a child process and gathers its output, error text and exit state. Both
 * public functions go through run, which forks, reads the two pipes side by side until each
 * reaches its end, and only then reaps the child. Signals, when asked for, are sent from inside
 * that reading phase.
 */
#include "support/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace {

ProcessResult run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                  const SignalsAfter* signals) {
    ProcessResult result;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        // putenv keeps the pointer instead of copying; the strings live on in the child's memory
        // until execv.
        for (const std::string& assignment : extraEnvironment) putenv(const_cast<char*>(assignment.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // No PATH search happens here, so argv[0] has to be a path and argv must not be empty.
        execv(args[0], args.data());
        // Reached only when execv fails. _exit leaves the stdio buffers inherited from the parent
        // unflushed.
        _exit(127);
    }
    // While the parent held a write end, read would never report the end of the output.
    close(outPipe[1]);
    close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    bool signalled = false;
    const auto sendSignals = [&] {
        signalled = true;
        usleep(static_cast<useconds_t>(signals->delayMs) * 1000);
        // With gapMs 300, three signals leave 0, 300 and 600 ms after the delay.
        for (size_t k = 0; k < signals->signals.size(); ++k) {
            if (k > 0) usleep(static_cast<useconds_t>(signals->gapMs) * 1000);
            kill(pid, signals->signals[k]);
        }
    };
    if (signals != nullptr && signals->after.empty()) sendSignals();
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
                // The search covers all text so far, so a match split over two reads still counts.
                if (signals != nullptr && !signalled &&
                    (result.err.find(signals->after) != std::string::npos ||
                     result.out.find(signals->after) != std::string::npos))
                    sendSignals();
            } else {
                close(fds[i].fd);
                // poll passes over a negative descriptor and clears its revents.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by SIGTERM (15) gives exitCode 143 and signal 15; a plain exit with 3 gives 3 and 0.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment) {
    return run(argv, extraEnvironment, nullptr);
}

ProcessResult runProcessWithSignals(const std::vector<std::string>& argv, const SignalsAfter& signals,
                                    const std::vector<std::string>& extraEnvironment) {
    return run(argv, extraEnvironment, &signals);
}
