#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/intro_path.h"

// The console boot gag that plays before anything is loaded: a fake
// directory listing, the program's folder and name typed out with random
// delays as if a person launched it, a loading bar and three lines asking
// the viewer to wait; about half a minute in all.

// Where the intro writes, waits and draws its random delays: the terminal,
// Sleep and the runtime's generator in its fixed-seed state, so the rhythm
// is the same on every run. Tests record instead.
struct IntroConsole {
    void (*write)(const char* text, size_t count);
    void (*moveCursor)(int dx, int dy);
    void (*sleep)(uint32_t milliseconds);
    int (*rand)();  // 0 .. 32767
};
IntroConsole systemConsole();

// The fake listing the gag starts with: exactly 593 characters.
extern const char introListingText[];
constexpr size_t kIntroListingLength = 593;

// Plays the gag for the program at that absolute path; returns when it is over.
void runConsoleIntro(std::string_view programPath);
void runConsoleIntro(const IntroScript& script, const IntroConsole& console);

// Writes count characters one by one with typing delays of n to 2n ms:
// 90 per character, 500 more after a blank, and around a path separator 500
// before it and 250 more after it.
void typeText(const IntroConsole& console, const char* text, size_t count);
// The bracketed two-line bar of hashes and the three lines asking to wait.
void showLoadingStage(const IntroConsole& console);
