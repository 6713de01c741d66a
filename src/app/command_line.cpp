/*
 * Turns the program's arguments into ProgramOptions, or into one error text for the caller to
 * show. parseCommandLine reads the arguments from left to right, stops at the first bad one, and
 * checks which options go together only after the last, so their order does not matter for that.
 * Times take two steps: the parser keeps each as written and fills in milliseconds only when they
 * were given as such, and resolveSongTimes converts places in the song later, when there is a Song
 * to ask. The small predicates at the end are shared rules about what the options mean.
 */
#include "app/command_line.h"

#include <cctype>
#include <cstring>
#include <optional>

#include "render/drawn_size.h"

namespace {

// Decimal digits only, within 32 bits.
bool parseWholeNumber(const char* text, uint32_t* value) {
    // Borrows the time parser and accepts only its plain number form, so 60 passes while 4.32 and
    // 17:3 are refused. The target is untouched on failure.
    const std::optional<SongTime> time = parseSongTime(text);
    if (!time || time->kind != SongTime::Kind::milliseconds) return false;
    *value = time->first;
    return true;
}

// A time, with its milliseconds when it is given in them.
bool parseTime(const char* text, SongTime* time, uint32_t* ms) {
    // On failure neither output is written. For a place in the song only the time is set, and the
    // milliseconds keep their old value until resolveSongTimes fills them in.
    const std::optional<SongTime> parsed = parseSongTime(text);
    if (!parsed) return false;
    *time = *parsed;
    if (parsed->kind == SongTime::Kind::milliseconds) *ms = parsed->first;
    return true;
}

constexpr const char* kTimeForms = "a time (milliseconds, ORDER.ROW or BAR:BEAT)";

bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // The length test comes first because the subtraction would wrap around for a text shorter
    // than the suffix. The comparison is case-sensitive, so film.MP4 does not end in .mp4.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

}  // namespace

// Accepts a pattern with exactly one decimal conversion, with or without a width. So
// frames/%05d.png and 100%%-%d.png pass, while %d-%d.png, %s.png and %-5d.png do not.
bool isFramePattern(const std::string& pattern) {
    int conversions = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        // Steps past the percent sign. If it was the last character, i is now the size, and the
        // range check before the 'd' test refuses the pattern.
        ++i;
        // The loop's own step then passes the second sign, so it cannot start a conversion: %%d is
        // a literal percent sign and a d.
        if (i < pattern.size() && pattern[i] == '%') continue;
        while (i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i]))) ++i;
        if (i >= pattern.size() || pattern[i] != 'd') return false;
        ++conversions;
    }
    // With no conversion every frame would get the same name, and a second one would ask for a
    // number that is not there.
    return conversions == 1;
}

