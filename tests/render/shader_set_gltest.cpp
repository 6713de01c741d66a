/*
 * Checks that createShaderSet makes its 44 objects in a fixed order, stops at the first failed
 * creation with that object's message, and that releaseShaderSet sets the pointers back to null.
 * creationSteps lists the expected calls with their messages and allObjects the pointers, both in
 * the same order, so one index names a call, its message and its object. A failure hook records
 * the calls and can make one of them fail, while a message box sink collects the texts. The
 * fixture empties the set before a test and rebuilds it afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "render/shader_set.h"
#include "shader_device.h"

// Creation order, messages and release of the shader set.
namespace shader_test {
namespace {

// Holds plain pointers, so the texts must be literals or strings that live as long as the list.
struct CreationStep {
    const char* operation;
    const char* message;
};

constexpr const char* kDecl = "CreateVertexDeclaration";
constexpr const char* kVS = "CreateVertexShader";
constexpr const char* kPS = "CreatePixelShader";
constexpr const char* kDeclMessage = "Failed creation of vertexDeclaration ";

// Every creation in order with the message its failure shows.
const std::vector<CreationStep>& creationSteps() {
    // Built once, on the first call. The 44 steps are 5, then 16 light shaders, 4 more, 8 ambient
    // shaders and the last 11.
    static const std::vector<CreationStep> steps = [] {
        // Static because the steps keep c_str() pointers into these strings. They are taken only
        // once the vector is full, since growing it moves the strings.
        static std::vector<std::string> arrayMessages;
        for (const char* name : {"pointLightPS", "pointLightShadowPS", "ambientLightPS"}) {
            for (int i = 0; i < 8; ++i) {
                arrayMessages.push_back(std::string("Failed to create pixelShader ") + name + "[" +
                                        std::to_string(i) + "]");
            }
        }
        std::vector<CreationStep> s = {
            {kDecl, kDeclMessage},
            {kVS, "Failed to create vertexShader WriteToShadowMap"},
            {kPS, "Failed to create pixelShader WriteToShadowMap"},
            {kDecl, kDeclMessage},
            {kVS, "Failed to create vertexShader pointLightVS"},
        };
        // Messages 0 to 7 are pointLightPS and 8 to 15 pointLightShadowPS; 16 to 23, used further
        // down, are ambientLightPS. Step 27, for example, takes message 18, ambientLightPS[2].
        for (int i = 0; i < 16; ++i) s.push_back({kPS, arrayMessages[i].c_str()});
        s.push_back({kDecl, "Failed creation of renderAlphaObjectDecl "});
        s.push_back({kVS, "Failed to create vertexShader renderAlphaObjectVS"});
        s.push_back({kDecl, kDeclMessage});
        s.push_back({kVS, "Failed to create vertexShader ambientLightVS"});
        for (int i = 16; i < 24; ++i) s.push_back({kPS, arrayMessages[i].c_str()});
        const std::vector<CreationStep> rest = {
            {kDecl, kDeclMessage},
            {kVS, "Failed to create vertexShader writeToZBufferVS"},
            {kDecl, kDeclMessage},
            {kVS, "Failed to create vertexShader mulGlowSourceVS"},
            {kPS, "Failed to create pixelShader mulGlowSourcePS"},
            {kDecl, kDeclMessage},
            {kVS, "Failed to create vertexShader renderGlowSourceVS"},
            {kPS, "Failed to create pixelShader renderGlowSourcePS"},
            {kDecl, kDeclMessage},
            {kVS, "Failed to create vertexShader blurVS"},
            {kPS, "Failed to create pixelShader blurPS"},
        };
        s.insert(s.end(), rest.begin(), rest.end());
        return s;
    }();
    return steps;
}

struct Message {
    std::string text;
    std::string caption;
};

// Every object of the set, in creation order.
std::vector<IUnknown*> allObjects() {
    // Copies the pointers as they are now, so call it again after each create or release. The
    // order must stay that of creationSteps, because the failure test compares an object's index
    // with the failed step.
    std::vector<IUnknown*> objects = {shadowWriteDecl, WriteToShadowMapVS, WriteToShadowMapPS, pointLightDecl,
                                      pointLightVS};
    objects.insert(objects.end(), std::begin(pointLightPS), std::end(pointLightPS));
    objects.insert(objects.end(), std::begin(pointLightShadowPS), std::end(pointLightShadowPS));
    objects.insert(objects.end(), {renderAlphaObjectDecl, renderAlphaObjectVS, ambientLightDecl, ambientLightVS});
    objects.insert(objects.end(), std::begin(ambientLightPS), std::end(ambientLightPS));
    objects.insert(objects.end(), {writeToZBufferDecl, writeToZBufferVS, mulGlowSourceDecl, mulGlowSourceVS,
                                   mulGlowSourcePS, renderGlowSourceDecl, renderGlowSourceVS, renderGlowSourcePS,
                                   blurDecl, blurVS, blurPS});
    return objects;
}

// Each test starts without a shader set and leaves the full set behind.
class ShaderSetCreation : public ShaderDevice {
protected:
    void SetUp() override {
        ShaderDevice::SetUp();
        releaseShaderSet();
        setMessageBoxSink([this](const std::string& text, const std::string& caption) {
            messages_.push_back({text, caption});
        });
    }

    void TearDown() override {
        // The hook and the sink capture this fixture, so they must go before it is destroyed; the
        // hook would also record or fail the rebuilding below.
        gfx::setFailureHook({});
        setMessageBoxSink({});
        // A test may leave a full set or a partly created one, so it is emptied before the
        // rebuild.
        releaseShaderSet();
        ASSERT_TRUE(createShaderSet());
        ShaderDevice::TearDown();
    }

    // Records the creation calls and fails the one with index `failAt`.
    void failCreation(int failAt) {
        gfx::setFailureHook([this, failAt](const char* operation) {
            if (std::strcmp(operation, kDecl) != 0 && std::strcmp(operation, kVS) != 0 &&
                std::strcmp(operation, kPS) != 0) {
                // Other device calls succeed and are not counted, so the indices match
                // creationSteps.
                return false;
            }
            calls_.push_back(operation);
            // The call is already recorded, so its index is the size less one: with failAt 5 the
            // sixth call fails. An index of -1 never matches and only records.
            return static_cast<int>(calls_.size()) - 1 == failAt;
        });
    }

    std::vector<Message> messages_;
    std::vector<std::string> calls_;
};

TEST_F(ShaderSetCreation, CreatesEveryObjectInOrderWithoutAMessage) {
    failCreation(-1);
    ASSERT_TRUE(createShaderSet());
    EXPECT_TRUE(messages_.empty());
    ASSERT_EQ(calls_.size(), creationSteps().size());
    for (size_t i = 0; i < calls_.size(); ++i) EXPECT_EQ(calls_[i], creationSteps()[i].operation) << "step " << i;
    const std::vector<IUnknown*> objects = allObjects();
    ASSERT_EQ(objects.size(), 44u);
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_NE(objects[i], nullptr) << "object " << i;
}

TEST_F(ShaderSetCreation, ReleaseLeavesEveryPointerNull) {
    ASSERT_TRUE(createShaderSet());
    releaseShaderSet();
    for (IUnknown* object : allObjects()) EXPECT_EQ(object, nullptr);
    releaseShaderSet();  // nothing left to release
}

class ShaderSetFailure : public ShaderSetCreation, public testing::WithParamInterface<int> {};

TEST_P(ShaderSetFailure, StopsAtTheFirstFailureWithItsMessage) {
    const int step = GetParam();
    failCreation(step);
    EXPECT_FALSE(createShaderSet());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, creationSteps()[step].message);
    EXPECT_EQ(messages_[0].caption, "ERROR");
    // The failing call is counted too: failing step 5, pointLightPS[0], gives 6 calls and leaves
    // objects 0 to 4 set.
    EXPECT_EQ(calls_.size(), static_cast<size_t>(step + 1));
    // What was created before the failure is kept for release.
    const std::vector<IUnknown*> objects = allObjects();
    for (int i = 0; i < 44; ++i) EXPECT_EQ(objects[i] != nullptr, i < step) << "object " << i;
}

// The end is exclusive, so steps 0 to 43 each fail once.
INSTANTIATE_TEST_SUITE_P(EveryStep, ShaderSetFailure, testing::Range(0, 44));

// A text that does not compile fails its creation like any other failure.
class ShaderSetCompileFailure : public ShaderSetCreation, public testing::WithParamInterface<int> {};

TEST_P(ShaderSetCompileFailure, ShowsTheCreationMessageOfTheShader) {
    struct Case {
        // The address of the set's pointer variable, which stays valid while the pointer itself is
        // null.
        const void* object;
        const char* expected;
    };
    const Case cases[] = {
        {&ambientLightPS[5], "Failed to create pixelShader ambientLightPS[5]"},
        {&blurVS, "Failed to create vertexShader blurVS"},
        {&pointLightShadowPS[7], "Failed to create pixelShader pointLightShadowPS[7]"},
    };
    const Case& c = cases[GetParam()];
    // No failure hook is installed here, so the failure comes from the replaced text alone.
    EXPECT_FALSE(createShaderSet(ShaderTextOverride{c.object, "void main() { this is not a shader }\n"}));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, c.expected);
    EXPECT_EQ(messages_[0].caption, "ERROR");
}

// The range must match the number of cases in the test, as the parameter indexes that array.
INSTANTIATE_TEST_SUITE_P(Injected, ShaderSetCompileFailure, testing::Range(0, 3));

}  // namespace
}  // namespace shader_test
