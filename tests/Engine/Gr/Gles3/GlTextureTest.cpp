/*
 * Drives the back end's texture code with real front-end textures and checks what GL ends up
 * holding. A test creates a texture, and binding it makes the back end pull the pixels through the
 * function slots in g_query and build its own object, which the test then looks up by id. The
 * expected bytes come from the same front-end calls, so the comparisons cover upload, storage and
 * updates more than pixel conversion. The slots and the GL context must be in place before the
 * back end starts, and the back end must let go of its textures before the handles close.
 */
#include "Engine/Gr/Gles3/GlTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTexQuery.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "HeadlessGl.h"

// The GL textures in Mesa behind the engine's real textures: the front end's texture query
// slots (candidate lists, blitters, DXT decoding) feed the back end, without a device. Every
// texture is read back from GL through a framebuffer and compared with what the front end
// wrote.

namespace {

using IGles3::GlContext;
using IGles3::GlTexture;

// Ids of the textures reported as pending. It lives outside the fixture because the query slot
// takes a plain function, which cannot carry a fixture pointer; SetUp empties it for each test.
std::vector<uint32_t> s_pending;
void RecordPending(uint32_t, uint32_t type, uint32_t id) {
    if (type == DDI_ID_TEXTURE) s_pending.push_back(id);
}

// The static flag makes this a one-time step per process. Later tests find the flag set and go on
// using the context made by the first.
void BeInteractive() {
    static bool s_done = false;
    if (!s_done) PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    s_done = true;
}

uint32_t IdOf(HGrTexture texture) { return IGrTextureGetId(IGrTextureFromHandle(texture)); }

// An image whose texels all differ, level by level, in `format` (32-bit formats only).
uint8_t** PatternImage(uint32_t format, Coord2u dims) {
    uint8_t** bits = GrImageAlloc(format, dims, 0, nullptr);
    // Level count 0 in the allocation stands for the full chain, which this loop fills. The
    // remainder stays below 0xFFFFFF, so alpha is 0xFF in every texel: at level 0, byte offset 4
    // the value is 4 * 0x9E37 = 0x278DC, stored as 0xFF0278DC.
    for (uint32_t l = 0; l < ImgCalcLevelCount(dims); ++l)
        for (uint32_t i = 0; i < ImgCalcFormatLevelSize(format, dims, l); i += 4)
            ByteStoreLe32(bits[l] + i, 0xFF000000u | (l * 0x3F1D5 + i * 0x9E37) % 0xFFFFFF);
    // The caller owns the image and has to release it with GrImageFree.
    return bits;
}

// A texture with pixels in any format (a texture without them reports a 4x4 placeholder).
HGrTexture Filled(uint32_t format, Coord2u dims) {
    uint8_t** bits = GrImageAlloc(format, dims, 0, nullptr);
    for (uint32_t l = 0; l < ImgCalcLevelCount(dims); ++l)
        memset(bits[l], 0x40, ImgCalcFormatLevelSize(format, dims, l));
    // Flags 0 and the full level count: the texture is neither modifiable nor limited to a single
    // level.
    HGrTexture texture = GrTextureCreate(bits, format, dims, ImgCalcLevelCount(dims), 0);
    GrImageFree(bits);
    return texture;
}

// Pairs a fresh back-end context with the real front end for each test. SetUp and TearDown mirror
// each other, because the query table and the modification budget are process-wide state that
// would otherwise leak into the next test.
class GlTextures : public HeadlessGl {
protected:
    void SetUp() override {
        // Goes first, since the GL calls further down need a current context.
        HeadlessGl::SetUp();
        BeInteractive();
        GrTextureSetModificationBudget(false);
        s_pending.clear();
        DdiQueryTable& q = IGles3::g_query;
        // Clears the whole table so that no slot from an earlier test survives. A slot that is not
        // assigned below stays null, so back-end code that starts to use another query needs it
        // added here.
        q = {};
        q.DdiIdSetPending = RecordPending;
        q.DdiTextureDiscardBits = DdiTextureDiscardBits;
        q.DdiTextureBlt = DdiTextureBlt;
        q.DdiTexture2dBltRect = DdiTexture2dBltRect;
        q.DdiTextureCubeBlt = DdiTextureCubeBlt;
        q.DdiTextureGetInfo = DdiTextureGetInfo;
        q.DdiTextureGetFormat = DdiTextureGetFormat;
        q.DdiTextureGetType = DdiTextureGetType;
        q.DdiTextureExists = DdiTextureExists;
        m_context = new GlContext{};
        m_context->frameNumber = 1;
        m_context->devRenderTarget = DDI_INVALID_ID;
        IGles3::IGlTextureInit(m_context);
        IGles3::IGlTextureRecreateMissing(m_context);
        glGenFramebuffers(1, &m_framebuffer);
    }
    void TearDown() override {
        // The pointer is still null if SetUp stopped before creating the context.
        if (m_context) {
            // Comes before the delete, because the context holds the texture table and the shared
            // depth targets. Once all textures are gone no depth target may be left, which catches
            // a reference that was taken and not given back.
            IGles3::IGlTextureReleaseAll(m_context, 1);
            EXPECT_TRUE(m_context->depthTargets.empty());
            delete m_context;
        }
        // The front-end textures outlive the back end's objects, so no back-end object is left
        // pointing at a closed texture's id.
        for (HGrTexture t : m_handles) HandleClose(HandleOf(t));
        glDeleteFramebuffers(1, &m_framebuffer);
        GrTextureSetModificationBudget(true);
        // Last, since deleting the framebuffer above still needs the GL context.
        HeadlessGl::TearDown();
    }

