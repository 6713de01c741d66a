// Applying a row of the pass-state table: what the row states reaches the
// device, and what it leaves without a value stays as the pass before left
// it (the image effects draw with states they do not set).
#include "render/pass_states.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "render/shader_set.h"
#include "render/shaders/shader_text.h"
#include "shader_device.h"
#include "support/state_recording_device.h"

namespace shader_test {
namespace {


// Values that no row of the table holds.
constexpr DWORD kOtherBlending = 2;
constexpr DWORD kOtherDepthUse = 2;
constexpr D3DBLEND kOtherFactor = D3DBLEND_DESTCOLOR;
constexpr DWORD kOtherChannels = D3DCOLORWRITEENABLE_RED;
constexpr DWORD kOtherShading = 3;
constexpr DWORD kOtherOp = D3DTOP_ADD;
constexpr DWORD kOtherArgument = D3DTA_CURRENT;
constexpr DWORD kOtherAddressing = D3DTADDRESS_CLAMP;

// The parameter is an index into kPassStates, not a row, so each test instance looks its row up
// itself.
class PassStateRows : public ShaderDevice, public testing::WithParamInterface<int> {};

TEST_P(PassStateRows, SetWhatTheyStateAndKeepTheRest) {
    const PassState& row = kPassStates[GetParam()];
    SCOPED_TRACE(row.name);
    // Shaders of the test's own, which no row names.
    IDirect3DVertexShader9* otherVertexShader = nullptr;
    IDirect3DPixelShader9* otherPixelShader = nullptr;
    // Real shaders are bound beforehand because null would not do as the kept value: a program
    // without a vertex shader is expected to leave null bound, and the two outcomes would look the
    // same.
    ASSERT_EQ(device->CreateVertexShader(shader_text::blurVS, &otherVertexShader), S_OK);
    ASSERT_EQ(device->CreatePixelShader(shader_text::blurPS, &otherPixelShader), S_OK);
    {
        // The recorder has to exist before the states are set, since most expectations below read
        // the earlier values back from it. The inner block ends its life before the two shaders
        // are released.
        StateRecordingDevice recorder;
        device->SetVertexShader(otherVertexShader);
        device->SetPixelShader(otherPixelShader);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, kOtherBlending);
        device->SetRenderState(D3DRS_SRCBLEND, kOtherFactor);
        device->SetRenderState(D3DRS_DESTBLEND, kOtherFactor);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, kOtherChannels);
        device->SetRenderState(D3DRS_ZENABLE, kOtherDepthUse);
        device->SetRenderState(D3DRS_ZWRITEENABLE, kOtherDepthUse);
        device->SetRenderState(D3DRS_SHADEMODE, kOtherShading);
        // The operations are seeded on all kPassStages stages because a row can state them per
        // stage; the alpha argument and the addressing are checked on stage 0 alone.
        for (DWORD stage = 0; stage < kPassStages; ++stage) {
            device->SetTextureStageState(stage, D3DTSS_COLOROP, kOtherOp);
            device->SetTextureStageState(stage, D3DTSS_ALPHAOP, kOtherOp);
        }
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, kOtherArgument);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, kOtherAddressing);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, kOtherAddressing);

        applyPassState(row);

        // Tests whether the field holds a value, not what the value is: a row stating 0 for
        // alphaBlend expects 0, while an empty field expects the 2 set beforehand.
        const auto stated = [](const auto& field, DWORD other) {
            return field ? static_cast<DWORD>(*field) : other;
        };
        if (row.program) {
            const PassProgram& program = *row.program;
            // The program holds the address of a shader variable, so the shader is fetched only
            // now. A null address means that no vertex shader is bound, not that the previous one
            // stays.
            EXPECT_EQ(recorder.vertexShader, program.vertexShader != nullptr ? *program.vertexShader : nullptr);
            // The expected shader comes from passPixelShader, so this line checks that applying
            // the row agrees with that function, not which shader the function picks.
            EXPECT_EQ(recorder.pixelShader, passPixelShader(row, 0, false));
            if (program.declaration != nullptr) {
                EXPECT_EQ(recorder.declaration, *program.declaration);
            }
        } else {
            EXPECT_EQ(recorder.vertexShader, otherVertexShader);
            EXPECT_EQ(recorder.pixelShader, otherPixelShader);
        }
        EXPECT_EQ(recorder.renderState(D3DRS_ALPHABLENDENABLE), stated(row.alphaBlend, kOtherBlending));
        // Both factors live in one optional field, so a row states the pair or keeps the pair.
        EXPECT_EQ(recorder.renderState(D3DRS_SRCBLEND), row.blend ? row.blend->source : kOtherFactor);
        EXPECT_EQ(recorder.renderState(D3DRS_DESTBLEND), row.blend ? row.blend->destination : kOtherFactor);
        EXPECT_EQ(recorder.renderState(D3DRS_COLORWRITEENABLE), stated(row.colourWrites, kOtherChannels));
        if (row.depth == DepthUse::kKept) {
            EXPECT_EQ(recorder.renderState(D3DRS_ZENABLE), kOtherDepthUse);
            EXPECT_EQ(recorder.renderState(D3DRS_ZWRITEENABLE), kOtherDepthUse);
        } else {
            // Outside kKept, two flags follow from one value: kOff gives 0 and 0, kTestAndWrite
            // gives 1 and 1, and any other value tests without writing, 1 and 0.
            EXPECT_EQ(recorder.renderState(D3DRS_ZENABLE), static_cast<DWORD>(row.depth != DepthUse::kOff));
            EXPECT_EQ(recorder.renderState(D3DRS_ZWRITEENABLE),
                      static_cast<DWORD>(row.depth == DepthUse::kTestAndWrite));
        }
        EXPECT_EQ(recorder.renderState(D3DRS_SHADEMODE), stated(row.shadeMode, kOtherShading));
        for (DWORD stage = 0; stage < kPassStages; ++stage) {
            EXPECT_EQ(recorder.stageState(stage, D3DTSS_COLOROP), stated(row.stages[stage].colour, kOtherOp))
                << "stage " << stage;
            EXPECT_EQ(recorder.stageState(stage, D3DTSS_ALPHAOP), stated(row.stages[stage].alpha, kOtherOp))
                << "stage " << stage;
        }
        EXPECT_EQ(recorder.stageState(0, D3DTSS_ALPHAARG1), stated(row.alphaArgument, kOtherArgument));
        for (D3DSAMPLERSTATETYPE address : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV}) {
            // Addressing is read from the device instead of the recorder. Zero is no valid address
            // mode, so a failed read cannot pass for the kept clamp.
            DWORD value = 0;
            device->GetSamplerState(0, address, &value);
            EXPECT_EQ(value, stated(row.addressing, kOtherAddressing));
        }

    }
    otherVertexShader->Release();
    otherPixelShader->Release();
}

// The range excludes its end and follows the table's size, so a new row is tested without a change
// here. GoogleTest needs each row's name to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryRow, PassStateRows, testing::Range(0, static_cast<int>(std::size(kPassStates))),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(kPassStates[info.param].name);
                         });

}  // namespace
}  // namespace shader_test
