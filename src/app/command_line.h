#pragma once
#include <cstdint>
#include <string>

#include "app/song_time.h"

// What the user asked for on the command line.
struct ProgramOptions {
    bool windowed = false;
    bool noIntro = false;
    // Skips the start-up warm-up: GL then prepares its programs as the
    // frames first need them (for comparing with and without it).
    bool noWarmUp = false;
    // Live playback for a show's author: the keys that move through the song
    // and the overlay of where it is.
    bool authoring = false;
    bool showHelp = false;
    bool showVersion = false;
    std::string archivePath;  // empty: the archive built into the program
    std::string showPath;     // a show folder to build and play; empty: none
    // Live: the show is built again whenever its sources change and takes
    // the playing one's place at the same music time.
    bool watch = false;
    std::string musicPath;    // an Extended Module to play; empty: the built-in song
    // The sound's channels (1 or 2); 0: stereo for a module given with
    // --music, the built-in song's own otherwise.
    int outputChannels = 0;
    // Live playback and bench runs draw at 1/previewScale of the picture's
    // size (render/drawn_size.h); pictures and films are kept at full size.
    uint32_t previewScale = 1;

    // Offline rendering: frames at chosen music times instead of the clock.
    bool screenshot = false;
    SongTime screenshotTime;
    uint32_t screenshotTimeMs = 0;  // screenshotTime in ms, once the song is known
    std::string screenshotPath;
    // An .mp4 film, or PNG file names with one integer conversion (%05d);
    // empty: no capture.
    std::string capturePattern;
    bool bench = false;          // a headless timing run
    bool benchPasses = false;    // the bench run times every pass, waiting for GL after each
    // Frames of a capture or a bench run: fps frames a second of music time
    // from rangeFromMs up to rangeToMs (exclusive; 0: the end of the song).
    // Live playback starts at rangeFromMs.
    uint32_t captureFps = 60;
    SongTime rangeFrom, rangeTo;  // as given; in ms below once the song is known
    uint32_t rangeFromMs = 0;
    uint32_t rangeToMs = 0;
};

struct ParsedCommandLine {
    ProgramOptions options;
    std::string error;  // non-empty when the command line is not understood
};

// Times given in milliseconds are in the *Ms fields at once; those given as
// places in the song wait for resolveSongTimes.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

// Turns the times given as places in the song into milliseconds of that
// song and checks the range again; false with the reason.
bool resolveSongTimes(ProgramOptions& options, Song* song, std::string* error);

// Whether the options render offline (screenshot, capture, bench): at chosen
// music times, without the intro and without showing anything.
bool rendersOffline(const ProgramOptions& options);

// Whether the options name an archive of the user's (--archive, --show)
// rather than the one built into the program.
bool playsOwnArchive(const ProgramOptions& options);

// Whether the capture is a film (.mp4) rather than single pictures.
bool capturesFilm(const ProgramOptions& options);

// Whether the name holds exactly one integer conversion (%d, %5d, %05d) and
// otherwise only %% escapes, so that it can be given to snprintf with one
// frame number.
bool isFramePattern(const std::string& pattern);

// The usage text of --help.
const char* usageText();