    // Hands the handle to TearDown for closing and returns it, so a creation can be wrapped in
    // place. A test must not close a kept handle itself.
    HGrTexture Keep(HGrTexture texture) {
        m_handles.push_back(texture);
        return texture;
    }
    // The back end's object, made by binding the texture to unit 0 as a draw does.
    GlTexture* Bind(HGrTexture texture) {
        uint32_t id = IdOf(texture);
        IGles3::IGlTextureSetSamplers(m_context, 1, &id, 1.0f);
        // Empties the units again. The object and its GL texture stay alive in the context, which
        // owns the returned pointer.
        IGles3::IGlTextureUnbindAll(m_context);
        return Object(id);
    }
    // Looks up without binding, so unlike Bind it does not cause an upload.
    GlTexture* Object(uint32_t id) { return static_cast<GlTexture*>(DdiTextureFind(&m_context->textures, id)); }
    // A level of a 2-D GL texture as R, G, B, A bytes, rows in upload order.
    std::vector<uint8_t> ReadLevel(GLuint name, uint32_t level, Coord2u dims, GLenum target = GL_TEXTURE_2D) {
        // The shift can reach zero on the short side, hence the clamp: level 3 of a 32x4 texture
        // is 4 by max(0, 1) = 1.
        uint32_t w = std::max(dims.x >> level, 1u), h = std::max(dims.y >> level, 1u);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, (GLint)level);
        // Completeness shows that the attached level exists and that its format can be rendered
        // to; without it glReadPixels would fail.
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
        std::vector<uint8_t> pixels((size_t)w * h * 4);
        // RGBA rows are multiples of four bytes, so with this alignment GL adds no padding and the
        // buffer of w * h * 4 bytes is exactly filled.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, (GLsizei)w, (GLsizei)h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }
    // What the front end writes for a level in ABGR 8888 (bytes R, G, B, A).
    static std::vector<uint8_t> FrontLevel(uint32_t id, uint32_t level, Coord2u dims) {
        uint32_t w = std::max(dims.x >> level, 1u), h = std::max(dims.y >> level, 1u);
        std::vector<uint8_t> pixels((size_t)w * h * 4);
        // This is the function SetUp puts into the query table, asked here for tightly packed rows
        // of w * 4 bytes.
        DdiTextureBlt(id, pixels.data(), GR_FORMAT_ABGR8888, w * 4, level);
        return pixels;
    }

