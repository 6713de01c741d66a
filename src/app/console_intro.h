#pragma once
#include <string>

// The console boot gag that plays before anything is loaded. Takes the
// program's command line; returns when the gag is over.
void runConsoleIntro(std::string commandLine);
