/*
 * Builds the GLSL source of both stages as text. vertexProgramText() and pixelProgramText() wrap a
 * shader body: declarations go in front, the body's main is renamed by a macro, and a real main
 * behind it calls the body and converts its result for GL. The fixed-function generators write
 * such bodies from a key. Their output uses names that only the wrappers declare, such as oPos,
 * oC0 and the vT coordinates, so it has to pass through the matching wrapper before it can
 * compile.
 */
#include "platform/gfx/shader_text.h"

#include "platform/gfx/d3d9_types.h"

namespace platform::gfx {

namespace {

// What vertex shaders hand to pixel shaders: two colours, eight coordinates.
std::string varyings(const char* qualifier) {
    // Both stages take their list from here, with "out" or "in", because GL links them by matching
    // names and types.
    std::string out;
    for (const char* name : {"vD0", "vD1", "vT0", "vT1", "vT2", "vT3", "vT4", "vT5", "vT6", "vT7"}) {
        out += std::string(qualifier) + " vec4 " + name + ";\n";
    }
    return out;
}

// D3D9 puts pixel centres on integer coordinates: the position moves by
// 127/128 of half a pixel. Not a whole half, so that edges on whole
// coordinates stay off the pixel centres even at 8 bits of sub-pixel
// precision and D3D's top-left fill rule holds; texture coordinates then stay
// within 1/256 of a texel of D3D's. Rows go top first (y flipped, which also
// turns D3D's clockwise front faces into GL's counter-clockwise ones) and
// clip z runs 0..w.
constexpr const char* kVertexMain = R"(
#undef main
void main() {
    ostrelShaderMain();
    const float kShift = 127.0 / 128.0;
    gl_Position = vec4(oPos.x + oPos.w * kShift / ostrelViewport.z,
                       -oPos.y + oPos.w * kShift / ostrelViewport.w,
                       2.0 * oPos.z - oPos.w, oPos.w);
    gl_PointSize = ostrelPointSize;
}
)";

// D3D compares the 8-bit alpha with the 0..255 reference. Only programs
// drawn with the alpha test on carry it: a possible discard makes every
// pixel slower on some drivers.
constexpr const char* kAlphaTestedPixelMain = R"(
#undef main
bool ostrelAlphaPasses(float alpha) {
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    float r = ostrelAlphaRef;
    if (ostrelAlphaFunc == 1) return false;
    if (ostrelAlphaFunc == 2) return a < r;
    if (ostrelAlphaFunc == 3) return a == r;
    if (ostrelAlphaFunc == 4) return a <= r;
    if (ostrelAlphaFunc == 5) return a > r;
    if (ostrelAlphaFunc == 6) return a != r;
    if (ostrelAlphaFunc == 7) return a >= r;
    return true;
}
void main() {
    ostrelShaderMain();
    if (!ostrelAlphaPasses(oC0.a)) discard;
    ostrelColor = oC0;
}
)";

// The body runs as an ordinary function, so an early return in it still reaches the copy to the
// real output. The #undef is needed, or this main would be renamed as well.
constexpr const char* kPixelMain = R"(
#undef main
void main() {
    ostrelShaderMain();
    ostrelColor = oC0;
}
)";

// Yields a vec4 expression; operation() picks the channels. Replication is applied before the
// complement, so diffuse with both flags becomes (vec4(1.0) - vD0.aaaa).
std::string argument(DWORD arg, int stage) {
    std::string source;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE: source = "vD0"; break;
        case D3DTA_CURRENT: source = stage == 0 ? "vD0" : "current"; break;
        case D3DTA_TEXTURE: source = "texel" + std::to_string(stage); break;
        case D3DTA_TFACTOR: source = "ostrelTextureFactor"; break;
        case D3DTA_SPECULAR: source = "vD1"; break;
        default: source = "temp"; break;
    }
    if (arg & D3DTA_ALPHAREPLICATE) source = source + ".aaaa";
    if (arg & D3DTA_COMPLEMENT) source = "(vec4(1.0) - " + source + ")";
    return source;
}

