#pragma once

// SIGINT and SIGTERM ask a run to stop. The first is noted for the run to
// see at its next safe point: live playback ends as Escape ends it, a film
// or a bench run after the frame being drawn. A second ends the process at
// once, by the signal's own default action.
namespace platform {

// Installs the handlers; before the window system starts, so that it keeps
// them (SDL installs its own only where none is set).
void installStopSignals();

// The signal that asked the run to stop, or 0.
int stopSignal();

// The exit code of a run a signal stopped: 128 + its number (130 for
// SIGINT, 143 for SIGTERM), as a shell reports a process the signal ended.
int stopExitCode();

// "SIGINT" or "SIGTERM", for messages.
const char* stopSignalName();

}  // namespace platform
