#pragma once
#include <string>
#include <vector>

#include "archive_spec.h"
#include "script_compiler.h"
#include "song_clock.h"
#include "xm_writer.h"

// Our demo: every place of the show built into the archive, cut to the song
// by the script at scriptPath. On a fault (the script's, or a table that
// overflows) returns false with "file:line: ..." messages in *errors. What
// the script may name goes to *names when given.
bool buildDemoArchive(const XmModule& song, const std::string& scriptPath, ArchiveSpec* archive,
                      std::vector<std::string>* errors, ScriptNames* names = nullptr);

// The machine room alone, in an archive of its own (its scene is scene 0,
// without tracks or a timeline), so that the place can be written out by
// itself; its animations are timed by the metre.
ArchiveSpec machineRoomArchive(const SongMetre& metre);
