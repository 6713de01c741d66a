/*
 * Runs the console intro against a recording console and checks the text, the cursor moves and the
 * sleeps it asks for. Each console call becomes an entry in one global list, which transcript()
 * and totalSleep() read back, so the half minute of pauses costs no time. The list and the random
 * generator are shared between tests; the ConsoleIntro fixture clears the one and restarts the
 * other before each test that uses it. The last test goes the other way and sends the platform's
 * own console functions into a file.
 */
#include "app/console_intro.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/runtime_rand.h"
#include "support/test_files.h"

namespace {

// What the intro did, in order: text written, sleeps, cursor moves.
struct Event {
    // Tells which fields count: text for Write, ms for Sleep, dx and dy for Move. The others keep
    // their defaults.
    enum Kind { Write, Sleep, Move } kind;
    std::string text;
    uint32_t ms = 0;
    int dx = 0, dy = 0;
};
// Global because the recording lambdas capture nothing and so can reach only static data.
std::vector<Event> events;

// The generator is passed in, so a test can use the real one or fix all delays with a constant.
// The text is copied by its count and needs no terminator.
IntroConsole recordingConsole(int (*rand)()) {
    return {[](const char* text, size_t count) { events.push_back({Event::Write, std::string(text, count)}); },
            [](int dx, int dy) { events.push_back({Event::Move, "", 0, dx, dy}); },
            [](uint32_t ms) { events.push_back({Event::Sleep, "", ms}); }, rand};
}

// The text as written, with each cursor move shown as <dx,dy>. Sleeps are left out, so tests of
// the text do not depend on the timing.
std::string transcript() {
    std::string out;
    for (const Event& e : events) {
        if (e.kind == Event::Write) out += e.text;
        if (e.kind == Event::Move) out += "<" + std::to_string(e.dx) + "," + std::to_string(e.dy) + ">";
    }
    return out;
}

uint32_t totalSleep() {
    uint32_t total = 0;
    for (const Event& e : events)
        if (e.kind == Event::Sleep) total += e.ms;
    return total;
}

class ConsoleIntro : public testing::Test {
protected:
    void SetUp() override {
        events.clear();
        // Restarts the random sequence; otherwise the delays would depend on which tests ran
        // before.
        platform::resetRand();
    }
};

struct PathCase {
    const char* commandLine;
    const char* drive;
    const char* folder;
    const char* name;
};

class WindowsCommandLine : public testing::TestWithParam<PathCase> {};

// The drive comes back in upper case, and the folder keeps its leading backslash but not the one
// before the name.
TEST_P(WindowsCommandLine, SplitsDriveFolderAndName) {
    const WindowsPath path = splitWindowsCommandLine(GetParam().commandLine);
    EXPECT_EQ(path.drive, GetParam().drive);
    EXPECT_EQ(path.folder, GetParam().folder);
    EXPECT_EQ(path.name, GetParam().name);
}

// A single letter is a drive without its colon, so c gives C. A closing quote with a blank after
// it is dropped, while in c:" no blank follows and the quote stays as the name.
INSTANTIATE_TEST_SUITE_P(ConsoleIntro, WindowsCommandLine,
                         testing::Values(PathCase{"\"C:\\Games\\Demo\\demo.exe\" ", "C:", "\\Games\\Demo", "demo.exe"},
                                         PathCase{"c:\\x\\demo.exe", "C:", "\\x", "demo.exe"},
                                         PathCase{"d:demo.exe", "D:", "", "demo.exe"},
                                         PathCase{"\"e:demo.exe\" ", "E:", "", "demo.exe"},
                                         // too short for a drive and a path: the parts it lacks are empty
                                         PathCase{"", "", "", ""}, PathCase{"\"", "", "", ""},
                                         PathCase{"c", "C", "", ""}, PathCase{"\"c", "C", "", ""},
                                         PathCase{"c:", "C:", "", ""}, PathCase{"c:\\", "C:", "", ""},
                                         PathCase{"c:\"", "C:", "", "\""}, PathCase{"c:\\\" ", "C:", "", ""}));

TEST(ConsoleIntroText, ListingIsExactly593Characters) {
    EXPECT_EQ(std::strlen(introListingText), 593u);
}

TEST_F(ConsoleIntro, WindowsScriptShowsThePromptsOfTheDriveAndFolder) {
    const IntroScript script = introScriptForWindows(splitWindowsCommandLine("\"C:\\Games\\Demo\\demo.exe\" "));
    runConsoleIntro(script, recordingConsole(platform::rand));
    // The end draws two rows. After the second [ the cursor goes up one row and writes ##, then
    // two back and one down for the ## below it, then up again for the message.
    const std::string expected = std::string(introListingText) + "C:\n\nC:\\>cd \\Games\\Demo\n\nC:\\Games\\Demo>demo.exe\n\n" +
                                 "[\n[<0,-1>##<-2,1>##<0,-1> Please wait... please be patient... " +
                                 "this is only the first loading stage...";
    EXPECT_EQ(transcript(), expected);
}

TEST_F(ConsoleIntro, EmptyFolderGivesTheDrivePrompt) {
    runConsoleIntro(introScriptForWindows(splitWindowsCommandLine("c:demo.exe")), recordingConsole(platform::rand));
    // Without a folder the prompt is C:> with no backslash. The newlines on both sides make sure
    // that it stands on a line of its own.
    EXPECT_NE(transcript().find("\n\nC:>demo.exe\n\n"), std::string::npos);
}

TEST_F(ConsoleIntro, OurProgramIsStartedFromItsFolder) {
    runConsoleIntro(introScriptForProgramPath("/home/me/ostrel/build/ostrel"), recordingConsole(platform::rand));
    const std::string t = transcript();
    // The [ on two lines at the end ties the typed command to the loading stage: nothing may come
    // between them.
    EXPECT_NE(t.find("~/videos$ cd /\n\n/$ cd /home/me/ostrel/build\n\n/home/me/ostrel/build$ ./ostrel\n\n[\n["),
              std::string::npos)
        << t;
}

TEST_F(ConsoleIntro, ProgramAtTheRootOrWithoutFolder) {
    // In the root the folder is / and not empty, so there is still something to change to.
    EXPECT_EQ(introScriptForProgramPath("/ostrel").folder, "/");
    EXPECT_EQ(introScriptForProgramPath("/ostrel").name, "./ostrel");
    EXPECT_EQ(introScriptForProgramPath("ostrel").folderPrompt, "/$ ");
}

TEST_F(ConsoleIntro, FixedSleepsAddUpTo30950Milliseconds) {
    // With rand() always 0 every typing delay is its minimum n: 90 per
    // character, 500 more per blank, 500 + 250 more per path separator.
    IntroScript script = introScriptForWindows(splitWindowsCommandLine("\"C:\\Games\\Demo\\demo.exe\" "));
    runConsoleIntro(script, recordingConsole([] { return 0; }));
    // Just the characters that are typed; prompts and listing appear at once and cost no typing
    // time.
    const std::string typed = script.root + "cd " + script.folder + script.name;
    const auto count = [&](char c) { return static_cast<uint32_t>(std::count(typed.begin(), typed.end(), c)); };
    const uint32_t typing = 90 * static_cast<uint32_t>(typed.size()) + 500 * count(' ') + 750 * count('\\');
    EXPECT_EQ(totalSleep(), 30950u + typing);
    // Worked out by hand as a check on the formula: 24 characters x 90 = 2160, one blank 500, two
    // backslashes 1500.
    EXPECT_EQ(typing, 4160u);
}

TEST_F(ConsoleIntro, LoadingStageSleeps22Seconds) {
    showLoadingStage(recordingConsole(platform::rand));
    std::vector<uint32_t> sleeps;
    for (const Event& e : events)
        if (e.kind == Event::Sleep) sleeps.push_back(e.ms);
    // The order matters as well as the sum of 22000, so the single pauses are compared.
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{1000, 7000, 5000, 4000, 5000}));
}

