// The program in a real X server without a window manager, as a user meets
// it: full screen on displays of other sizes than the picture, a resizable
// window, the keys, closing the window, the sound card (SDL's disk driver
// writes what the device receives to a file) and the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <unistd.h>

#include "byte_writer.h"
#include "live/live_program.h"
#include "live/still_archive.h"
#include "live/x_server.h"
#include "music/music_fixture.h"
#include "support/run_process.h"

namespace {

using std::chrono::seconds;

constexpr const char* kTitle = "the OSTREL";
constexpr uint32_t kMixRate = 44100;

struct Rect {
    int x, y, width, height;
};

// Where the 1024 x 768 picture goes in an area: as large as it fits, 4:3
// kept, centred.
Rect letterbox(int width, int height) {
    const double scale = std::min(width / 1024.0, height / 768.0);
    const int w = static_cast<int>(1024 * scale + 0.5), h = static_cast<int>(768 * scale + 0.5);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

// Checks that everything outside the picture area is black and that the
// picture reaches each of its four edges (content within 5 % of each), so
// that it fills the area rather than a part of it.
void expectPictureFills(const ScreenGrab& grab, const Rect& area) {
    int outside = 0;
    int left = grab.width, right = -1, top = grab.height, bottom = -1;
    for (int y = 0; y < grab.height; ++y) {
        for (int x = 0; x < grab.width; ++x) {
            if (grab.at(x, y) == 0) continue;
            const bool inside = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
            if (!inside) {
                ++outside;
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_EQ(outside, 0) << "lit pixels in the black bars";
    const int marginX = area.width / 20, marginY = area.height / 20;
    EXPECT_LT(left, area.x + marginX) << "picture from x " << left << " to " << right;
    EXPECT_GE(right, area.x + area.width - marginX) << "picture from x " << left << " to " << right;
    EXPECT_LT(top, area.y + marginY) << "picture from y " << top << " to " << bottom;
    EXPECT_GE(bottom, area.y + area.height - marginY) << "picture from y " << top << " to " << bottom;
}

// The share of pixels that differ between two grabs.
double changedShare(const ScreenGrab& a, const ScreenGrab& b) {
    size_t changed = 0;
    for (size_t k = 0; k < a.pixels.size(); ++k) changed += a.pixels[k] != b.pixels[k];
    return static_cast<double>(changed) / static_cast<double>(a.pixels.size());
}

// Lines on standard error other than the logged frames and start-up times and the two lines
// with which SDL's disk driver (the tests' sound card) announces itself.
std::vector<std::string> messages(const std::string& errorText) {
    std::vector<std::string> lines;
    std::istringstream in(errorText);
    std::string line;
    while (std::getline(in, line)) {
        const bool ours = line.rfind("frame ", 0) != 0 && line.rfind("startup: ", 0) != 0 &&
                          line.rfind("CRITICAL: You are using the SDL disk i/o audio driver!", 0) != 0 &&
                          line.rfind("CRITICAL:  Writing to file [", 0) != 0;
        if (ours) lines.push_back(line);
    }
    return lines;
}

// Grabs the screen once the program has presented a few frames more than
// it had (so that a key sent before is seen in them).
ScreenGrab grabAfterFrames(const XServer& server, const LiveProgram& program) {
    ScreenGrab grab;
    EXPECT_TRUE(program.waitForMoreFrames(3, seconds(30))) << program.err();
    EXPECT_TRUE(grabScreen(server, &grab));
    return grab;
}

std::vector<std::string> frameLogAndDummySound() { return {"OSTREL_DEBUG_OUTPUT=1", "SDL_AUDIODRIVER=dummy"}; }

// A file of the test's own in the temporary directory, removed at the end.
struct TestFile {
    explicit TestFile(const std::string& name)
        : path(testing::TempDir() + "ostrel-live-" + std::to_string(getpid()) + "-" + name) {}
    ~TestFile() { std::remove(path.c_str()); }
    const std::string path;
};

// The still archive in a file of the test's own.
class StillArchiveFile {
public:
    StillArchiveFile() { EXPECT_TRUE(writeFile(file_.path, writeArchive(stillArchive()))); }
    // The program's arguments that play it.
    std::vector<std::string> arguments(std::vector<std::string> more) const {
        more.insert(more.begin(), {"--no-intro", "--archive", file_.path});
        return more;
    }

private:
    TestFile file_{"still.bin"};
};

class FullScreen : public testing::TestWithParam<std::pair<int, int>> {};

// Full screen fills the display with the picture, 4:3 kept, black bars on
// the other sides; Escape ends the program with code 0.
TEST_P(FullScreen, FillsTheDisplayLetterboxedAndEscapeEnds) {
    const auto [width, height] = GetParam();
    XServer server(width, height);
    ASSERT_TRUE(server.running());
    const StillArchiveFile archive;
    LiveProgram program(server, archive.arguments({}), frameLogAndDummySound());
    const ScreenGrab grab = grabAfterFrames(server, program);
    ASSERT_EQ(grab.width, width);
    expectPictureFills(grab, letterbox(width, height));
    ASSERT_TRUE(sendKeys(server, {"key", "Escape"}));
    EXPECT_EQ(program.wait(seconds(10)), 0) << program.err();
    EXPECT_EQ(messages(program.err()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Displays, FullScreen,
                         testing::Values(std::make_pair(1280, 1024), std::make_pair(1920, 1080)));

// H switches the glow-only view; switched back, the picture is as before
// (the archive's picture stands still). Space switches to the free camera,
// which starts at the scene's camera and so shows the same picture until W
// moves it; switched back, the scene's camera shows the picture before.
TEST(LiveKeys, SpaceAndHChangeThePicture) {
    XServer server(1024, 768);
    ASSERT_TRUE(server.running());
    const StillArchiveFile archive;
    LiveProgram program(server, archive.arguments({}), frameLogAndDummySound());
    const ScreenGrab before = grabAfterFrames(server, program);
    // The share of the picture that differs from before once the keys are in.
    auto changedAfter = [&](std::vector<std::string> keys) {
        keys.insert(keys.begin(), "key");
        EXPECT_TRUE(sendKeys(server, keys));
        return changedShare(before, grabAfterFrames(server, program));
    };
    EXPECT_GT(changedAfter({"h"}), 0.05);
    EXPECT_LT(changedAfter({"h"}), 0.01);
    EXPECT_LT(changedAfter({"space"}), 0.01) << "the free camera starts where the scene's camera is";
    EXPECT_GT(changedAfter(std::vector<std::string>(10, "w")), 0.05) << "1 unit closer to the rectangle";
    EXPECT_LT(changedAfter({"space"}), 0.01);
    ASSERT_TRUE(sendKeys(server, {"key", "Escape"}));
    EXPECT_EQ(program.wait(seconds(10)), 0) << program.err();
}

// In a window that the user resizes the picture keeps 4:3 inside it; closing
// the window ends the program with code 0. Without a sound card (ALSA with
// no device configured) the one message says so, and the clock runs on.
TEST(LiveWindow, ResizedKeepsTheLetterboxAndClosingEnds) {
    XServer server(1280, 1024);
    ASSERT_TRUE(server.running());
    const TestFile noCards("no-sound-cards.conf");
    std::ofstream(noCards.path).close();
    const StillArchiveFile archive;
    LiveProgram program(server, archive.arguments({"--windowed"}),
                        {"OSTREL_DEBUG_OUTPUT=1", "SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + noCards.path});
    ASSERT_TRUE(program.waitForMoreFrames(1, seconds(30))) << program.err();
    ASSERT_TRUE(sendKeys(server, {"search", "--name", kTitle, "windowmove", "--sync", "0", "0", "windowsize", "--sync", "900", "500"}));
    const ScreenGrab grab = grabAfterFrames(server, program);
    expectPictureFills(grab, letterbox(900, 500));
    ASSERT_TRUE(closeWindow(server, kTitle));
    EXPECT_EQ(program.wait(seconds(10)), 0) << program.err();
    EXPECT_EQ(messages(program.err()), std::vector<std::string>{"no audio device: playing without sound"});
}

// The song as ostrel-xm renders it: 16-bit samples, of the built-in song
// (mono) or of a module file in stereo (frames interleaved).
std::vector<int16_t> renderedSong(int seconds, const std::string& module = "") {
    const TestFile wav("song.wav");
    const ProcessResult r =
        module.empty() ? runProcess({OSTREL_XM_TOOL, "--built-in", wav.path, "--seconds", std::to_string(seconds)})
                       : runProcess({OSTREL_XM_TOOL, module, wav.path, "--stereo", "--seconds", std::to_string(seconds)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(wav.path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    // The chunks after "RIFF", size, "WAVE": the samples are in "data".
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::string(&bytes[at], 4) == "data") {
            samples.resize(std::min<size_t>(size, bytes.size() - at - 8) / 2);
            std::memcpy(samples.data(), &bytes[at + 8], samples.size() * 2);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

// What the disk driver received: the device's format is the song's, 16-bit
// at 44,100 Hz, mono or stereo.
std::vector<int16_t> receivedSound(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// How many samples of the song, from sample `from` on, the device received
// in order. Where the program fell behind, the device played silence of its
// own between them: zeros that are not the song's are passed over (a zero of
// the song and one of the device cannot be told apart, nor need they be).
size_t songSamplesReceived(const std::vector<int16_t>& song, size_t from, const std::vector<int16_t>& received) {
    size_t k = from;
    for (size_t r = 0; r < received.size() && k < song.size(); ++r) {
        if (received[r] == song[k]) ++k;
        else if (received[r] != 0) break;
    }
    return k - from;
}

// Twenty seconds of playback with a sound card: the device receives the song
// as ostrel-xm renders it, and the frames follow the music clock, which
// follows the device: never back, never standing still for a second, and
// never ahead of the wall clock.
TEST(LivePlayback, SoundIsTheSongAndFramesFollowTheClock) {
    XServer server(1024, 768);
    ASSERT_TRUE(server.running());
    const TestFile sound("sound.raw");
    const StillArchiveFile archive;
    LiveProgram program(server, archive.arguments({}),
                        {"OSTREL_DEBUG_OUTPUT=1", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.path});
    const std::vector<int16_t> song = renderedSong(10);
    ASSERT_TRUE(program.waitForMusicTime(20000, seconds(90))) << program.err();
    ASSERT_TRUE(sendKeys(server, {"key", "Escape"}));
    ASSERT_EQ(program.wait(seconds(10)), 0) << program.err();
    EXPECT_EQ(messages(program.err()), std::vector<std::string>{});

    const std::vector<int16_t> received = receivedSound(sound.path);
    ASSERT_GE(received.size(), 10u * kMixRate);
    ASSERT_EQ(song.size(), 10u * kMixRate);
    EXPECT_EQ(songSamplesReceived(song, 0, received), song.size());

    const std::vector<LoggedFrame> frames = loggedFrames(program.err());
    ASSERT_GT(frames.size(), 20u);
    int64_t lastChange = frames.front().wallMs;
    for (size_t k = 1; k < frames.size(); ++k) {
        ASSERT_GE(frames[k].musicMs, frames[k - 1].musicMs) << "frame " << k;
        if (frames[k].musicMs != frames[k - 1].musicMs) lastChange = frames[k].wallMs;
        ASSERT_LE(frames[k].wallMs - lastChange, 1000) << "the clock stood still at " << frames[k].musicMs;
        // The device plays no faster than the wall clock, and the clock is
        // ahead of what it has played by the 186 ms queued at most. It may
        // fall behind the wall clock: when the machine is too busy to keep
        // the device fed, the device plays silence of its own meanwhile.
        const int64_t advanced = static_cast<int64_t>(frames[k].musicMs) - frames.front().musicMs;
        ASSERT_LE(advanced, frames[k].wallMs + 250) << "frame " << k << " at " << frames[k].musicMs;
    }
}

// From a time on the command line the presentation starts there: the first
// frame is at that music time, and the device receives the song from that
// sample on.
TEST(LivePlayback, FromATimeStartsTheSongThere) {
    XServer server(1024, 768);
    ASSERT_TRUE(server.running());
    const TestFile sound("sound-from.raw");
    const StillArchiveFile archive;
    LiveProgram program(server, archive.arguments({"--from", "6789"}),
                        {"OSTREL_DEBUG_OUTPUT=1", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.path});
    const std::vector<int16_t> song = renderedSong(10);
    ASSERT_TRUE(program.waitForMusicTime(9000, seconds(60))) << program.err();
    ASSERT_TRUE(sendKeys(server, {"key", "Escape"}));
    ASSERT_EQ(program.wait(seconds(10)), 0) << program.err();

    const std::vector<LoggedFrame> frames = loggedFrames(program.err());
    ASSERT_FALSE(frames.empty());
    EXPECT_GE(frames.front().musicMs, 6788u);
    EXPECT_LT(frames.front().musicMs, 6789u + 200);
    const size_t from = 6789u * kMixRate / 1000;
    const std::vector<int16_t> received = receivedSound(sound.path);
    EXPECT_GE(songSamplesReceived(song, from, received), 2 * kMixRate);
}

// A module file given with --music plays in stereo: the device receives its
// frames as ostrel-xm renders them in stereo, for the first ten seconds.
TEST(LivePlayback, ModuleFilePlaysInStereo) {
    XServer server(1024, 768);
    ASSERT_TRUE(server.running());
    const TestFile sound("sound-stereo.raw");
    const TestFile module("tune.xm");
    ASSERT_TRUE(writeFile(module.path, writeXm(pannedTune())));
    const StillArchiveFile archive;
    LiveProgram program(server, archive.arguments({"--music", module.path}),
                        {"OSTREL_DEBUG_OUTPUT=1", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.path});
    const std::vector<int16_t> song = renderedSong(10, module.path);
    ASSERT_TRUE(program.waitForMusicTime(11000, seconds(60))) << program.err();
    ASSERT_TRUE(sendKeys(server, {"key", "Escape"}));
    ASSERT_EQ(program.wait(seconds(10)), 0) << program.err();

    ASSERT_EQ(song.size(), 2u * 10 * kMixRate);
    const std::vector<int16_t> received = receivedSound(sound.path);
    ASSERT_GE(received.size(), song.size());
    EXPECT_EQ(songSamplesReceived(song, 0, received), song.size());
}

// An archive file that cannot be played: a box titled with the program's
// name says which file and why, Return closes it, and the run ends with 1.
TEST(LiveFailure, RefusedArchiveBoxClosesWithReturnAndEnds) {
    XServer server(1024, 768);
    ASSERT_TRUE(server.running());
    const TestFile cut("cut.bin");
    ASSERT_TRUE(writeFile(cut.path, std::vector<uint8_t>{1, 0, 0}));
    LiveProgram program(server, {"--no-intro", "--windowed", "--archive", cut.path}, frameLogAndDummySound());
    const unsigned long box = waitForWindow(server, "ostrel", seconds(30));
    ASSERT_NE(box, 0u) << program.err();
    ASSERT_TRUE(sendKeys(server, {"key", "--window", std::to_string(box), "Return"}));
    EXPECT_EQ(program.wait(seconds(10)), 1) << program.err();
    EXPECT_NE(program.err().find("cannot play archive '" + cut.path + "': "), std::string::npos) << program.err();
}

// An authoring run (--author) of a module of eight orders of one 16-row
// pattern at speed 6, 125 BPM: 120 ms a row, a bar of 16 rows (1,920 ms) is
// also a pattern.
class LiveAuthoring : public testing::Test {
protected:
    static constexpr uint32_t kBarMs = 1920;

    void SetUp() override {
        ASSERT_TRUE(server.running());
        XmModule module = smallModule(1, 16);
        module.orders.assign(8, 0);
        ASSERT_TRUE(writeFile(moduleFile.path, writeXm(module)));
        program = std::make_unique<LiveProgram>(server, archive.arguments({"--author", "--music", moduleFile.path}),
                                                frameLogAndDummySound());
        ASSERT_TRUE(program->waitForMoreFrames(3, seconds(30))) << program->err();
    }
    void TearDown() override {
        if (!program) return;
        ASSERT_TRUE(sendKeys(server, {"key", "Escape"}));
        EXPECT_EQ(program->wait(seconds(10)), 0) << program->err();
        EXPECT_EQ(messages(program->err()), std::vector<std::string>{});
    }
    // Sends the key and waits for the frame it brings (counted from before
    // the key: paused, the program draws that one frame at once and no more).
    void press(const std::string& key) {
        const size_t before = frames().size();
        ASSERT_TRUE(sendKeys(server, {"key", key}));
        const auto limit = std::chrono::steady_clock::now() + seconds(10);
        while (frames().size() == before && std::chrono::steady_clock::now() < limit) usleep(10000);
        ASSERT_GT(frames().size(), before) << key << "\n" << program->err();
    }
    std::vector<LoggedFrame> frames() const { return loggedFrames(program->err()); }
    // Pauses, and waits until the frames drawn before the key came are in
    // the log: the music time of the paused picture.
    uint32_t pause() {
        press("p");
        usleep(500000);
        return frames().back().musicMs;
    }

    XServer server{1024, 768};
    const TestFile moduleFile{"author.xm"};
    const StillArchiveFile archive;
    std::unique_ptr<LiveProgram> program;
};

// P stops the music clock and the picture: two grabs a second apart are the
// same, though the overlay's clock changes them while the music plays; P
// again plays on from where it stood.
TEST_F(LiveAuthoring, PStopsTheClockAndThePicture) {
    ScreenGrab first, second;
    ASSERT_TRUE(grabScreen(server, &first));
    usleep(1000000);
    ASSERT_TRUE(grabScreen(server, &second));
    EXPECT_GT(changedShare(first, second), 0.0) << "the overlay's music time moves";

    const uint32_t pausedMs = pause();
    const size_t pausedFrames = frames().size();
    ASSERT_TRUE(grabScreen(server, &first));
    usleep(1000000);
    ASSERT_TRUE(grabScreen(server, &second));
    EXPECT_EQ(changedShare(first, second), 0.0);
    EXPECT_EQ(frames().size(), pausedFrames) << "no frame is drawn while paused";

    press("p");
    ASSERT_TRUE(program->waitForMoreFrames(5, seconds(10)));
    const std::vector<LoggedFrame> after = frames();
    EXPECT_GE(after[pausedFrames].musicMs, pausedMs);
    EXPECT_LT(after[pausedFrames].musicMs, pausedMs + 300) << "the second paused is not skipped";
    EXPECT_GT(after.back().musicMs, pausedMs);
}

// Paused, Right moves the music clock by one bar and Left back again, as
// the frames they bring show.
TEST_F(LiveAuthoring, RightAndLeftMoveOneBar) {
    const uint32_t pausedMs = pause();
    ASSERT_LT(pausedMs, 6 * kBarMs);
    press("Right");
    EXPECT_NEAR(frames().back().musicMs, pausedMs + kBarMs, 1);
    press("Right");
    EXPECT_NEAR(frames().back().musicMs, pausedMs + 2 * kBarMs, 1);
    press("Left");
    EXPECT_NEAR(frames().back().musicMs, pausedMs + kBarMs, 1);
}

// L loops the pattern playing when it is pressed: for four seconds (two
// times through) the clock stays in it and goes back to its start.
TEST_F(LiveAuthoring, LLoopsThePattern) {
    const uint32_t pausedMs = pause();
    const uint32_t patternStart = pausedMs / kBarMs * kBarMs;
    press("l");
    const size_t from = frames().size();
    press("p");
    ASSERT_TRUE(program->waitForMoreFrames(20, seconds(10)));
    usleep(4000000);
    const std::vector<LoggedFrame> looped = frames();
    int wraps = 0;
    for (size_t k = from; k < looped.size(); ++k) {
        EXPECT_GE(looped[k].musicMs, patternStart) << "frame " << k;
        EXPECT_LE(looped[k].musicMs, patternStart + kBarMs) << "frame " << k;
        wraps += looped[k].musicMs < looped[k - 1].musicMs;
    }
    EXPECT_GE(wraps, 2);
}

}  // namespace
