#include "app/live_reload.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "app/overlay.h"
#include "app/startup.h"
#include "app/transport.h"
#include "archive/archive.h"
#include "archive/data_cursor.h"
#include "archive/track_section.h"
#include "music/module_file.h"
#include "music/module_loader.h"
#include "music/player.h"

namespace {

LiveReloadSource liveReloadSource;

// The errors printed of a reload that failed: enough to find the first.
constexpr size_t kShownErrors = 5;

void reportErrors(const std::vector<std::string>& errors) {
    std::fprintf(stderr, "ostrel: the show was not reloaded; it plays on as it was:\n");
    for (size_t i = 0; i < errors.size() && i < kShownErrors; ++i) std::fprintf(stderr, "  %s\n", errors[i].c_str());
    setReloadStatus("not reloaded: " + std::to_string(errors.size()) + (errors.size() == 1 ? " fault" : " faults"));
    setReloadErrors({errors.begin(), errors.begin() + static_cast<std::ptrdiff_t>(std::min(errors.size(), kShownErrors))});
    requestFrame();
}

// Says what was reloaded, on standard error and on the overlay.
void reportReload(const char* what, double buildMs) {
    char line[80];
    std::snprintf(line, sizeof line, "reloaded the %s (%.0f ms)", what, buildMs);
    std::fprintf(stderr, "ostrel: %s\n", line);
    setReloadStatus(line);
    setReloadErrors({});
    requestFrame();
}

// The new song from the sample the old one had reached.
bool switchSong(const std::vector<uint8_t>& module) {
    std::string error;
    Song* song = LoadModuleBytes(module, "the new song", &error);
    if (song == nullptr) {
        reportErrors({error});
        return false;
    }
    const uint64_t sample = SamplesMixed();
    Song* old = musicSong;
    musicSong = song;
    // The keys move through the new song from here on.
    if (authoring) changeTransportSong(song, sample);
    StartSongAt(song, sample);
    FreeSong(old);
    return true;
}

}  // namespace

void setLiveReloadSource(LiveReloadSource source) { liveReloadSource = std::move(source); }

void applyLiveReload() {
    if (!liveReloadSource) return;
    const std::optional<LiveReload> reload = liveReloadSource();
    if (!reload) return;
    if (!reload->errors.empty()) {
        reportErrors(reload->errors);
        return;
    }
    if (!reload->module.empty() && !switchSong(reload->module)) return;
    if (!reload->archive.empty()) {
        // Kept while it plays, as the program keeps its own archive.
        static std::vector<uint8_t> playing;
        playing = reload->archive;
        ReleaseLoadedArchive();
        const std::string why = LoadArchiveFile(playing.data(), static_cast<uint32_t>(playing.size()));
        if (!why.empty()) std::fprintf(stderr, "ostrel: the new show does not load: %s\n", why.c_str());
        reportReload("show", reload->buildMs);
        return;
    }
    DataCursor cursor{static_cast<uint32_t>(reload->trackSection.size()), 0, reload->trackSection.data()};
    // The compiler names only what the show has, so the section loads whole.
    LoadTracks(cursor);
    reportReload("script", reload->buildMs);
}