    // Owned by the fixture: created in SetUp, deleted in TearDown.
    GlContext* m_context = nullptr;
    // Used just for reading levels back; ReadLevel unbinds it after each read.
    GLuint m_framebuffer = 0;
    std::vector<HGrTexture> m_handles;
};

struct FormatCase {
    uint32_t source;
    uint32_t want;  // GR_FORMATS: any of the five
};
// XRGB8888 and RGB565 have no alpha and go to the 24-bit format, while ARGB4444 and the DXT
// formats need the 32-bit one. Rows with GR_FORMATS check only that the stored format is one of
// the five.
constexpr FormatCase FORMAT_CASES[] = {
    {GR_FORMAT_ARGB8888, GR_FORMAT_ABGR8888},
    {GR_FORMAT_XRGB8888, GR_FORMAT_BGR888},
    {GR_FORMAT_ARGB4444, GR_FORMAT_ABGR8888},
    {GR_FORMAT_ARGB1555, GR_FORMATS},
    {GR_FORMAT_RGB888, GR_FORMATS},
    {GR_FORMAT_RGB565, GR_FORMAT_BGR888},
    {GR_FORMAT_RGB555, GR_FORMATS},
    {GR_FORMAT_R32F, GR_FORMAT_R32F},
    {GR_FORMAT_AL88, GR_FORMATS},
    {GR_FORMAT_AL44, GR_FORMATS},
    {GR_FORMAT_L8, GR_FORMATS},
    {GR_FORMAT_A8, GR_FORMATS},
    {GR_FORMAT_VU88, GR_FORMAT_UV88},
    {GR_FORMAT_DXT1, GR_FORMAT_ABGR8888},
    {GR_FORMAT_DXT3, GR_FORMAT_ABGR8888},
    {GR_FORMAT_DXT5, GR_FORMAT_ABGR8888},
    {GR_FORMAT_DXTN, GR_FORMAT_ABGR8888},
    {GR_FORMAT_ABGR8888, GR_FORMAT_ABGR8888},
};

TEST_F(GlTextures, EveryTextureIsStoredInOneOfTheFiveGlFormats) {
    // One bit per format number. The render-target mask below is this set without R32F and UV88.
    const uint32_t five = 1u << GR_FORMAT_R32F | 1u << GR_FORMAT_INTZ | 1u << GR_FORMAT_ABGR8888 |
                          1u << GR_FORMAT_BGR888 | 1u << GR_FORMAT_UV88;
    EXPECT_EQ(m_context->textures.texSupported, five);
    EXPECT_EQ(m_context->textures.texSupportedRenderTargets,
              1u << GR_FORMAT_INTZ | 1u << GR_FORMAT_ABGR8888 | 1u << GR_FORMAT_BGR888);
    for (const FormatCase& c : FORMAT_CASES) {
        SCOPED_TRACE(testing::Message() << "format " << c.source);
        GlTexture* t = Bind(Keep(Filled(c.source, {8, 8})));
        // Fatal, because the lines below dereference the object.
        ASSERT_NE(t, nullptr);
        EXPECT_NE(five & (1u << t->m_format), 0u) << t->m_format;
        if (c.want != GR_FORMATS) {
            EXPECT_EQ(t->m_format, c.want);
        }
        EXPECT_NE(t->m_texture, 0u);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    // One pending report per texture bound: 18 table rows, 18 ids.
    EXPECT_EQ(s_pending.size(), std::size(FORMAT_CASES));
}

struct ChainCase {
    const char* what;
    uint32_t format;
    Coord2u dims;
    uint32_t flags;
    uint32_t stored;
};
// The first row makes the short side run out early: 32x4, 16x2, 8x1, 4x1, 2x1, 1x1, so three
// levels depend on the height being clamped to 1.
const ChainCase CHAIN_CASES[] = {
    {"RGBA, not square", GR_FORMAT_ARGB8888, {32, 4}, 0, GR_FORMAT_ABGR8888},
    {"RGBA, modifiable (CPU copy kept)",
     GR_FORMAT_ARGB8888,
     {16, 16},
     GR_TEXTURE_ENABLE_MODIFICATION,
     GR_FORMAT_ABGR8888},
    // Rows of 3-byte texels: those of the 2x8 level are no 4-byte multiples.
    {"RGB, unaligned rows", GR_FORMAT_XRGB8888, {4, 16}, 0, GR_FORMAT_BGR888},
};

TEST_F(GlTextures, EveryLevelReadsBackAsTheFrontEndWroteIt) {
    for (const ChainCase& c : CHAIN_CASES) {
        SCOPED_TRACE(c.what);
        uint8_t** bits = PatternImage(c.format, c.dims);
        HGrTexture texture = Keep(GrTextureCreate(bits, c.format, c.dims, ImgCalcLevelCount(c.dims), c.flags));
        GrImageFree(bits);
        uint32_t id = IdOf(texture);
        uint32_t levels = ImgCalcLevelCount(c.dims);
        // Before the upload: a texture the device holds may drop its CPU pixels afterwards.
        std::vector<std::vector<uint8_t>> want;
        for (uint32_t l = 0; l < levels; ++l) want.push_back(FrontLevel(id, l, c.dims));
        GlTexture* t = Bind(texture);
        ASSERT_EQ(t->m_format, c.stored);
        // Fatal, since the loop below indexes the expected levels by the back end's level numbers.
        ASSERT_EQ(t->m_levelCount, levels);
        for (uint32_t l = 0; l < levels; ++l) {
            SCOPED_TRACE(testing::Message() << "level " << l);
            std::vector<uint8_t> got = ReadLevel(t->m_texture, l, c.dims);
            // Byte 3 of each texel is replaced by the expected one, so the comparison covers R, G
            // and B only.
            if (c.stored == GR_FORMAT_BGR888)  // no alpha stored
                for (size_t i = 3; i < got.size(); i += 4) got[i] = want[l][i];
            EXPECT_EQ(got, want[l]);
        }
    }
}

// One 4x4 DXT5 block of one texel value: alpha 0x80, colour pure red (RGB 565 0xF800).
void SolidDxt5Block(uint8_t* block) {
    // The zeroed bytes include the index bits, and index 0 selects the first endpoint for both
    // alpha and colour. In 0xF800 the five red bits are all set, which decodes to 255, 0, 0.
    memset(block, 0, 16);
    block[0] = block[1] = 0x80;
    ByteStoreLe16(block + 8, 0xF800);
    ByteStoreLe16(block + 10, 0xF800);
}

TEST_F(GlTextures, DxtIsDecodedIntoRgbaOnEveryLevel) {
    // Only the top level is supplied, yet four levels (8, 4, 2, 1) are expected, as the
    // single-level flag is not set. Shrinking a solid colour leaves it unchanged, so one expected
    // texel serves all levels.
    uint8_t** bits = GrImageAlloc(GR_FORMAT_DXT5, {8, 8}, 1, nullptr);
    // An 8x8 level is 2 by 2 blocks of 16 bytes, 64 bytes in all.
    for (uint32_t b = 0; b < 4; ++b) SolidDxt5Block(bits[0] + 16 * b);
    GlTexture* t = Bind(Keep(GrTextureCreate(bits, GR_FORMAT_DXT5, {8, 8}, 1, 0)));
    GrImageFree(bits);
    EXPECT_EQ(t->m_format, GR_FORMAT_ABGR8888);
    ASSERT_EQ(t->m_levelCount, 4u);
    for (uint32_t l = 0; l < 4; ++l) {
        SCOPED_TRACE(testing::Message() << "level " << l);
        std::vector<uint8_t> got = ReadLevel(t->m_texture, l, {8, 8});
        for (size_t i = 0; i < got.size(); i += 4) {
            ASSERT_EQ(got[i], 0xFF);
            ASSERT_EQ(got[i + 1], 0x00);
            ASSERT_EQ(got[i + 2], 0x00);
            ASSERT_EQ(got[i + 3], 0x80);
        }
    }
}

// Follows the reference count of the shared depth texture: the first target takes it to 1, the
// second to 2, and the two releases bring it back to 1 and then 0, when the GL texture is deleted.
TEST_F(GlTextures, RenderTargetsOfOneSizeShareOneDepthTexture) {
    uint32_t a = IdOf(Keep(GrTextureCreateRenderTarget({256, 256}, true)));
    uint32_t b = IdOf(Keep(GrTextureCreateRenderTarget({256, 256}, false)));
    uint32_t other = IdOf(Keep(GrTextureCreateRenderTarget({128, 64}, true)));
    GLuint depth[3] = {}, color[3] = {};
    uint32_t format, width, height;
    const uint32_t ids[3] = {a, b, other};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(IGles3::IGlTextureGetSurface(m_context, ids[i], false, true, &format, &width, &height, &color[i],
                                               &depth[i]),
                  DDI_RESULT_OK);
    EXPECT_EQ(format, GR_FORMAT_ABGR8888);
    // The first two targets differ in their creation flag but not in size, and size is what
    // decides the sharing here.
    EXPECT_EQ(depth[0], depth[1]);
    EXPECT_NE(depth[0], depth[2]);
    // Asking again takes no second reference.
    IGles3::IGlTextureGetSurface(m_context, a, false, true, &format, &width, &height, &color[0], &depth[0]);
    EXPECT_EQ(m_context->depthTargets.size(), 2u);
    IGles3::IGlTextureRelease(m_context, a);
    // The second target still refers to the depth texture, so only the colour texture of the
    // released one is gone.
    EXPECT_TRUE(glIsTexture(depth[0]));
    EXPECT_FALSE(glIsTexture(color[0]));
    IGles3::IGlTextureRelease(m_context, b);
    // Had the repeated request above counted, one reference would be left and the depth texture
    // would still exist here.
    EXPECT_FALSE(glIsTexture(depth[0]));
    EXPECT_EQ(m_context->depthTargets.size(), 1u);
    EXPECT_TRUE(glIsTexture(depth[2]));
}

struct SurfaceCase {
    const char* what;
    bool renderTarget, readBack, renderTargetOnly;
    uint32_t want;
};
// Two requests are refused: a plain texture where only a target will do, and reading back a
// target. The other three combinations succeed.
constexpr SurfaceCase SURFACE_CASES[] = {
    {"a target", true, false, true, DDI_RESULT_OK},
    {"a texture as a copy source", false, false, false, DDI_RESULT_OK},
    {"a texture read back", false, true, false, DDI_RESULT_OK},
    {"a texture where a target is needed", false, false, true, DDI_RESULT_UNSUPPORTED},
    {"a target read back", true, true, false, DDI_RESULT_UNSUPPORTED},
};

TEST_F(GlTextures, SurfacesAnswerByKindAndReportFormatAndSize) {
    for (const SurfaceCase& c : SURFACE_CASES) {
        SCOPED_TRACE(c.what);
        HGrTexture texture =
            Keep(c.renderTarget ? GrTextureCreateRenderTarget({32, 16}, true) : Filled(GR_FORMAT_ARGB8888, {32, 16}));
        // Zeroed first, so the checks below prove the values were written. Format and size are
        // reported for refused requests too, while the name stays 0.
        uint32_t format = 0, width = 0, height = 0;
        GLuint name = 0;
        EXPECT_EQ(IGles3::IGlTextureGetSurface(m_context, IdOf(texture), c.readBack, c.renderTargetOnly, &format,
                                               &width, &height, &name, nullptr),
                  c.want);
        EXPECT_EQ(format, GR_FORMAT_ABGR8888);
        EXPECT_EQ(width, 32u);
        EXPECT_EQ(height, 16u);
        EXPECT_EQ(name != 0, c.want == DDI_RESULT_OK);
    }
}

// Read back from GL at the first update: 32-bit levels as they are, 24-bit ones packed.
struct UpdateCase {
    uint32_t source, stored, bytes;
};
constexpr UpdateCase UPDATE_CASES[] = {
    {GR_FORMAT_ARGB8888, GR_FORMAT_ABGR8888, 4},
    {GR_FORMAT_XRGB8888, GR_FORMAT_BGR888, 3},
};

// Three results must agree: the GL texture, the back end's CPU copy in m_buffer, and a reference
// built here with the front end's own rectangle blit.
TEST_F(GlTextures, ARectangleUpdateReachesEveryLevelFromTheCpuCopy) {
    for (const UpdateCase& c : UPDATE_CASES) {
        SCOPED_TRACE(testing::Message() << "format " << c.source);
        uint8_t** bits = PatternImage(c.source, {16, 16});
        HGrTexture texture = Keep(
            GrTextureCreate(bits, c.source, {16, 16}, ImgCalcLevelCount({16, 16}), GR_TEXTURE_ENABLE_MODIFICATION));
        GrImageFree(bits);
        GlTexture* t = Bind(texture);
        ASSERT_EQ(t->m_format, c.stored);
        // The copy waits for the first rectangle update: most such textures never get one.
        EXPECT_EQ(t->m_buffer, nullptr);
        // What a copy made at the upload held, updated below as the back end updates its own.
        std::vector<std::vector<uint8_t>> want;
        for (uint32_t l = 0; l < t->m_levelCount; ++l) want.push_back(FrontLevel(IdOf(texture), l, {16, 16}));
        // Odd edges: on the smaller levels the rectangle covers texels only partly.
        uint8_t** patch = GrImageAlloc(c.source, {16, 16}, 1, nullptr);
        // Both source formats use four bytes per texel, so this fills the one 16x16 level
        // completely.
        memset(patch[0], 0xFF, 16 * 16 * 4);
        HGrTexture source = Keep(GrTextureCreate(patch, c.source, {16, 16}, 1, GR_TEXTURE_SINGLE_LEVEL));
        GrImageFree(patch);
        // A 6x9 patch placed at (5, 3) changes x 5 to 10 and y 3 to 11. The front end has to
        // change first, because the operation below carries only a rectangle and no pixels.
        GrTextureBltRect(texture, {5, 3}, source, {0, 0, 6, 9}, 0, 0);
        IGrTextureResolve(IGrTextureFromHandle(texture));
        // Left 5, top 3, right 11, bottom 40, with the far edges exclusive. The bottom lies beyond
        // the 16 rows.
        DdiCmdTextureOp op = {{sizeof(DdiCmdTextureOp), DDI_CMD_TEXTURE_OP}, IdOf(texture), 5, 3, 11, 40};
        EXPECT_EQ(IGles3::IGlTextureOp(m_context, op), DDI_RESULT_OK);  // bottom clipped to the height
        ASSERT_NE(t->m_buffer, nullptr);
        uint8_t* starts[8];
        uint32_t pitches[8];
        // The arrays hold eight levels; a 16x16 texture has five.
        ASSERT_LE(want.size(), std::size(starts));
        for (uint32_t l = 0; l < want.size(); ++l) {
            starts[l] = want[l].data();
            pitches[l] = std::max(16u >> l, 1u) * 4;
        }
        // Uses the rectangle after clipping, with bottom 16 in place of 40, so that the reference
        // covers the same texels as the back end's update.
        DdiTexture2dBltRect(IdOf(texture), starts, GR_FORMAT_ABGR8888, {5, 3}, {16, 16}, pitches, {5, 3, 11, 16},
                            t->m_levelCount);
        // The copy holds the levels back to back, largest first and without row padding. With
        // three bytes per texel level 1 starts at 16 * 16 * 3 = 768, with four at 1024.
        const uint8_t* level = t->m_buffer;
        for (uint32_t l = 0; l < t->m_levelCount; ++l) {
            SCOPED_TRACE(testing::Message() << "level " << l);
            uint32_t w = std::max(16u >> l, 1u), h = std::max(16u >> l, 1u);
            std::vector<uint8_t> gpu = ReadLevel(t->m_texture, l, {16, 16});
            std::vector<uint8_t> cpu((size_t)w * h * 4);
            for (size_t i = 0; i < (size_t)w * h; ++i) {
                memcpy(&cpu[4 * i], level + c.bytes * i, c.bytes);
                if (c.bytes == 3) cpu[4 * i + 3] = gpu[4 * i + 3];  // no alpha stored
            }
            EXPECT_EQ(gpu, cpu);
            EXPECT_EQ(gpu, want[l]);
            level += (size_t)w * h * c.bytes;
        }
        // The three results would also agree if nothing had changed, so this looks at the red byte
        // of texel (5, 3), the rectangle's first, at offset (3 * 16 + 5) * 4 = 212.
        EXPECT_EQ(ReadLevel(t->m_texture, 0, {16, 16})[(3 * 16 + 5) * 4], 0xFF);
    }
}

// A glyph sheet's shape: one level, updated a rectangle at a time without a CPU copy. The
// texels outside the rectangle keep what the first upload put there.
TEST_F(GlTextures, ARectangleUpdateOfOneLevelChangesOnlyTheRectangle) {
    uint8_t** bits = PatternImage(GR_FORMAT_ARGB8888, {32, 16});
    HGrTexture texture = Keep(GrTextureCreate(bits, GR_FORMAT_ARGB8888, {32, 16}, 1,
                                              GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_SINGLE_LEVEL));
    GrImageFree(bits);
    GlTexture* t = Bind(texture);
    ASSERT_EQ(t->m_levelCount, 1u);
    std::vector<uint8_t> before = ReadLevel(t->m_texture, 0, {32, 16});
    uint8_t** patch = PatternImage(GR_FORMAT_ARGB8888, {8, 8});
    // These texels have alpha 0x80, as adding at most 252 does not carry into the top byte, and
    // the texture's own have 0xFF. So every texel inside the rectangle is sure to differ from the
    // old one.
    for (uint32_t i = 0; i < 8 * 8 * 4; i += 4) ByteStoreLe32(patch[0] + i, 0x80123456u + i);
    HGrTexture source = Keep(GrTextureCreate(patch, GR_FORMAT_ARGB8888, {8, 8}, 1, GR_TEXTURE_SINGLE_LEVEL));
    GrImageFree(patch);
    GrTextureBltRect(texture, {19, 5}, source, {0, 0, 7, 6}, 0, 0);
    IGrTextureResolve(IGrTextureFromHandle(texture));
    // The far edges are exclusive: 19 + 7 = 26 and 5 + 6 = 11.
    DdiCmdTextureOp op = {{sizeof(DdiCmdTextureOp), DDI_CMD_TEXTURE_OP}, IdOf(texture), 19, 5, 26, 11};
    EXPECT_EQ(IGles3::IGlTextureOp(m_context, op), DDI_RESULT_OK);
    // With one level there are no smaller levels to rebuild, and the update leaves no CPU copy
    // behind, unlike the test above.
    EXPECT_EQ(t->m_buffer, nullptr);
    std::vector<uint8_t> got = ReadLevel(t->m_texture, 0, {32, 16});
    EXPECT_EQ(got, FrontLevel(IdOf(texture), 0, {32, 16}));
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            bool inside = x >= 19 && x < 26 && y >= 5 && y < 11;
            size_t at = ((size_t)y * 32 + x) * 4;
            std::vector<uint8_t> texel(got.begin() + at, got.begin() + at + 4);
            std::vector<uint8_t> old(before.begin() + at, before.begin() + at + 4);
            if (inside) EXPECT_NE(texel, old) << x << "," << y;
            else EXPECT_EQ(texel, old) << x << "," << y;
        }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlTextures, CreatingATextureKeepsWhatTheActiveUnitHolds) {
    uint32_t ids[2] = {IdOf(Keep(GrTextureCreateEmpty(GR_FORMAT_ARGB8888, {8, 8}, 0, 0))),
                       IdOf(Keep(GrTextureCreateEmpty(GR_FORMAT_ARGB8888, {8, 8}, 0, 0)))};
    // Makes the first texture and leaves it on unit 0. If creating the second one disturbed the
    // active unit, bound[0] below would no longer be the first texture's name.
    IGles3::IGlTextureSetSamplers(m_context, 1, ids, 1.0f);
    // The second texture is made while unit 0 is active and holds the first.
    IGles3::IGlTextureSetSamplers(m_context, 2, ids, 1.0f);
    GLint bound[2] = {};
    for (GLint unit = 0; unit < 2; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound[unit]);
    }
    // The loop called glActiveTexture directly and left unit 1 active, so the unit recorded in the
    // context is brought into line before the back end is used again.
    m_context->activeTextureUnit = 1;
    EXPECT_EQ((GLuint)bound[0], Object(ids[0])->m_texture);
    EXPECT_EQ((GLuint)bound[1], Object(ids[1])->m_texture);
    IGles3::IGlTextureUnbindAll(m_context);
    for (GLint unit = 0; unit < 2; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound[unit]);
        EXPECT_EQ(bound[unit], 0);
    }
}

