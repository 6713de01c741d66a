#include "app/live_reload.h"

#include <cstdio>

#include "archive/data_cursor.h"
#include "archive/track_section.h"

namespace {

LiveReloadSource liveReloadSource;

// The errors printed of a reload that failed: enough to find the first.
constexpr size_t kShownErrors = 5;

}  // namespace

void setLiveReloadSource(LiveReloadSource source) { liveReloadSource = std::move(source); }

void applyLiveReload() {
    if (!liveReloadSource) return;
    const std::optional<LiveReload> reload = liveReloadSource();
    if (!reload) return;
    if (!reload->errors.empty()) {
        std::fprintf(stderr, "ostrel: the script was not reloaded; the show plays on as it was:\n");
        for (size_t i = 0; i < reload->errors.size() && i < kShownErrors; ++i)
            std::fprintf(stderr, "  %s\n", reload->errors[i].c_str());
        return;
    }
    DataCursor cursor{static_cast<uint32_t>(reload->trackSection.size()), 0, reload->trackSection.data()};
    // The compiler names only what the show has, so the section loads whole.
    LoadTracks(cursor);
    std::fprintf(stderr, "ostrel: reloaded the script (%.0f ms)\n", reload->buildMs);
}
