#include <gtest/gtest.h>

#include <array>

#include "render/shader_set.h"
#include "shader_device.h"

// The point-light shaders drawn over a tiny target and compared, pixel by
// pixel, with the lighting formula evaluated on the CPU at the same point.
namespace shader_test {
namespace {

constexpr int kSize = 4;

// Every test texture is 8 x 1 with its value in one texel and black with
// alpha 0 elsewhere; coordinate set k points at texel k, so a shader that
// reads a map through the wrong set reads black.
constexpr float setU(int set) { return (set + 0.5f) / 8.0f; }

struct PointLightScene {
    Vec3 light{0.6f, 0.3f, -2.0f};
    float attenuationOverDistance = 1.0f;  // fLightAttenuation / d at the centre
    Vec3 camera{0.9f, -2.4f, -0.95f};
    Colour lightDiffuse{0.9f, 0.8f, 0.7f, 1.0f};
    uint32_t vertexColour = D3DCOLOR_ARGB(0xB3, 0xCC, 0xE6, 0xFF);
    uint32_t diffuse1 = D3DCOLOR_ARGB(0x40, 0x99, 0x66, 0xCC);
    uint32_t diffuse2 = D3DCOLOR_ARGB(0xFF, 0x4D, 0x80, 0x1A);
    uint32_t normalMap = D3DCOLOR_ARGB(0xE6, 0x96, 0x70, 0xFF);
    uint32_t specularMap = D3DCOLOR_ARGB(0x80, 0x4D, 0x33, 0x1A);
    Vec3 normal{0, 0, -1};
    Vec3 tangent{1, 0, 0};
    Vec3 binormal{0, 1, 0};
    float geometryScale = 1.5f;
    // A small, skewed world matrix: the lit point hardly moves over the
    // target, and a transposed matrix would turn the normal elsewhere.
    Matrix world{{{0.001f, 0.0003f, 0, 0}, {-0.0002f, 0.001f, 0.0001f, 0}, {0, 0.0004f, 0.001f, 0},
                  {0.1f, -0.2f, 0.05f, 1}}};

    Vec3 worldPosition(Vec3 p) const { return geometryScale * transformPoint(world, p); }
    float attenuation() const {
        return attenuationOverDistance * length(worldPosition({0, 0, 0.5f}) - light);
    }
};

// The lit colour at object-space point p, before the shadow factor.
Colour expectedPointLight(const PointLightScene& s, int variant, Vec3 p, float shadowFactor) {
    const Vec3 world = s.worldPosition(p);
    const Vec3 t3 = 2.0f * transformDirection(s.world, s.tangent);
    const Vec3 t4 = 2.0f * transformDirection(s.world, s.binormal);
    const Vec3 t5 = transformDirection(s.world, s.normal);
    const Vec3 t6 = s.camera - world;
    const Vec3 t7 = world - s.light;

    const Colour n = unpack(s.normalMap);
    const Vec3 normal = normalize((n.r - 0.5f) * t3 + (n.g - 0.5f) * t4 + n.a * t5);
    const float d = length(t7);
    const Vec3 toLight = (-1.0f / d) * t7;
    const float a = saturate(s.attenuation() / d);
    const float k = saturate(dot(normal, toLight));
    const Vec3 reflected = (2.0f * dot(normal, toLight)) * normal - toLight;
    const float e = std::pow(saturate(dot(reflected, normalize(t6))), 16.0f) * saturate(4.0f * k) * 0.8f;

    const Colour vertex = unpack(s.vertexColour);
    const Vec3 diffuseColour{vertex.r * s.lightDiffuse.r, vertex.g * s.lightDiffuse.g, vertex.b * s.lightDiffuse.b};
    const Vec3 c = combineDiffuse(variant, unpack(s.diffuse1), unpack(s.diffuse2));
    const Colour spec = unpack(s.specularMap);
    const float f = shadowFactor;
    return clamped({f * a * (c.x * k * s.lightDiffuse.r * diffuseColour.x + spec.r * e),
                    f * a * (c.y * k * s.lightDiffuse.g * diffuseColour.y + spec.g * e),
                    f * a * (c.z * k * s.lightDiffuse.b * diffuseColour.z + spec.b * e), 2.0f * f * a * spec.a * e});
}

class PointLightShader : public ShaderDevice {
protected:
    // Draws the quad lit by the scene's light with `shader` onto a new
    // kSize x kSize target and returns its pixels.
    std::vector<Colour> draw(const PointLightScene& s, IDirect3DPixelShader9* shader) {
        IDirect3DSurface9* surface = target(kSize, kSize);
        const std::vector<uint32_t> none(8, 0);
        const uint32_t maps[4] = {s.diffuse1, s.diffuse2, s.normalMap, s.specularMap};
        for (int stage = 0; stage < 4; ++stage) {
            std::vector<uint32_t> texels = none;
            texels[stage] = maps[stage];  // stage k is read through set k
            device->SetTexture(stage, texture(8, 1, texels));
        }
        MeshVertex vertices[4];
        VertexTangents tangents[4];
        for (int i = 0; i < 4; ++i) {
            vertices[i] = {{kQuadCorners[i][0], kQuadCorners[i][1], 0.5f},
                           {s.normal.x, s.normal.y, s.normal.z},
                           s.vertexColour,
                           {}};
            for (int set = 0; set < 7; ++set) {
                vertices[i].uv[set][0] = setU(set);
                vertices[i].uv[set][1] = 0.5f;
            }
            tangents[i] = {{s.tangent.x, s.tangent.y, s.tangent.z}, {s.binormal.x, s.binormal.y, s.binormal.z}};
        }
        setVertexConstants(0, columns(identity(), 4));
        setVertexConstants(4, columns(s.world, 3));
        setVertexConstants(7, {s.geometryScale, s.geometryScale, s.geometryScale, s.geometryScale});
        setVertexConstants(8, {s.light.x, s.light.y, s.light.z, 0});
        setVertexConstants(9, {s.lightDiffuse.r, s.lightDiffuse.g, s.lightDiffuse.b, s.lightDiffuse.a});
        setVertexConstants(10, {s.attenuation(), 0, 0, 0});
        setVertexConstants(11, {s.camera.x, s.camera.y, s.camera.z, 0});
        setPixelConstants(0, {s.lightDiffuse.r, s.lightDiffuse.g, s.lightDiffuse.b, s.lightDiffuse.a});
        device->SetVertexDeclaration(pointLightDecl);
        device->SetVertexShader(pointLightVS);
        device->SetPixelShader(shader);
        drawMeshQuad(vertices, tangents);
        return readBack(surface);
    }

