#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "script_compiler.h"
#include "xm_writer.h"

// What a show that is playing takes in place of what it plays, when its
// sources change: after a change of the script alone, its new track section;
// after a change of a scene or the song, the whole archive built again and
// the song's module.
struct ShowReload {
    std::vector<uint8_t> trackSection;  // a new script: the section's bytes
    std::vector<uint8_t> archive;       // a new scene or song: the whole archive
    std::vector<uint8_t> module;        // a new song: its module, with its samples
    std::vector<std::string> errors;    // why nothing could be built ("file:line: ...")
    double buildMs = 0;                 // from noticing the change to the bytes
};

// What the script may name, and the song its times are counted in.
struct ShowContext {
    XmModule timing;
    ScriptNames names;
};

// A show built again from its sources: the archive, the song's module and
// what its script may name; or the errors.
struct ShowRebuild {
    std::vector<uint8_t> archive;
    std::vector<uint8_t> module;
    ShowContext context;
    std::vector<std::string> errors;
};

struct ShowSources {
    std::filesystem::path script;
    // The other files the show is built of, as they are now (the folder's
    // scenes are listed afresh each look, so that a new one counts).
    std::function<std::vector<std::filesystem::path>()> otherFiles;
    // Made on a thread of its own from the first look on (our demo's places
    // take seconds to build), so that it is ready when the script first
    // changes.
    std::function<ShowContext()> context;
    std::function<ShowRebuild()> rebuild;
};

class ShowWatch {
public:
    explicit ShowWatch(ShowSources sources);

    // Looks at the files, at most every kLookInterval; a reload when they
    // have changed since the last reload and then stood still for one look
    // (so that a file is not read while it is being written). A whole show
    // is built on a thread of its own, the show playing on meanwhile: its
    // reload comes from the first poll after it is done.
    std::optional<ShowReload> poll();

    static constexpr std::chrono::milliseconds kLookInterval{100};

private:
    using Stamps = std::map<std::filesystem::path, std::filesystem::file_time_type>;
    Stamps stampsOf(const std::vector<std::filesystem::path>& files) const;
    ShowReload reloadScript();
    ShowReload finishRebuild();

    ShowSources sources_;
    std::future<ShowContext> making_;
    std::future<ShowRebuild> rebuilding_;
    std::chrono::steady_clock::time_point rebuildStart_{};
    std::optional<ShowContext> context_;
    Stamps script_, others_;                   // as last built
    std::optional<Stamps> scriptSettling_, othersSettling_;  // as seen at the last look
    std::chrono::steady_clock::time_point lastLook_{};
};
