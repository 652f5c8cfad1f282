/*
 * Checks what creating a material decides: which layers stay, which objects equal requests share,
 * and how flags and sort order are corrected. It then checks when a material counts as drawable
 * and what back ends read from it. Handles are separate even when the material behind them is
 * shared, so each one is closed by itself. Fake textures supply known ids, a readiness switch and
 * a live count, which lets the tests see caching and released references from outside.
 */
#include "Engine/Gr/GrMat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Gr/GrMatInternal.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGrTexture.h"

// Materials: creation, interning, sort rules, drawability and the back ends' view.

namespace {

// Texture handles a test holds; closed at the end.
class CTextures {
public:
    // Ids run from 10 upwards, so the second texture has id 11. The back-end test relies on these
    // numbers.
    explicit CTextures(uint32_t count, uint32_t flags = 0) {
        for (uint32_t i = 0; i < count; ++i) m_handles.push_back(FakeGrTextureCreate(DDI_TEXTURE_2D, 10 + i, flags));
    }
    ~CTextures() {
        for (HGrTexture h : m_handles) HandleClose(HandleOf(h));
    }
    const HGrTexture* Data() const { return m_handles.data(); }
    HGrTexture operator[](size_t i) const { return m_handles[i]; }

private:
    std::vector<HGrTexture> m_handles;
};

// The layer count comes from ops, so tex must hold at least that many textures. flags apply to the
// whole material, texFlags to single layers.
HGrMaterial Layered(const CTextures& tex, std::vector<uint32_t> ops, uint32_t flags = 0, uint32_t sortOrder = 0,
                    const uint32_t* texFlags = nullptr) {
    return GrMaterialCreate((uint32_t)ops.size(), tex.Data(), ops.data(), texFlags, nullptr, nullptr, flags, sortOrder);
}

GrMaterial* Mat(HGrMaterial h) { return IGrMaterialFromHandle(h); }

TEST(GrMaterial, LayersBelowTheLastLoadAreDropped) {
    // Three textures, one for each layer of the trimmed material.
    CTextures tex(3);
    // Layer 0 is never examined; from the top, the first load layer is where the material starts.
    HGrMaterial trimmed = Layered(tex, {4, 0, 1});
    // From the top, layer 2 has op 1 and layer 1 has op 0, a load, so layers 1 and 2 stay and
    // layer 0 goes. In the second material the only load is at the bottom, so nothing is dropped.
    std::vector<CIGrTexture*> want = {IGrTextureFromHandle(tex[1]), IGrTextureFromHandle(tex[2])};
    EXPECT_EQ(Mat(trimmed)->m_collage->m_textures, want);
    HGrMaterial kept = Layered(tex, {0, 4});
    EXPECT_EQ(Mat(kept)->m_collage->m_textures.size(), 2u);
    HandleClose(HandleOf(trimmed));
    HandleClose(HandleOf(kept));
}

TEST(GrMaterial, EqualCreationsShareOneMaterial) {
    CTextures tex(2);
    HGrMaterial a = Layered(tex, {0, 13});
    HGrMaterial b = Layered(tex, {0, 13});
    // Same textures and ops with one flag more: enough for a new material and shader, but not for
    // a new texture set.
    HGrMaterial other = Layered(tex, {0, 13}, 0x1);
    EXPECT_NE(a, b);
    EXPECT_EQ(Mat(a), Mat(b));
    EXPECT_NE(Mat(a), Mat(other));
    EXPECT_EQ(Mat(a)->m_collage, Mat(other)->m_collage);  // one texture set
    // Each row holds shader id, traits, collage id, flags and sort order, so column 0 is the
    // shader and column 2 the texture set.
    uint32_t ids[2][5];
    GrMaterialGetDrawInfo(Mat(a), &ids[0][0], &ids[0][1], &ids[0][2], &ids[0][3], &ids[0][4]);
    GrMaterialGetDrawInfo(Mat(other), &ids[1][0], &ids[1][1], &ids[1][2], &ids[1][3], &ids[1][4]);
    EXPECT_NE(ids[0][0], ids[1][0]);  // shaders differ by their traits
    EXPECT_EQ(ids[0][2], ids[1][2]);
    for (HGrMaterial h : {a, b, other}) HandleClose(HandleOf(h));
}

TEST(GrMaterial, LastHandleReleasesEverything) {
    uint32_t before = FakeGrTextureLiveCount();
    {
        // The inner scope also ends the test's own texture handles. The count can then return to
        // its old value only if the shared material has let go of its references too.
        CTextures tex(2);
        HGrMaterial m = Layered(tex, {0, 3});
        HGrMaterial n = Layered(tex, {0, 3});
        HandleClose(HandleOf(m));
        EXPECT_EQ(FakeGrTextureLiveCount(), before + 2);
        HandleClose(HandleOf(n));
    }
    EXPECT_EQ(FakeGrTextureLiveCount(), before);
}

// A sortOrder of 0 asks for the default, which depends on the flags and on whether the material is
// translucent.
struct SortCase {
    const char* name;
    std::vector<uint32_t> ops;
    uint32_t flags;
    uint32_t sortOrder;
    uint32_t want;
    const char* log;  // null: nothing logged
};
// A sort order that does not suit the material is replaced by the default and logged, not refused:
// 2 on a translucent material becomes 11, and 5 on an opaque one becomes 2.
const SortCase SORT_CASES[] = {
    {"opaque default", {0}, 0, 0, 2, nullptr},
    {"flag 0x100000 default", {0}, 0x100000, 0, 12, nullptr},
    {"flag 0x200000 default", {0}, 0x200000, 0, 13, nullptr},
    {"flag 0x400000 default", {0}, 0x400000, 0, 14, nullptr},
    {"translucent default", {7}, 0, 0, 11, nullptr},
    {"translucent 2", {7}, 0, 2, 11, "2 Sort order 2 not valid for translucent material"},
    {"translucent 5 stays", {7}, 0, 5, 5, nullptr},
    {"opaque 5", {0}, 0, 5, 2, "2 Sort order 5 not valid for opaque material"},
    {"opaque 13 stays", {0}, 0, 13, 13, nullptr},
    {"opaque 1 stays", {0}, 0, 1, 1, nullptr},
};

TEST(GrMaterial, SortOrderIsChosenAndCorrected) {
    CTextures tex(1);
    for (const SortCase& c : SORT_CASES) {
        SCOPED_TRACE(c.name);
        // Opened before the material is made, so a message from creation is caught. The whole list
        // is compared below, which means an unexpected extra line fails too.
        CLogCapture log;
        HGrMaterial m = Layered(tex, c.ops, c.flags, c.sortOrder);
        uint32_t shaderId, traits, collageId, flags, sortOrder;
        GrMaterialGetDrawInfo(Mat(m), &shaderId, &traits, &collageId, &flags, &sortOrder);
        EXPECT_EQ(sortOrder, c.want);
        EXPECT_EQ(log.Lines(), c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{});
        HandleClose(HandleOf(m));
    }
}

TEST(GrMaterial, SecondSourceFlagsNeedMixedBlends) {
    CTextures tex(1);
    // A lone blending layer (op 7) is translucent with mixed blends; a load is neither.
    HGrMaterial mixed = Layered(tex, {7}, 0x40000);
    HGrMaterial plain = Layered(tex, {0}, 0x40000 | 0x1);
    EXPECT_TRUE(Mat(mixed)->m_shader->m_traits & GR_SHADER_MIXED_BLEND);
    EXPECT_EQ(Mat(mixed)->m_flags, 0x40000u);
    // Only the 0x40000 bit is taken away, without an error; the unrelated 0x1 stays.
    EXPECT_EQ(Mat(plain)->m_flags, 0x1u);
    HandleClose(HandleOf(mixed));
    HandleClose(HandleOf(plain));
}

TEST(GrMaterial, WaitingMaterialIsDrawableOnceEveryTextureLoaded) {
    CTextures tex(2);
    // Set before either material exists, so both start with one texture still loading.
    FakeGrTextureSetReady(tex[1], false);
    HGrMaterial waiting = Layered(tex, {0, 3}, GR_MATERIAL_WAIT_FOR_TEXTURES);
    // Made from the same layers but without the wait flag, so it is a separate material and counts
    // as ready while a texture is loading.
    HGrMaterial eager = Layered(tex, {0, 3});
    EXPECT_TRUE(GrMaterialIsReady(eager));
    EXPECT_FALSE(GrMaterialIsReady(waiting));
    FakeGrTextureSetReady(tex[1], true);
    EXPECT_TRUE(GrMaterialIsReady(waiting));
    // The answer is kept: textures are not asked again, even if one went back to loading.
    uint32_t asks = FakeGrTextureReadyAsks(tex[1]);
    FakeGrTextureSetReady(tex[1], false);
    EXPECT_TRUE(GrMaterialIsReady(waiting));
    EXPECT_EQ(FakeGrTextureReadyAsks(tex[1]), asks);
    HandleClose(HandleOf(waiting));
    HandleClose(HandleOf(eager));
}

TEST(GrMaterial, ColorMaterialBlendsBelowFullAlpha) {
    uint32_t before = FakeGrTextureLiveCount();
    const struct {
        uint32_t color;
        // The op follows from the top byte: 0xFF gives a load, and 0xFE, one step lower, already
        // gives blend 7.
        uint32_t op;
    } CASES[] = {{0xFF336699, 0}, {0xFE336699, 7}};
    for (const auto& c : CASES) {
        HGrMaterial m = GrMaterialCreateColor(&c.color, 0x20003E0, 0x10);
        EXPECT_EQ(FakeGrTextureLastColor(), c.color);
        EXPECT_EQ(FakeGrTextureLastColorFlags(), 0x10u);
        EXPECT_EQ(FakeGrTextureLiveCount(), before + 1);  // the material holds the texture, the handle is gone
        GrStageDef stages[4];
        uint32_t counts[1] = {4}, traits, rtMask, last;
        DdiShaderGetPass(Mat(m)->m_shader->m_id, 0, counts, stages, &traits, &rtMask, &last);
        // counts[0] went in as the room for 4 and came back as the number of records, so this is
        // the closing one.
        EXPECT_EQ(stages[counts[0] - 1].colorOp, c.op);  // the pass blends with the layer's op
        HandleClose(HandleOf(m));
    }
    uint32_t white = 0xFFFFFFFF;
    HGrMaterial simple = GrMaterialCreateColorSimple(&white);
    EXPECT_EQ(FakeGrTextureLastColorFlags(), 0u);
    EXPECT_EQ(Mat(simple)->m_flags, 0u);
    HandleClose(HandleOf(simple));
    EXPECT_EQ(FakeGrTextureLiveCount(), before);
}

TEST(GrMaterial, BackEndsReadTextureIdsRefreshedByTheCopyCount) {
    CTextures tex(2);
    HGrMaterial m = Layered(tex, {0, 3});
    uint32_t shaderId, traits, collageId, flags, sortOrder;
    GrMaterialGetDrawInfo(Mat(m), &shaderId, &traits, &collageId, &flags, &sortOrder);
    uint32_t count = 0;
    const uint32_t* ids = nullptr;
    DdiMaterialGetTextures(collageId, &count, &ids);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(ids[0], 10u);
    EXPECT_EQ(ids[1], 11u);
    FakeGrTextureSetId(tex[1], 77);
    DdiMaterialGetTextures(collageId, &count, &ids);
    EXPECT_EQ(ids[1], 11u);  // cached until a copy on write moves the count
    // The count is not tied to one texture: moving it makes the next read fetch the ids again.
    FakeGrTextureBumpCopyCount();
    DdiMaterialGetTextures(collageId, &count, &ids);
    EXPECT_EQ(ids[1], 77u);
    HandleClose(HandleOf(m));
}

// Kind and bytes alone decide whether a program is shared. The constant names take no part, so the
// list given with a later equal request is dropped.
TEST(GrMaterial, ProgramsAreSharedByKindAndBytes) {
    const uint8_t bytes[] = {1, 2, 3, 4};
    const char* first[] = {"grFogColor", "skyHazeScale"};
    const char* second[] = {"other"};
    HGrMaterialProgram a = GrMaterialProgramCreate(0, 4, bytes, 2, first);
    HGrMaterialProgram b = GrMaterialProgramCreate(0, 4, bytes, 1, second);
    HGrMaterialProgram vertex = GrMaterialProgramCreate(1, 4, bytes, 0, nullptr);
    GrMaterialProgram* pa = static_cast<GrMaterialProgram*>(HandleGet(HandleOf(a), GR_MATERIAL_PROGRAM_KEY));
    EXPECT_EQ(pa, HandleGet(HandleOf(b), GR_MATERIAL_PROGRAM_KEY));
    EXPECT_NE((CRefObj*)pa, HandleGet(HandleOf(vertex), GR_MATERIAL_PROGRAM_KEY));
    uint32_t size = 0, constantCount = 0;
    const void* data = nullptr;
    const char* const* names = nullptr;
    DdiProgramGetPixelData(pa->m_id, &size, &data, &constantCount, &names);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(memcmp(data, bytes, 4), 0);
    ASSERT_EQ(constantCount, 2u);  // the first program's list
    EXPECT_STREQ(names[1], "skyHazeScale");
    // a and b lead to one program but are two handles, so both need closing.
    for (HGrMaterialProgram h : {a, b, vertex}) HandleClose(HandleOf(h));
}

// The expected texts are regular expressions matched against the failed condition, hence the
// escaped brackets.
TEST(GrMaterial, ArgumentErrorsAreFatal) {
    CTextures tex(1);
    uint32_t op = 0;
    HGrTexture none = nullptr;
    EXPECT_DEATH(GrMaterialCreate(1, &none, &op, nullptr, nullptr, nullptr, 0, 0), "tex");
    EXPECT_DEATH(GrMaterialCreate(1, tex.Data(), &op, nullptr, nullptr, nullptr, 0, 17), "sortOrder < GR_SORTS");
    // Layer 0 is fine; op 16 in layer 1 is the first one past the range allowed for layers.
    uint32_t effect[] = {0, 16};
    CTextures two(2);
    EXPECT_DEATH(GrMaterialCreate(2, two.Data(), effect, nullptr, nullptr, nullptr, 0, 0),
                 "texOp\\[layer\\] < GR_TEXOP_FIRST_EFFECT");
    uint32_t flags = 0x8;  // a constant colour argument without an operation
    EXPECT_DEATH(GrMaterialCreate(1, tex.Data(), &op, &flags, nullptr, nullptr, 0, 0), "GR_TEXFLAG_OP_ARG_MASK");
    // The same flag 0x100000 is accepted by GrMaterialCreate, where it picks sort order 12, but
    // not when loading from a file.
    EXPECT_DEATH(GrMaterialCreateFromFile(u"a.amat", 0, nullptr, 0, nullptr, 0x100000),
                 "!\\(materialFlags & invalidFlags\\)");
}

}  // namespace
