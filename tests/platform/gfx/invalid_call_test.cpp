// A refused call returns D3DERR_INVALIDCALL in every build; debug builds also
// name the reason on standard error, once per reason however often the call
// comes.
#include "platform/gfx/invalid_call.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;
using namespace platform::gfx;

namespace {

TEST(InvalidCall, NamesEachReasonOnceInDebugBuilds) {
    testing::internal::CaptureStderr();
    const HRESULT results[] = {invalidCall("Refused: the first reason"), invalidCall("Refused: the first reason"),
                               invalidCall("Refused: the second reason"), invalidCall("Refused: the first reason")};
    const std::string told = testing::internal::GetCapturedStderr();
    for (HRESULT result : results) EXPECT_EQ(result, D3DERR_INVALIDCALL);
#ifdef NDEBUG
    EXPECT_EQ(told, "");
#else
    EXPECT_EQ(told, "gfx: Refused: the first reason\ngfx: Refused: the second reason\n");
#endif
}

}  // namespace
