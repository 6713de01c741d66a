#include "archive/archive.h"

#include <memory>

#include "archive/sections.h"
#include "platform/message_box.h"

const SectionLoader kArchiveSectionLoaders[kArchiveSections] = {
    LoadTextures, LoadMaterials, LoadModels, LoadScenes, LoadTracks, LoadVideoClipSection,
};
const char* const kArchiveSectionNames[kArchiveSections] = {"texture", "material", "model",
                                                            "scene",   "track",    "video clip"};

std::string MissingSectionCount(const DataCursor& cursor, int s) {
    if (RemainingBytes(cursor) >= 4) return {};
    return std::string("the archive ends before the count of the ") + kArchiveSectionNames[s] +
           " section, at offset " + std::to_string(cursor.position);
}

bool RunSectionLoaders(DataCursor& cursor, const SectionLoader* loaders, int count) {
    for (int i = 0; i < count; ++i) {
        if (!loaders[i](cursor)) return false;
    }
    return true;
}

bool LoadArchive(const uint8_t* archive, uint32_t size) {
    auto cursor = std::make_unique<DataCursor>(DataCursor{size, 0, archive});
    return RunSectionLoaders(*cursor, kArchiveSectionLoaders, kArchiveSections);
}

std::string LoadArchiveFile(const uint8_t* archive, uint32_t size) {
    std::string why;
    platform::setMessageBoxSink([&why](const std::string& text, const std::string&) {
        if (why.empty()) why = text;
    });
    DataCursor cursor{size, 0, archive};
    for (int s = 0; s < kArchiveSections && why.empty(); ++s) {
        why = MissingSectionCount(cursor, s);
        if (why.empty() && !kArchiveSectionLoaders[s](cursor) && why.empty())
            why = std::string("its ") + kArchiveSectionNames[s] + " section cannot be loaded";
    }
    platform::setMessageBoxSink({});
    return why;
}

void ReleaseArchiveData() {
    ReleaseTextures();
    ReleaseVideoSection();
}