// A string literal, so the caller must not free or change it. It contains %05d and other percent
// signs, so it has to be printed as data, never used as a format. A new option in parseCommandLine
// needs its line here too.
const char* usageText() {
    return "usage: ostrel [options]\n"
           "Plays the presentation: boot intro, full screen 1024x768, music. Escape ends it.\n"
           "\n"
           "  --windowed             in a resizable window instead of full screen\n"
           "  --no-intro             skip the console boot intro\n"
           "  --no-warm-up           skip drawing every scene and effect once at start-up; the first frame\n"
           "                         of each then prepares its GL programs\n"
           "  --author               live playback for authoring: keys to pause and move through the song,\n"
           "                         an overlay of the music time and the tracks on\n"
           "  --screenshot TIME FILE write the frame at music time TIME as a PNG (FILE ends in .png)\n"
           "  --capture FILE         render offline, frame by frame, to FILE: .mp4 (H.264 + AAC)\n"
           "                         or PNG files named by a pattern with a frame number (%05d)\n"
           "  --fps N                capture frame rate (default 60)\n"
           "  --from TIME, --to TIME time range for --capture / --bench (default: the whole song, once through);\n"
           "                         --from alone starts the presentation at TIME\n"
           "  --bench                headless timing run: per-stage frame statistics on standard output\n"
           "  --passes               with --bench: wait for GL after every pass and show each pass's share\n"
           "                         of the frame, per scene on top (slower frames; the shares are the point)\n"
           "  --show FOLDER          build the show in the folder (scenes, script, song) and play it\n"
           "  --watch                live: build the show again whenever its script, scenes or song change\n"
           "                         (the show folder's, or without --show our demo's in the source tree)\n"
           "                         and play on with it from the same music time\n"
           "  --archive FILE         play an archive file instead of the built-in one\n"
           "  --music FILE           play an Extended Module (.xm) with its own samples instead of the\n"
           "                         built-in song\n"
           "  --stereo, --mono       the sound's channels, live and in films (default: stereo for --music,\n"
           "                         mono for our own song, which is mixed for one channel)\n"
           "  --preview-scale N      draw at 1/N of the size (1, 2 or 4) and stretch to the window, live and\n"
           "                         with --bench, for a machine too slow to keep the sound whole\n"
           "  --help                 show this text\n"
           "  --version              show the version\n"
           "\n"
           "TIME is milliseconds of music (61500), or a place in the song as the script writes it:\n"
           "ORDER.ROW (4.32: order position 4, row 32; 4.4 is row 4) or BAR:BEAT (17:3, bars of 4 beats\n"
           "of 4 rows, from 1:1), converted through the song's own speed and tempo.\n";
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
    ParsedCommandLine parsed;
    ProgramOptions& options = parsed.options;
    // Record that an option was written at all, since its value alone cannot tell: --from 0 or
    // --fps 60 may equal the default.
    bool fpsGiven = false, fromGiven = false, toGiven = false;
    // Returns a copy of everything parsed so far together with the error, so after a failure the
    // options may be half filled.
    auto fail = [&](const std::string& error) {
        parsed.error = error;
        return parsed;
    };
    // The value after an option, or null when the command line ends.
    int i = 1;
    // Moves the loop's own index, so the value is not read again as an option. It takes the next
    // argument whatever it looks like: after --archive, the word --windowed is a file name.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    for (; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--windowed") == 0) {
            options.windowed = true;
        } else if (std::strcmp(arg, "--no-intro") == 0) {
            options.noIntro = true;
        } else if (std::strcmp(arg, "--no-warm-up") == 0) {
            options.noWarmUp = true;
        } else if (std::strcmp(arg, "--author") == 0) {
            options.authoring = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            // Parsing goes on after this, so an unknown option further along still ends in an
            // error.
            options.showHelp = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            options.showVersion = true;
        } else if (std::strcmp(arg, "--archive") == 0) {
            const char* file = value();
            if (file == nullptr) return fail("--archive needs a file name");
            options.archivePath = file;
        } else if (std::strcmp(arg, "--show") == 0) {
            const char* folder = value();
            if (folder == nullptr) return fail("--show needs a show folder");
            options.showPath = folder;
        } else if (std::strcmp(arg, "--watch") == 0) {
            options.watch = true;
            // Watching implies the authoring mode, with or without --author.
            options.authoring = true;
        } else if (std::strcmp(arg, "--music") == 0) {
            const char* file = value();
            if (file == nullptr) return fail("--music needs a module file name");
            options.musicPath = file;
        } else if (std::strcmp(arg, "--stereo") == 0 || std::strcmp(arg, "--mono") == 0) {
            // The third character is enough here, as only --stereo and --mono reach this branch.
            const int channels = arg[2] == 's' ? 2 : 1;
            // Zero means no choice yet. Repeating the same option is accepted; only the opposite
            // one is an error.
            if (options.outputChannels != 0 && options.outputChannels != channels)
                return fail("--stereo and --mono cannot be combined");
            options.outputChannels = channels;
        } else if (std::strcmp(arg, "--preview-scale") == 0) {
            const char* n = value();
            // The number is stored before it is checked, so a refused scale such as 3 stays in the
            // options that go back with the error.
            if (n == nullptr || !parseWholeNumber(n, &options.previewScale) || !isPreviewScale(options.previewScale))
                return fail("--preview-scale needs 1, 2 or 4");
        } else if (std::strcmp(arg, "--screenshot") == 0) {
            // Two separate statements fix the order: the time is taken first, then the file name.
            // If only one argument is left, the file is null and the test below reports it.
            const char* time = value();
            const char* file = value();
            if (time == nullptr || file == nullptr ||
                !parseTime(time, &options.screenshotTime, &options.screenshotTimeMs))
                return fail(std::string("--screenshot needs ") + kTimeForms + " and a file name");
            if (!endsWith(file, ".png")) return fail("--screenshot writes PNG files: the name must end in .png");
            options.screenshot = true;
            options.screenshotPath = file;
        } else if (std::strcmp(arg, "--bench") == 0) {
            options.bench = true;
        } else if (std::strcmp(arg, "--passes") == 0) {
            options.benchPasses = true;
        } else if (std::strcmp(arg, "--capture") == 0) {
            const char* pattern = value();
            if (pattern == nullptr) return fail("--capture needs a file name pattern");
            options.capturePattern = pattern;
        } else if (std::strcmp(arg, "--fps") == 0) {
            const char* n = value();
            // Zero would give frames no duration, and 1000 already means one frame per
            // millisecond, the unit in which times are kept here.
            if (n == nullptr || !parseWholeNumber(n, &options.captureFps) || options.captureFps == 0 ||
                options.captureFps > 1000)
                return fail("--fps needs a frame rate from 1 to 1000");
            fpsGiven = true;
        } else if (std::strcmp(arg, "--from") == 0 || std::strcmp(arg, "--to") == 0) {
            // Tells --from from --to by its third character; the flag then picks the matching pair
            // of fields and the matching given flag.
            const bool from = arg[2] == 'f';
            const char* time = value();
            if (time == nullptr || !parseTime(time, from ? &options.rangeFrom : &options.rangeTo,
                                              from ? &options.rangeFromMs : &options.rangeToMs))
                return fail(std::string(arg) + " needs " + kTimeForms);
            (from ? fromGiven : toGiven) = true;
        } else {
            // Bare words land here too, as no option is positional.
            return fail(std::string("unknown option '") + arg + "'");
        }
    }
    // From here on the options are checked against each other, which has to wait until all of them
    // have been read.
    if (options.benchPasses && !options.bench) return fail("--passes goes with --bench");
    if (!options.showPath.empty() && (!options.archivePath.empty() || !options.musicPath.empty()))
        return fail("--show brings its own archive and song: no --archive or --music beside it");
    // Covers all three offline modes through the shared rule, so a new one added to rendersOffline
    // is refused here as well.
    if (options.watch && rendersOffline(options))
        return fail("--watch plays live: not with --screenshot, --capture or --bench");
    if (options.watch && !options.archivePath.empty())
        return fail("--watch follows a show's sources: with --show FOLDER, or our demo's in its source tree");
    // Writing --preview-scale 1 is harmless beside a capture, since only a scale other than 1 is
    // refused.
    if (options.previewScale != 1 && (options.screenshot || !options.capturePattern.empty()))
        return fail("--preview-scale is for watching and --bench: screenshots and captures are kept at full size");
    // Live playback and screenshots end in this block. Neither has an end time, so the order of
    // --from and --to need not be checked for them.
    if (options.capturePattern.empty() && !options.bench) {
        // Live playback starts at --from; a screenshot has its own time.
        if (fpsGiven || toGiven) return fail("--fps and --to go with --capture or --bench");
        if (fromGiven && options.screenshot) return fail("--from does not go with --screenshot");
        return parsed;
    }
    // Only captures and bench runs get this far, so a screenshot here is always a second mode.
    if (options.screenshot) return fail("--screenshot cannot be combined with --capture or --bench");
    if (options.bench && !options.capturePattern.empty()) return fail("--bench and --capture cannot be combined");
    // A film name needs no frame number: out.mp4 passes by itself, while still.png is refused for
    // having none. A bench run has an empty pattern and skips the test.
    if (!options.capturePattern.empty() && !capturesFilm(options) &&
        (!isFramePattern(options.capturePattern) || !endsWith(options.capturePattern, ".png")))
        return fail("--capture needs a film (.mp4) or a pattern with one frame number, such as frames/%05d.png");
    // Places in the song cannot be compared before they are converted, so a range with one in it
    // is checked in resolveSongTimes.
    const bool rangeInMs = options.rangeFrom.kind == SongTime::Kind::milliseconds &&
                           options.rangeTo.kind == SongTime::Kind::milliseconds;
    // An end equal to the start is refused too, as the range would hold no time.
    if (toGiven && rangeInMs && options.rangeToMs <= options.rangeFromMs) return fail("--to must come after --from");
    return parsed;
}

