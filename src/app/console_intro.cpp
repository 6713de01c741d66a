#include "app/console_intro.h"

// The intro's script is not written yet; start-up goes straight on.
void runConsoleIntro(std::string) {}
