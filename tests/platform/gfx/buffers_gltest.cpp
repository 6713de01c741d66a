/*
 * Checks that vertex and index data changed through Lock between draws is what the next draw uses.
 * Two quads sit side by side in one vertex buffer, and the tests recolour them or pick one by its
 * indices, draw, and read back a pixel inside each: (2, 2) on the left and (10, 2) on the right.
 * The fixture binds the buffer once, so changes have to reach the draws without binding it again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gfx_fixture.h"

namespace {

using namespace gfxtest;

// Two quads side by side, pixels [0, 8) and [8, 16) of the top rows, as two
// four-vertex strips.
void writeQuads(ScreenVertex* v, D3DCOLOR left, D3DCOLOR right) {
    // Vertices run bottom left, top left, bottom right, top right, the order in which a strip of
    // four forms two triangles.
    for (int q = 0; q < 2; ++q) {
        const float x0 = 8.0f * q, x1 = x0 + 8;
        const D3DCOLOR c = q == 0 ? left : right;
        const ScreenVertex quad[4] = {
            {x0, 8, 0, 1, c, 0, 1}, {x0, 0, 0, 1, c, 0, 0}, {x1, 8, 0, 1, c, 1, 1}, {x1, 0, 0, 1, c, 1, 0}};
        std::memcpy(v + 4 * q, quad, sizeof quad);
    }
}

// Locks just the four vertices of one quad and writes only their colour, so positions stay as
// first filled. A failed assertion leaves this helper but not the calling test.
void setColour(IDirect3DVertexBuffer9* buffer, UINT firstVertex, D3DCOLOR colour, DWORD flags = 0) {
    void* memory = nullptr;
    ASSERT_EQ(buffer->Lock(firstVertex * sizeof(ScreenVertex), 4 * sizeof(ScreenVertex), &memory, flags), S_OK);
    auto* v = static_cast<ScreenVertex*>(memory);
    for (int i = 0; i < 4; ++i) v[i].colour = colour;
    buffer->Unlock();
}

class Buffers : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        device->SetRenderTarget(0, backBuffer);
        showDiffuse(device);
        ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf,
                                             D3DPOOL_MANAGED, &vertices, nullptr),
                  S_OK);
        void* memory = nullptr;
        vertices->Lock(0, 0, &memory, 0);
        writeQuads(static_cast<ScreenVertex*>(memory), 0xFFFF0000u, 0xFFFF0000u);
        vertices->Unlock();
        device->SetFVF(kScreenFvf);
        device->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
    }
    // GoogleTest runs TearDown even after a fatal failure in SetUp, hence the null check. The
    // buffer is unbound and released before the base class tears down.
    void TearDown() override {
        device->SetStreamSource(0, nullptr, 0, 0);
        if (vertices != nullptr) vertices->Release();
        GfxTest::TearDown();
    }
    void drawBoth() {
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
    }
    IDirect3DVertexBuffer9* vertices = nullptr;
};

// Locks between two draws reach GL before the second: every range written,
// however many locks, and a discarding lock's whole new contents.
TEST_F(Buffers, ADrawSeesEveryLockSinceTheLastOne) {
    // Draws once with the original colours, so the locks that follow change a buffer already in
    // use.
    drawBoth();
    Image image = readBack(backBuffer);
    EXPECT_EQ(image.at(2, 2), 0xFFFF0000u);
    // Two separate ranges are locked with no draw between; if only the last were kept, the left
    // quad would still be red.
    setColour(vertices, 0, 0xFF00FF00u);
    setColour(vertices, 4, 0xFF0000FFu);
    drawBoth();
    image = readBack(backBuffer);
    EXPECT_EQ(image.at(2, 2), 0xFF00FF00u);
    EXPECT_EQ(image.at(10, 2), 0xFF0000FFu);

    void* memory = nullptr;
    // After a discarding lock the old contents are undefined, so whole vertices are written again,
    // not just colours.
    ASSERT_EQ(vertices->Lock(0, 0, &memory, D3DLOCK_DISCARD), S_OK);
    writeQuads(static_cast<ScreenVertex*>(memory), 0xFFFFFFFFu, 0xFF808080u);
    vertices->Unlock();
    drawBoth();
    image = readBack(backBuffer);
    EXPECT_EQ(image.at(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(image.at(10, 2), 0xFF808080u);
}

// The index buffer of an indexed draw is brought up to date the same way.
TEST_F(Buffers, IndexedDrawSeesChangedIndices) {
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(4 * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                        &indices, nullptr),
              S_OK);
    auto setIndices = [&](uint16_t first) {
        void* memory = nullptr;
        indices->Lock(0, 0, &memory, 0);
        for (uint16_t i = 0; i < 4; ++i) static_cast<uint16_t*>(memory)[i] = static_cast<uint16_t>(first + i);
        indices->Unlock();
    };
    // The right quad turns blue so that the two index sets give different pixels.
    setColour(vertices, 4, 0xFF0000FFu);
    device->SetIndices(indices);
    setIndices(0);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 8, 0, 2);
    EXPECT_EQ(readBack(backBuffer).at(2, 2), 0xFFFF0000u);
    // Wipes the first draw, so a left pixel that stays black proves indices 0 to 3 were not used
    // again.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    setIndices(4);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 8, 0, 2);
    const Image image = readBack(backBuffer);
    EXPECT_EQ(image.at(2, 2), 0xFF000000u);
    EXPECT_EQ(image.at(10, 2), 0xFF0000FFu);
    device->SetIndices(nullptr);
    indices->Release();
}

}  // namespace