    // An R32F cube map holding `value` on every face, bound to stage 4.
    void bindDistanceCube(float value) { bindDistanceCube({value, value, value, value, value, value}); }

    // The same with one value per face (+x, -x, +y, -y, +z, -z).
    void bindDistanceCube(const std::array<float, 6>& faceValues) {
        IDirect3DCubeTexture9* cube = nullptr;
        ASSERT_GE(device->CreateCubeTexture(4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, &cube), 0);
        keep(cube);
        IDirect3DPixelShader9* fill = pixelShader("uniform vec4 c[1];\nvoid main() { oC0 = c[0]; }\n");
        device->SetVertexDeclaration(mulGlowSourceDecl);
        device->SetVertexShader(mulGlowSourceVS);
        device->SetPixelShader(fill);
        ClipSpaceVertex quad[4];
        for (int i = 0; i < 4; ++i) quad[i] = {kQuadCorners[i][0], kQuadCorners[i][1], 0, 0xFFFFFFFF, 0, 0};
        for (int face = 0; face < 6; ++face) {
            IDirect3DSurface9* surface = nullptr;
            cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface);
            keep(surface);
            device->SetRenderTarget(0, surface);
            const float value = faceValues[face];
            setPixelConstants(0, {value, value, value, value});
            drawScreenQuad(quad);
        }
        device->SetTexture(4, cube);
    }

    void expectPixels(const std::vector<Colour>& pixels, const PointLightScene& s, int variant, float shadowFactor) {
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const Vec3 p{clipX(x, kSize), clipY(y, kSize), 0.5f};
                EXPECT_TRUE(near(pixels[y * kSize + x], expectedPointLight(s, variant, p, shadowFactor)))
                    << "pixel (" << x << ", " << y << ")";
            }
        }
    }
};

class PointLightVariant : public PointLightShader, public testing::WithParamInterface<int> {};

TEST_P(PointLightVariant, LightsWithItsCombinationOfTheDiffuseMaps) {
    const PointLightScene scene;
    expectPixels(draw(scene, pointLightPS[GetParam()]), scene, GetParam(), 1.0f);
}