// The operation on one channel group (".rgb" or ".a").
std::string operation(DWORD op, const std::string& a1, const std::string& a2, const std::string& channels,
                      int stage) {
    // The parentheses let the channel suffix apply to a whole expression: MODULATE2X of texture
    // and current in stage 1 gives (texel1).rgb * (current).rgb * 2.0.
    const std::string x = "(" + a1 + ")" + channels;
    const std::string y = "(" + a2 + ")" + channels;
    const std::string texel = "texel" + std::to_string(stage);
    switch (op) {
        case D3DTOP_SELECTARG1: return x;
        case D3DTOP_SELECTARG2: return y;
        case D3DTOP_MODULATE2X: return x + " * " + y + " * 2.0";
        case D3DTOP_MODULATE4X: return x + " * " + y + " * 4.0";
        case D3DTOP_ADD: return x + " + " + y;
        case D3DTOP_ADDSIGNED: return x + " + " + y + " - 0.5";
        case D3DTOP_ADDSIGNED2X: return "(" + x + " + " + y + " - 0.5) * 2.0";
        case D3DTOP_SUBTRACT: return x + " - " + y;
        // Adds without passing 1 for inputs in 0..1: 0.5 and 0.5 give 0.75.
        case D3DTOP_ADDSMOOTH: return x + " + " + y + " - " + x + " * " + y;
        // mix() returns its second value at weight 1, so the arguments are swapped to give the
        // first one full weight at alpha 1.
        case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + y + ", " + x + ", vD0.a)";
        case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + y + ", " + x + ", " + texel + ".a)";
        case D3DTOP_BLENDFACTORALPHA: return "mix(" + y + ", " + x + ", ostrelTextureFactor.a)";
        case D3DTOP_BLENDCURRENTALPHA: return "mix(" + y + ", " + x + ", current.a)";
        // The first argument is already multiplied by its alpha, so only the second is weighted
        // here.
        case D3DTOP_BLENDTEXTUREALPHAPM: return x + " + " + y + " * (1.0 - " + texel + ".a)";
        default: return x + " * " + y;  // D3DTOP_MODULATE
    }
}

}  // namespace

// The numbers given to the semantic names are attribute locations, and vertex arrays must be set
// up with the same ones. The macro c gives this stage's registers a different uniform name from
// the pixel stage's; sharing one name would merge them in the linked program.
std::string vertexProgramText(const char* shaderText) {
    std::string text =
        "#version 330 core\n"
        "#define POSITION0 0\n#define NORMAL0 1\n#define COLOR0 2\n#define COLOR1 3\n"
        "#define TEXCOORD0 4\n#define TEXCOORD1 5\n#define TEXCOORD2 6\n#define TEXCOORD3 7\n"
        "#define TEXCOORD4 8\n#define TEXCOORD5 9\n#define TEXCOORD6 10\n#define TEXCOORD7 11\n"
        "#define TANGENT0 12\n#define BINORMAL0 13\n"
        "#define c ostrelVertexRegisters\n"
        "uniform vec4 ostrelViewport;\n"
        "uniform float ostrelPointSize;\n"
        "vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n";
    text += varyings("out");
    // The rename has to follow the declarations and precede the body. Restarting the line count
    // makes compile errors refer to lines of the text passed in, which must not carry its own
    // #version.
    text += "#define main ostrelShaderMain\n#line 1\n";
    text += shaderText;
    // Starts with a line break, so its #undef stands on its own line even if the body does not end
    // with one.
    text += kVertexMain;
    return text;
}

std::string pixelProgramText(const char* shaderText, bool alphaTest) {
    std::string text =
        "#version 330 core\n"
        "#define c ostrelPixelRegisters\n"
        "uniform int ostrelAlphaFunc;\n"
        "uniform float ostrelAlphaRef;\n"
        "layout(location = 0) out vec4 ostrelColor;\n"
        "vec4 oC0 = vec4(0.0);\n";
    text += varyings("in");
    text += "#define main ostrelShaderMain\n#line 1\n";
    text += shaderText;
    // Both variants share the same declarations and body and differ only in this ending.
    text += alphaTest ? kAlphaTestedPixelMain : kPixelMain;
    return text;
}

