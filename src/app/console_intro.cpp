/*
 * Plays a fake shell session on a console: a canned listing, three typed commands with their
 * prompts, then a loading bar. Output, cursor moves, waits and random numbers all go through the
 * IntroConsole passed down, so the script runs the same against other functions than the
 * platform's. The calls block while they sleep, and each random delay draws one number, so the
 * order of the calls fixes the rhythm.
 */
#include "app/console_intro.h"

#include "platform/console.h"
#include "platform/runtime_rand.h"

const char introListingText[] =
    "me@demo:~/videos$ ls -ltr\n"
    "total 2097168\n"
    "-rw-r--r-- 1 me me 536870912 Aug 21  1998 beach_party_with_the_whole_crew.mpg\n"
    "-rw-r--r-- 1 me me 536870912 Sep  2  1998 demo_party_big_screen_recording_hq.mpg\n"
    "-rw-r--r-- 1 me me 536870912 Dec 24  1998 the_cat_meets_the_christmas_tree.mpg\n"
    "-rw-r--r-- 1 me me 536870912 Jan  1  1999 new_years_eve_fireworks_rooftop.mpg\n"
    "me@demo:~/videos$ rm -fv *.mpg\n"
    "removed 'beach_party_with_the_whole_crew.mpg'\n"
    "removed 'demo_party_big_screen_recording_hq.mpg'\n"
    "removed 'the_cat_meets_the_christmas_tree.mpg'\n"
    "removed 'new_years_eve_fireworks_rooftop.mpg'\n"
    "me@demo:~/videos$ ";
// The terminating zero is left out of the count, as the listing is written by length.
static_assert(sizeof(introListingText) - 1 == kIntroListingLength);

namespace {

// n to 2n milliseconds.
uint32_t randomDelay(const IntroConsole& console, int n) {
    // Multiplying before dividing keeps the fraction: for n = 90 a draw of 16384 adds 45, giving
    // 135 ms.
    return static_cast<uint32_t>(n + (console.rand() * n) / 32767);
}

void write(const IntroConsole& console, std::string_view text) { console.write(text.data(), text.size()); }

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

IntroConsole systemConsole() {
    return {platform::WriteConsole, platform::MoveConsoleCursor, platform::Sleep, platform::rand};
}

void typeText(const IntroConsole& console, const char* text, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const char c = text[i];
        if (isPathSeparator(c)) console.sleep(randomDelay(console, 500));
        console.write(&c, 1);
        console.sleep(randomDelay(console, 90));
        if (c == ' ') console.sleep(randomDelay(console, 500));
        // Half of a 500 to 1000 ms draw: 250 to 500 ms on top of the character's own 90 to 180.
        if (isPathSeparator(c)) console.sleep(randomDelay(console, 500) / 2);
    }
}

void showLoadingStage(const IntroConsole& console) {
    write(console, "[\n");
    write(console, "[");
    console.sleep(1000);
    // The cursor stands just after the lower bracket, so straight up is just after the upper one;
    // going two columns back below then puts both pairs of hashes in the same columns.
    console.moveCursor(0, -1);
    write(console, "##");
    console.moveCursor(-2, 1);
    write(console, "##");
    console.sleep(7000);
    console.moveCursor(0, -1);
    write(console, " Please wait... ");
    console.sleep(5000);
    write(console, "please be patient... ");
    console.sleep(4000);
    write(console, "this is only the first loading stage...");
    console.sleep(5000);
}

void runConsoleIntro(const IntroScript& script, const IntroConsole& console) {
    console.write(introListingText, kIntroListingLength);
    console.sleep(6250);

    // No prompt is written first, as the listing already ends in one.
    typeText(console, script.root.data(), script.root.size());
    write(console, "\n\n");
    console.sleep(100);
    write(console, script.rootPrompt);
    console.sleep(1250);

    typeText(console, "cd ", 3);
    typeText(console, script.folder.data(), script.folder.size());
    write(console, "\n\n");
    console.sleep(100);
    write(console, script.folderPrompt);
    console.sleep(1250);

    typeText(console, script.name.data(), script.name.size());
    write(console, "\n\n");
    showLoadingStage(console);
}

void runConsoleIntro(std::string_view programPath) {
    platform::AllocConsole();
    runConsoleIntro(introScriptForProgramPath(programPath), systemConsole());
}
