#include "archive/archive.h"

#include <memory>

#include "archive/sections.h"

bool RunSectionLoaders(DataCursor& cursor, const SectionLoader* loaders, int count) {
    for (int i = 0; i < count; ++i) {
        if (!loaders[i](cursor)) return false;
    }
    return true;
}

bool LoadArchive(const uint8_t* archive, uint32_t size) {
    static constexpr SectionLoader kSectionOrder[] = {
        LoadTextures, LoadMaterials, LoadModels, LoadScenes, LoadTracks, LoadVideoClipSection,
    };
    auto cursor = std::make_unique<DataCursor>(DataCursor{size, 0, archive});
    return RunSectionLoaders(*cursor, kSectionOrder, static_cast<int>(std::size(kSectionOrder)));
}

void ReleaseArchiveData() {
    ReleaseTextures();
    ReleaseVideoSection();
}