// A file given with --music alone does not count: it replaces the song, not the archive.
bool playsOwnArchive(const ProgramOptions& options) {
    return !options.archivePath.empty() || !options.showPath.empty();
}

// Call it after a successful parse and before the millisecond fields are used. It stops at the
// first time that cannot be converted; those before it are already stored by then.
bool resolveSongTimes(ProgramOptions& options, Song* song, std::string* error) {
    const auto resolve = [&](const char* option, const SongTime& time, uint32_t* ms) {
        // Milliseconds need no conversion, so the song is asked only about places. On failure the
        // option's name is put before the song's message.
        if (time.kind == SongTime::Kind::milliseconds || songTimeMs(time, song, ms, error)) return true;
        *error = std::string(option) + " " + *error;
        return false;
    };
    if (!resolve("--screenshot", options.screenshotTime, &options.screenshotTimeMs) ||
        !resolve("--from", options.rangeFrom, &options.rangeFromMs) ||
        !resolve("--to", options.rangeTo, &options.rangeToMs))
        return false;
    // Repeats the parser's check now that both ends are in milliseconds: a --from of 4.32 that
    // turns out to be 40000 with a --to of 30000 is caught only here. An end of 0 is not compared.
    if (options.rangeToMs != 0 && options.rangeToMs <= options.rangeFromMs) {
        *error = "--to must come after --from";
        return false;
    }
    return true;
}

bool rendersOffline(const ProgramOptions& options) {
    return options.screenshot || options.bench || !options.capturePattern.empty();
}

// An empty pattern is shorter than the suffix, so without --capture the answer is false.
bool capturesFilm(const ProgramOptions& options) { return endsWith(options.capturePattern, ".mp4"); }
