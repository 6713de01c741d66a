// The command lines of the program and its two tools, as a user meets them:
// --help and --version answer on standard output with code 0; a command line
// that is not understood gets its reason on one line and a pointer to
// --help, on standard error, with code 2 and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_process.h"

namespace {

// One run of a program and what it must answer. Standard output is compared by its first line
// because the usage text goes on after it; standard error is compared whole, so an extra line
// there fails the test.
struct CommandLine {
    std::vector<std::string> argv;
    int exitCode;
    std::string firstOut;  // first line of standard output
    std::string err;       // the whole of standard error
};

// Without a newline find gives npos and substr takes the whole text, so empty output gives an
// empty line, which is what the refused rows expect.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The program is its bare name, not the path it was run by. For ostrel and --show this gives
// "ostrel: --show needs a show folder", then "try 'ostrel --help'", each ending in a newline.
std::string refusal(const std::string& program, const std::string& reason) {
    return program + ": " + reason + "\ntry '" + program + " --help'\n";
}

// Built when the test runs, since the expected texts are put together from the version and from
// refusal().
std::vector<CommandLine> commandLines() {
    const std::string version = OSTREL_VERSION;
    const std::string xm = OSTREL_XM_TOOL, archive = OSTREL_ARCHIVE_TOOL;
    // --help wins even after other valid arguments, as in the row with --built-in and out.wav.
    // Names such as a.xm and b.bin need not exist: these rows expect the complaint about the
    // command line, so it has to come before a file is opened.
    return {
        {{OSTREL_PROGRAM, "--help"}, 0, "usage: ostrel [options]", ""},
        {{OSTREL_PROGRAM, "--version"}, 0, "ostrel " + version, ""},
        {{OSTREL_PROGRAM, "--frobnicate"}, 2, "", refusal("ostrel", "unknown option '--frobnicate'")},
        {{OSTREL_PROGRAM, "--show"}, 2, "", refusal("ostrel", "--show needs a show folder")},
        {{OSTREL_PROGRAM, "--watch", "--screenshot", "0", "a.png"}, 2, "",
         refusal("ostrel", "--watch plays live: not with --screenshot, --capture or --bench")},
        {{OSTREL_PROGRAM, "--preview-scale", "3"}, 2, "", refusal("ostrel", "--preview-scale needs 1, 2 or 4")},
        {{OSTREL_PROGRAM, "--preview-scale", "2", "--capture", "film.mp4"}, 2, "",
         refusal("ostrel", "--preview-scale is for watching and --bench: screenshots and captures are kept at full size")},
        {{xm, "--help"}, 0,
         "usage: ostrel-xm (FILE.xm | --built-in) OUT.wav [--stereo | --mono] [--seconds N] [--spectrogram FILE.png]",
         ""},
        {{xm, "--version"}, 0, "ostrel-xm " + version, ""},
        {{xm, "--built-in", "out.wav", "--help"}, 0,
         "usage: ostrel-xm (FILE.xm | --built-in) OUT.wav [--stereo | --mono] [--seconds N] [--spectrogram FILE.png]",
         ""},
        {{xm}, 2, "", refusal("ostrel-xm", "two file names wanted, the module and the WAV file to write")},
        {{xm, "--built-in"}, 2, "", refusal("ostrel-xm", "--built-in takes one file name, the WAV file to write")},
        {{xm, "a.xm", "b.wav", "--frobnicate"}, 2, "", refusal("ostrel-xm", "unknown option '--frobnicate'")},
        {{xm, "a.xm", "b.wav", "--mono", "--stereo"}, 2, "", refusal("ostrel-xm", "--stereo and --mono together")},
        {{xm, "a.xm", "b.wav", "--seconds"}, 2, "", refusal("ostrel-xm", "--seconds needs a number of seconds")},
        {{xm, "a.xm", "b.wav", "--spectrogram"}, 2, "", refusal("ostrel-xm", "--spectrogram needs a file name")},
        {{archive, "--help"}, 0, "usage: ostrel-archive dump FILE        the sections and what they hold", ""},
        {{archive, "--version"}, 0, "ostrel-archive " + version, ""},
        {{archive}, 2, "", refusal("ostrel-archive", "no command: dump FILE, validate FILE or build FOLDER OUT")},
        {{archive, "list", "a.bin"}, 2, "", refusal("ostrel-archive", "unknown command 'list' (dump, validate or build)")},
        {{archive, "--frobnicate"}, 2, "", refusal("ostrel-archive", "unknown option '--frobnicate'")},
        {{archive, "validate"}, 2, "", refusal("ostrel-archive", "validate needs the archive file")},
        {{archive, "build", "show"}, 2, "",
         refusal("ostrel-archive", "build needs the show folder and the archive file to write")},
        {{archive, "dump", "a.bin", "b.bin"}, 2, "",
         refusal("ostrel-archive", "dump takes one archive file, and 'b.bin' is one more")},
    };
}

// Starts the real programs one after the other, so exit code and both streams are what a shell
// would see. The checks are not fatal, and a failing row leaves the rest to run.
TEST(CommandLines, AnswerHelpAndVersionAndRefuseInOneLine) {
    for (const CommandLine& c : commandLines()) {
        std::string shown;
        // The full command goes into each message, because the loop gives gtest no name for the
        // row.
        for (const std::string& a : c.argv) shown += a + " ";
        const ProcessResult r = runProcess(c.argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << shown;
        EXPECT_EQ(firstLine(r.out), c.firstOut) << shown;
        EXPECT_EQ(r.err, c.err) << shown;
    }
}

}  // namespace