std::string fixedVertexShaderText(const FixedVertexKey& key) {
    std::string text =
        "layout(location = POSITION0) in vec4 inPosition;\n"
        "layout(location = COLOR0) in vec4 inDiffuse;\n"
        "layout(location = COLOR1) in vec4 inSpecular;\n"
        "uniform mat4 ostrelWorldViewProjection;\n"
        "uniform float ostrelZScale;\n";
    // The count must not exceed 8, since the wrapper defines TEXCOORD0 to TEXCOORD7 only.
    for (int i = 0; i < key.texcoordCount; ++i) {
        text += "layout(location = TEXCOORD" + std::to_string(i) + ") in vec4 inTexcoord" + std::to_string(i) + ";\n";
    }
    text += "void main() {\n";
    // In an 800 x 600 viewport at 0, 0, the pixel 400, 300 maps to ndc 0, 0. Multiplying by w
    // cancels GL's later divide but keeps interpolation perspective-correct: an inPosition.w of
    // 0.5 gives w 2.
    if (key.pretransformed) {
        // Screen pixels; rhw 0 counts as w 1.
        text +=
            "    float w = inPosition.w == 0.0 ? 1.0 : 1.0 / inPosition.w;\n"
            "    vec2 ndc = vec2((inPosition.x - ostrelViewport.x) * 2.0 / ostrelViewport.z - 1.0,\n"
            "                    1.0 - (inPosition.y - ostrelViewport.y) * 2.0 / ostrelViewport.w);\n"
            "    oPos = vec4(ndc * w, inPosition.z * ostrelZScale * w, w);\n";
    } else {
        text += "    oPos = ostrelWorldViewProjection * vec4(inPosition.xyz, 1.0);\n";
    }
    // Absent colours get fixed values: opaque white for diffuse, so modulating by it changes
    // nothing, and zero for specular.
    text += key.hasDiffuse ? "    vD0 = inDiffuse;\n" : "    vD0 = vec4(1.0);\n";
    text += key.hasSpecular ? "    vD1 = inSpecular;\n" : "    vD1 = vec4(0.0);\n";
    // All eight are written even when the vertex has fewer, because a pixel shader reading an
    // unwritten one would get undefined values.
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        text += "    vT" + n + " = " + (i < key.texcoordCount ? "inTexcoord" + n : std::string("vec4(0.0, 0.0, 0.0, 1.0)")) + ";\n";
    }
    text += "}\n";
    return text;
}

std::string fixedPixelShaderText(const FixedPixelKey& key) {
    std::string declarations = "uniform vec4 ostrelTextureFactor;\n";
    // current starts as the diffuse colour, which is therefore the output when stage 0 is already
    // off.
    std::string body = "void main() {\n    vec4 current = vD0;\n    vec4 temp = vec4(0.0);\n";
    for (int stage = 0; stage < kStageCount; ++stage) {
        const StageKey& s = key[stage];
        // The cascade ends at the first stage whose colour operation is off.
        if (s.colorOp == D3DTOP_DISABLE) break;
        const std::string n = std::to_string(stage);
        // The mask keeps the index within vT0..vT7 whatever the higher bits hold.
        const std::string coordinate = "vT" + std::to_string(s.texcoordIndex & 7);
        // The sampler type must fit the bound texture, which is why the texture kind is part of
        // the key. texel is declared in every case, since the arguments may name it even without a
        // texture.
        if (s.textureKind == kTexture2D) {
            declarations += "uniform sampler2D s" + n + ";\n";
            body += "    vec4 texel" + n + " = texture(s" + n + ", " + coordinate + ".xy);\n";
        } else if (s.textureKind == kTextureCube) {
            declarations += "uniform samplerCube s" + n + ";\n";
            body += "    vec4 texel" + n + " = texture(s" + n + ", " + coordinate + ".xyz);\n";
        } else {
            body += "    vec4 texel" + n + " = vec4(1.0);\n";  // no texture reads opaque white
        }
        const std::string colour =
            operation(s.colorOp, argument(s.colorArg1, stage), argument(s.colorArg2, stage), ".rgb", stage);
        // With the alpha operation off, the alpha of the previous stage passes through while the
        // colour still changes.
        const std::string alpha = s.alphaOp == D3DTOP_DISABLE
                                      ? std::string(stage == 0 ? "vD0.a" : "current.a")
                                      : operation(s.alphaOp, argument(s.alphaArg1, stage),
                                                  argument(s.alphaArg2, stage), ".a", stage);
        // One assignment sets colour and alpha, so both are computed from the previous current.
        // Clamping at each stage limits what the next one sees: 0.5 * 0.8 * 4.0 is 1.6 and goes on
        // as 1.0.
        body += "    current = clamp(vec4(" + colour + ", " + alpha + "), 0.0, 1.0);\n";
    }
    body += "    oC0 = current;\n}\n";
    // Uniforms must be declared outside main, so they are gathered apart and placed first.
    return declarations + body;
}

}  // namespace platform::gfx
