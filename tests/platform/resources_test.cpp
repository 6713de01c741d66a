/*
 * Checks that a resource is found by its exact id and type name, and that a null handle passes
 * through the size, load and lock calls as zero or null.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Resources, TheArchiveIsLinkedIn) {
    platform::ResourceHandle resource = platform::FindResource(103, "VADOROVEVADI");
    ASSERT_NE(resource, nullptr);
    EXPECT_GE(platform::SizeofResource(resource), 24u);
    EXPECT_NE(platform::LockResource(platform::LoadResource(resource)), nullptr);
}

TEST(Resources, WrongIdOrTypeIsNotFound) {
    EXPECT_EQ(platform::FindResource(104, "VADOROVEVADI"), nullptr);
    // The type is one letter short, so matching by prefix would show up here.
    EXPECT_EQ(platform::FindResource(103, "VADOROVEVAD"), nullptr);
    EXPECT_EQ(platform::SizeofResource(nullptr), 0u);
    EXPECT_EQ(platform::LockResource(platform::LoadResource(nullptr)), nullptr);
}

}  // namespace
