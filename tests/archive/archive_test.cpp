/*
 * Checks how a list of section loaders runs over one shared cursor, and that an archive of six
 * empty sections loads without a message. The fake loaders append to the file-wide calls list, so
 * a test that uses it clears it first and then compares it with the expected order and positions.
 */
#include "archive/archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_writer.h"
#include "support/message_capture.h"

namespace {

std::vector<std::string> calls;

// Loaders that record their turn and the cursor position they start from.
template <int Index, bool Succeeds>
bool recordingLoader(DataCursor& cursor) {
    calls.push_back(std::to_string(Index) + "@" + std::to_string(cursor.position));
    // Moving on by 4 bytes even when the loader fails makes each start position show who ran
    // before: 0, then 4, then 8.
    SkipBytes(cursor, 4);
    return Succeeds;
}

TEST(LoadArchive, RunsEveryLoaderInOrderOnOneCursor) {
    calls.clear();
    const uint8_t block[24] = {};
    DataCursor cursor{sizeof block, 0, block};
    const SectionLoader loaders[] = {recordingLoader<1, true>, recordingLoader<2, true>, recordingLoader<3, true>};
    EXPECT_TRUE(RunSectionLoaders(cursor, loaders, 3));
    EXPECT_EQ(calls, (std::vector<std::string>{"1@0", "2@4", "3@8"}));
}

TEST(LoadArchive, FirstFailingLoaderEndsTheChain) {
    calls.clear();
    const uint8_t block[24] = {};
    DataCursor cursor{sizeof block, 0, block};
    const SectionLoader loaders[] = {recordingLoader<1, true>, recordingLoader<2, false>, recordingLoader<3, true>};
    EXPECT_FALSE(RunSectionLoaders(cursor, loaders, 3));
    EXPECT_EQ(calls, (std::vector<std::string>{"1@0", "2@4"}));
}

TEST(LoadArchive, SixEmptySectionsLoad) {
    MessageCapture capture;
    const std::vector<uint8_t> archive = emptyArchive();
    ASSERT_EQ(archive.size(), 28u);
    EXPECT_TRUE(LoadArchive(archive.data(), static_cast<uint32_t>(archive.size())));
    EXPECT_TRUE(capture.messages.empty());
}

}  // namespace