// 256x8 has nine levels. The size is the top level's bytes times 4/3, the sum of a chain whose
// levels shrink to a quarter: 8192 * 4 / 3 = 10922. A bias of 2 counts from 64x2 instead: 512 * 4
// / 3 = 682.
TEST_F(GlTextures, ALodBiasShrinksTheReportedSizeButKeepsEveryLevel) {
    GlTexture* t = Bind(Keep(Filled(GR_FORMAT_ARGB8888, {256, 8})));
    ASSERT_EQ(t->m_levelCount, 9u);
    EXPECT_EQ(t->m_size, 4u * 256 * 8 * 4 / 3);
    IGles3::IGlTextureSetLodBias(m_context, 2);
    EXPECT_EQ(t->m_lod, 2u);
    EXPECT_EQ(t->m_size, 4u * 64 * 2 * 4 / 3);
    // The smallest level is still there to read.
    EXPECT_EQ(ReadLevel(t->m_texture, 8, {256, 8}).size(), 4u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlTextures, ACubeTextureGetsSixFacesOfStorage) {
    uint8_t** faces[6];
    for (uint8_t**& face : faces) face = PatternImage(GR_FORMAT_ARGB8888, {8, 8});
    HGrTextureCube cube = GrTextureCubeCreate(faces, GR_FORMAT_ARGB8888, {8, 8}, ImgCalcLevelCount({8, 8}), 0);
    for (uint8_t** face : faces) GrImageFree(face);
    uint32_t id = IGrTextureGetId(IGrTextureFromHandle(cube));
    // Bind is not used here because it empties the unit, and the cube binding is inspected below.
    IGles3::IGlTextureSetSamplers(m_context, 1, &id, 1.0f);
    GlTexture* t = Object(id);
    EXPECT_EQ(t->m_type, DDI_TEXTURE_CUBE);
    EXPECT_NE(t->m_texture, 0u);
    EXPECT_EQ(t->m_buffer, nullptr);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ((GLuint)bound, t->m_texture);
    // GL numbers the six face targets consecutively from POSITIVE_X, so adding the face index
    // picks the matching one.
    for (uint32_t face = 0; face < 6; ++face)
        for (uint32_t l = 0; l < t->m_levelCount; ++l) {
            SCOPED_TRACE(testing::Message() << "face " << face << " level " << l);
            uint32_t side = std::max(8u >> l, 1u);
            std::vector<uint8_t> want((size_t)side * side * 4);
            DdiTextureCubeBlt(id, face, want.data(), GR_FORMAT_ABGR8888, side * 4, l);
            EXPECT_EQ(ReadLevel(t->m_texture, l, {8, 8}, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), want);
        }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    IGles3::IGlTextureUnbindAll(m_context);
    // The cube handle is not in the fixture's list, so the test releases the back end's object and
    // then closes the handle itself, in the order TearDown uses.
    IGles3::IGlTextureRelease(m_context, id);
    HandleClose(HandleOf(cube));
}

}  // namespace