// min and max bound the sum of all sleeps that belong to one character, not each sleep.
struct DelayCase {
    char c;
    uint32_t sleepsPerChar;
    uint32_t min, max;
};

// Takes the parameter through WithParamInterface because ConsoleIntro already is a testing::Test;
// TestWithParam would bring in a second one.
class TypingDelay : public ConsoleIntro, public testing::WithParamInterface<DelayCase> {};

TEST_P(TypingDelay, FallsInItsRange) {
    const DelayCase d = GetParam();
    const std::string text(300, d.c);
    typeText(recordingConsole(platform::rand), text.data(), text.size());
    std::vector<uint32_t> perChar;
    uint32_t sum = 0, sleeps = 0, seenMin = ~0u, seenMax = 0;
    for (const Event& e : events) {
        if (e.kind == Event::Write) {
            EXPECT_EQ(e.text, std::string(1, d.c));
        }
        if (e.kind != Event::Sleep) continue;
        sum += e.ms;
        // The sleeps carry no mark of their character, so they are grouped by number. A backslash
        // has three: 500 to 1000 before it, 90 to 180 and 250 to 500 after it, in all 840 to 1680.
        if (++sleeps == d.sleepsPerChar) {
            EXPECT_GE(sum, d.min);
            EXPECT_LE(sum, d.max);
            seenMin = std::min(seenMin, sum);
            seenMax = std::max(seenMax, sum);
            perChar.push_back(sum);
            sum = sleeps = 0;
        }
    }
    EXPECT_EQ(perChar.size(), text.size());
    // The delays vary: the generator is really used.
    EXPECT_GT(seenMax - seenMin, (d.max - d.min) / 2);
}

