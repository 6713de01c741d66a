#pragma once
#include <string>

// ostrel-archive build FOLDER OUT: the show folder's archive written to OUT,
// a song text's module beside it (OUT with .xm for its extension); then how
// to play them. Warnings and errors ("file: why") go to standard error, one
// a line. The exit code: 0 when written, 1 when the show cannot be built, 2
// when a file cannot be written.
int buildShowArchive(const std::string& folder, const std::string& out);
