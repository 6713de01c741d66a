/*
 * Builds show folders on disk and checks what comes out: an intact example gives an archive, a
 * song module and no complaints, while a damaged one gives a first error that names the file at
 * fault. The refusals are table driven: each case spoils its own copy of the example in one way,
 * and a single test body builds the copy and compares the error's start and wording.
 */
#include "show_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <functional>

#include "support/test_files.h"

namespace {

TEST(ShowFolder, TheWorkedExampleBuildsWithItsSongAndScene) {
    const ShowFolderBuild show = buildShowFolder(std::string(OSTREL_EXAMPLES_DIR) + "/first-show");
    ASSERT_EQ(show.errors, std::vector<std::string>{});
    EXPECT_EQ(show.warnings, std::vector<std::string>{});
    ASSERT_EQ(show.archive.scenes.size(), 1u);
    EXPECT_FALSE(show.archive.tracks.empty());
    EXPECT_FALSE(show.archive.timeline.empty());
    // The song text's module carries its instruments' sounds.
    EXPECT_EQ(show.music.path.filename(), "music.song");
    EXPECT_GT(show.music.module.size(), 10000u);
    EXPECT_TRUE(show.clips.empty());
}

struct FolderCase {
    const char* what;
    std::function<void(const ExampleCopy&)> change;
    const char* file;    // the error's file, in the copy
    const char* reason;  // what the error says after the file
};

// GoogleTest finds this overload by argument type and prints the case's words in a failure, where
// it would otherwise dump the struct's bytes.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.what; }

class ShowFolderRefuses : public testing::TestWithParam<FolderCase> {};

TEST_P(ShowFolderRefuses, WithAnErrorNamingTheFile) {
    const ExampleCopy copy("first-show");
    GetParam().change(copy);
    const ShowFolderBuild show = buildShowFolder(copy.folder());
    ASSERT_FALSE(show.errors.empty());
    const std::string file = GetParam().file;
    // An empty file means that the folder itself is blamed. No colon is added after a file's path,
    // so a case can include a line number, as "music.song:2" does.
    const std::string expected = file.empty() ? copy.folder() + ":" : copy.path(file);
    EXPECT_EQ(show.errors[0].rfind(expected, 0), 0u) << show.errors[0];
    EXPECT_NE(show.errors[0].find(GetParam().reason), std::string::npos) << show.errors[0];
}

void removeFile(const ExampleCopy& copy, const char* name) { std::filesystem::remove(copy.path(name)); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowFolderRefuses,
    testing::Values(
        FolderCase{"no song", [](const ExampleCopy& c) { removeFile(c, "music.song"); }, "", "no song"},
        FolderCase{"two songs", [](const ExampleCopy& c) { c.write("music.xm", "x"); }, "", "both music.xm and music.song"},
        FolderCase{"a module that does not play", [](const ExampleCopy& c) {
                       // The song text has to go first, or the build would complain of two songs,
                       // as in the case before.
                       removeFile(c, "music.song");
                       c.write("music.xm", "Extended Module: but nothing more");
                   }, "music.xm", "beyond the player"},
        FolderCase{"a song with a fault", [](const ExampleCopy& c) { c.write("music.song", "song x\nspeed fast\n"); },
                   "music.song:2", "speed"},
        FolderCase{"no scenes", [](const ExampleCopy& c) { std::filesystem::remove_all(c.path("scenes")); }, "scenes",
                   "no scene"},
        FolderCase{"a scene that is not glTF", [](const ExampleCopy& c) { c.write("scenes/broken.glb", "glTF?"); },
                   "scenes/broken.glb", ""},
        FolderCase{"two scenes of one name", [](const ExampleCopy& c) {
                       // Only the extension differs, so both files yield the name 'hall', and the
                       // error must fall on the .gltf.
                       std::filesystem::copy(c.path("scenes/hall.glb"), c.path("scenes/hall.gltf"));
                   }, "scenes/hall.gltf", "a second scene named 'hall'"},
        FolderCase{"no script", [](const ExampleCopy& c) { removeFile(c, "show.script"); }, "show.script",
                   "cannot read the script"},
        FolderCase{"a script naming a scene the folder lacks", [](const ExampleCopy& c) {
                       c.write("show.script", "track t scene layer 0 garden\nat 1:1 on t\n");
                   }, "show.script:1", "garden"}),
    [](const testing::TestParamInfo<FolderCase>& info) {
        // GoogleTest refuses spaces in test names, so only letters and digits are kept: "no song"
        // becomes "nosong". Two cases must not shrink to the same name.
        std::string name;
        for (const char* c = info.param.what; *c != 0; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

TEST(ShowFolder, RefusesAFolderThatIsNotThere) {
    const ShowFolderBuild show = buildShowFolder("/no/such/show");
    ASSERT_EQ(show.errors.size(), 1u);
    EXPECT_EQ(show.errors[0], "/no/such/show: not a show folder (no such folder)");
}

TEST(ShowFolder, ClipsAreNumberedByTheirNames) {
    const ExampleCopy copy("first-show");
    // The second clip is written first, so creation order cannot pass for name order. The text
    // file must not be counted.
    copy.write("clips/b-second.m1v", "second");
    copy.write("clips/a-first.mpg", "first");
    copy.write("clips/notes.txt", "not a clip");
    const ShowFolderBuild show = buildShowFolder(copy.folder());
    ASSERT_EQ(show.errors, std::vector<std::string>{});
    ASSERT_EQ(show.clips.size(), 2u);
    EXPECT_EQ(std::string(show.clips[0].begin(), show.clips[0].end()), "first");
    EXPECT_EQ(show.archive.videoClipPlaceholders.size(), 2u);
}

}  // namespace