TEST_P(PointLightVariant, ShadowedVariantLightsAlikeWhereTheCubeIsFarther) {
    const PointLightScene scene;
    bindDistanceCube(1000.0f);
    expectPixels(draw(scene, pointLightShadowPS[GetParam()]), scene, GetParam(), 1.0f);
}

TEST_P(PointLightVariant, ShadowedVariantIsBlackWhereTheCubeIsNearer) {
    const PointLightScene scene;
    bindDistanceCube(0.5f);
    expectPixels(draw(scene, pointLightShadowPS[GetParam()]), scene, GetParam(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Variants, PointLightVariant, testing::Range(0, kPixelShaderVariants));

// fLightAttenuation / d: 1 at the attenuation distance, capped at 1 nearer,
// falling off as the ratio farther out.
class PointLightAttenuation : public PointLightShader, public testing::WithParamInterface<float> {};

TEST_P(PointLightAttenuation, ScalesColourAndAlphaByAttenuationOverDistance) {
    PointLightScene scene;
    scene.attenuationOverDistance = GetParam();
    expectPixels(draw(scene, pointLightPS[0]), scene, 0, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Ratios, PointLightAttenuation, testing::Values(1.0f, 2.0f, 0.5f, 0.25f));

TEST_F(PointLightShader, AttenuationAtTheAttenuationDistanceIsExactlyOne) {
    PointLightScene atDistance;
    PointLightScene nearer;
    nearer.attenuationOverDistance = 4.0f;
    const std::vector<Colour> a = draw(atDistance, pointLightPS[3]);
    const std::vector<Colour> b = draw(nearer, pointLightPS[3]);
    ASSERT_EQ(a.size(), b.size());
    // Pixels at most as far as the centre are at d <= fLightAttenuation.
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Vec3 p{clipX(x, kSize), clipY(y, kSize), 0.5f};
            const PointLightScene& s = atDistance;
            if (length(s.worldPosition(p) - s.light) > s.attenuation()) continue;
            EXPECT_TRUE(near(a[y * kSize + x], b[y * kSize + x], 0.5f / 255.0f)) << "pixel (" << x << ", " << y << ")";
        }
    }
}

// The shadow test: lit while 0.97 q < z for the squared distance q to the
// light and the stored z; given here as z / (0.97 q) at the centre.
struct ShadowCase {
    float storedOverThreshold;
    float factor;
};

class PointLightShadowTest : public PointLightShader, public testing::WithParamInterface<ShadowCase> {};

TEST_P(PointLightShadowTest, LitOnlyWhileTheScaledDistanceIsBelowTheStoredOne) {
    const PointLightScene scene;
    const Vec3 centre = scene.worldPosition({0, 0, 0.5f});
    const float q = dot(centre - scene.light, centre - scene.light);
    bindDistanceCube(GetParam().storedOverThreshold * 0.97f * q);
    expectPixels(draw(scene, pointLightShadowPS[0]), scene, 0, GetParam().factor);
}

// A surface at the stored distance and up to 3 % beyond it stays lit; 1 %
// past the threshold it is shadowed.
INSTANTIATE_TEST_SUITE_P(Thresholds, PointLightShadowTest,
                         testing::Values(ShadowCase{1.01f, 1.0f}, ShadowCase{0.99f, 0.0f},
                                         ShadowCase{1.0f / 0.97f, 1.0f}, ShadowCase{0.5f, 0.0f},
                                         ShadowCase{1.0f / 0.97f / 1.025f, 1.0f}));

// The cube is read in the direction from the light to the point: here +z
// (face 4), the only face that holds a distance beyond the point.
TEST_F(PointLightShader, ShadowCubeIsReadFromTheLightTowardThePoint) {
    const PointLightScene scene;
    const Vec3 fromLight = scene.worldPosition({0, 0, 0.5f}) - scene.light;
    ASSERT_GT(fromLight.z, 2.0f * std::fabs(fromLight.x));
    ASSERT_GT(fromLight.z, 2.0f * std::fabs(fromLight.y));
    bindDistanceCube({0.5f, 0.5f, 0.5f, 0.5f, 1000.0f, 0.5f});
    expectPixels(draw(scene, pointLightShadowPS[0]), scene, 0, 1.0f);
    bindDistanceCube({1000.0f, 1000.0f, 1000.0f, 1000.0f, 0.5f, 1000.0f});
    expectPixels(draw(scene, pointLightShadowPS[0]), scene, 0, 0.0f);
}

}  // namespace
}  // namespace shader_test