// Cases are named by index because \, / and a blank are not allowed in a gtest name.
INSTANTIATE_TEST_SUITE_P(ConsoleIntro, TypingDelay,
                         testing::Values(DelayCase{'\\', 3, 840, 1680}, DelayCase{'/', 3, 840, 1680},
                                         DelayCase{' ', 2, 590, 1180}, DelayCase{'x', 1, 90, 180}),
                         [](const testing::TestParamInfo<DelayCase>& info) { return std::to_string(info.index); });

TEST_F(ConsoleIntro, BackslashPausesComeBeforeAndAfterIt) {
    // With 32767 each delay is at its upper end, twice the minimum.
    typeText(recordingConsole([] { return 32767; }), "a\\", 2);
    // 'a': 180; backslash: 1000 before, then 180 and 1000 / 2 after.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].text, "a");
    EXPECT_EQ(events[1].ms, 180u);
    EXPECT_EQ(events[2].ms, 1000u);
    EXPECT_EQ(events[3].text, "\\");
    EXPECT_EQ(events[4].ms, 180u);
    EXPECT_EQ(events[5].ms, 500u);
}

TEST_F(ConsoleIntro, RhythmIsTheSameOnEveryRun) {
    const IntroScript script = introScriptForProgramPath("/opt/ostrel/ostrel");
    runConsoleIntro(script, recordingConsole(platform::rand));
    const uint32_t first = totalSleep();
    events.clear();
    // Both the list and the generator have to start afresh, as the fixture left them for the first
    // run.
    platform::resetRand();
    runConsoleIntro(script, recordingConsole(platform::rand));
    EXPECT_EQ(totalSleep(), first);
    // More than the fixed pauses alone, so the typing delays are part of what was compared.
    EXPECT_GT(first, 30950u);
}

}  // namespace

namespace {

// Standard output into a file while this lives.
class StdoutToFile {
public:
    // Keeps a duplicate of the old standard output to return to. The flush comes before the
    // switch, or text still in the buffer would land in the file.
    explicit StdoutToFile(const std::string& path) : saved_(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDOUT_FILENO);
        close(file);
    }
    ~StdoutToFile() {
        // Flushed while the descriptor still leads to the file; after the switch back the buffered
        // text would go to the old output.
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    StdoutToFile(const StdoutToFile&) = delete;
    StdoutToFile& operator=(const StdoutToFile&) = delete;

private:
    int saved_;
};

}  // namespace

// Redirected into a file, the intro's text arrives without control codes.
TEST(ConsoleText, IsPlainWithoutATerminal) {
    TestFiles files;
    const std::string path = files.path("intro.txt");
    {
        // The inner scope ends the redirection, and with it flushes the text, before the file is
        // read below.
        const StdoutToFile redirected(path);
        platform::WriteConsole("[\n[", 3);
        platform::MoveConsoleCursor(0, -1);
        platform::WriteConsole("##", 2);
        platform::MoveConsoleCursor(-2, 1);
    }
    const std::vector<uint8_t> bytes = TestFiles::bytes(path);
    // The two cursor moves leave nothing behind: the ## follows the second [ directly.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[\n[##");
}
