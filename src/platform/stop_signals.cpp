#include "platform/stop_signals.h"

#include <atomic>
#include <csignal>

#include "platform/temp_files.h"

namespace platform {

namespace {
std::atomic<int> firstStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written from a signal handler");

void onStopSignal(int signal) {
    int none = 0;
    if (firstStopSignal.compare_exchange_strong(none, signal)) return;
    // The second: the default action ends the process now, which leaves the
    // run's temporary folder unless it goes first.
    removeRunFolder();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
}  // namespace

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Reads and waits the program is in go on after the handler.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignal() { return firstStopSignal.load(); }

int stopExitCode() { return 128 + firstStopSignal.load(); }

const char* stopSignalName() { return firstStopSignal.load() == SIGTERM ? "SIGTERM" : "SIGINT"; }

}  // namespace platform
