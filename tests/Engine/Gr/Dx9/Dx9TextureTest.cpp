/*
 * Runs the texture code against a recorded device, with a front end made of plain functions that
 * answer from a map of texture descriptions. A test describes a texture by id, then looks it up or
 * binds it, which builds the object and its device texture; the checks read the object, the
 * recorded calls and the device's own view of its resources. The description map, the copy
 * counters and the query table are globals, so they are set afresh before each fixture test and
 * each format case. A description must be in the map before its id is used.
 */
#include "Engine/Gr/Dx9/Dx9Texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Dx9/Dx9ResourceTestRig.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Img/ImgFormat.h"

// Direct3D 9 textures on the recording machine over a scripted front end: the format the
// adapter and its compatibility flags leave, the placeholder, level dropping by bias and
// budget, and texture operations. The bookkeeping both back ends share is tested with it
// (DdiTextureTest).

using namespace IDx9;
using namespace Dx9ResourceTestRig;

namespace {

// --- The scripted front end ----------------------------------------------------------------

struct FrontTexture {
    uint32_t type = DDI_TEXTURE_2D;
    Coord2u dims = {64, 64};
    uint32_t levels = 1;
    uint32_t flags = 0;
    // Pairs of engine format and bits per pixel, in the order the back end is offered them.
    std::vector<std::pair<uint32_t, uint32_t>> candidates = {{GR_FORMAT_ARGB8888, 32}};
};
std::map<uint32_t, FrontTexture> s_front;
// How often whole levels and rectangles were asked for. The copy functions write no pixels, so
// these counts are the evidence that content was requested.
uint32_t s_blts, s_rectBlts;
// The rectangle of the latest partial copy, as it arrives after clipping.
ImgRect s_lastRect;

void GetInfo(uint32_t id, Coord2u* dims, uint32_t* levels, uint32_t* flags) {
    // An id nobody described throws here instead of yielding a default texture.
    const FrontTexture& t = s_front.at(id);
    *dims = t.dims;
    *levels = t.levels;
    *flags = t.flags;
}
uint32_t GetFormat(uint32_t id, uint32_t index, uint32_t* format, uint32_t* bits) {
    const FrontTexture& t = s_front.at(id);
    // Past the last candidate the answer is 0 with GR_FORMATS, which ends the search. The same
    // value marks an object for which no format fitted.
    if (index >= t.candidates.size()) {
        *format = GR_FORMATS;
        *bits = 0;
        return 0;
    }
    *format = t.candidates[index].first;
    *bits = t.candidates[index].second;
    return 1;
}
uint32_t GetType(uint32_t id) { return s_front.at(id).type; }
void SetPending(uint32_t, uint32_t, uint32_t) {}
uint32_t Blt(uint32_t, void*, uint32_t, uint32_t, uint32_t) { return ++s_blts, 1; }
void CubeBlt(uint32_t, uint32_t, void*, uint32_t, uint32_t, uint32_t) { ++s_blts; }
void BltRect(uint32_t, uint8_t* const*, uint32_t, Coord2u, Coord2u, const uint32_t*, ImgRect rect, uint32_t) {
    ++s_rectBlts;
    s_lastRect = rect;
}
void DiscardBits(uint32_t) {}

class Dx9TextureTest : public ::testing::Test {
protected:
    // The query table is filled before the context is brought up, and the format probe runs before
    // a test can build a texture. The calls made on the way are dropped, so tests start with an
    // empty record.
    void SetUp() override {
        s_front.clear();
        s_blts = s_rectBlts = 0;
        g_query = {};
        g_query.DdiTextureGetInfo = GetInfo;
        g_query.DdiTextureGetFormat = GetFormat;
        g_query.DdiTextureGetType = GetType;
        g_query.DdiIdSetPending = SetPending;
        g_query.DdiTextureBlt = Blt;
        g_query.DdiTextureCubeBlt = CubeBlt;
        g_query.DdiTexture2dBltRect = BltRect;
        g_query.DdiTextureDiscardBits = DiscardBits;
        m_context = new DxContext{};
        RigOpen(&m_rig, m_context);
        IDxTextureInit(m_context);
        IDxTextureRecreateMissing(m_context);  // the format probe of a new device
        D9TestTakeCalls();
    }
    void TearDown() override {
        IDxTextureReleaseAll(m_context, 1);
        delete m_context;
        RigClose(&m_rig);
    }
    // A lookup builds the object on first use and returns the existing one afterwards. Tests that
    // must not build one use DdiTextureFind instead.
    DxTexture* Get(uint32_t id) { return static_cast<DxTexture*>(DdiTextureLookup(&m_context->textures, id)); }
    // The device texture of an object as the machine describes it.
    D9TestResourceInfo DeviceTexture(const DxTexture* t) {
        D9TestResourceInfo info{};
        const char* kind = t->m_type == DDI_TEXTURE_CUBE ? "CubeTexture" : "Texture";
        // Resources are numbered from 1 in order of creation, so counting down meets the newest
        // first. System-memory copies are passed over, and a width of 4 is accepted because a
        // placeholder is 4 wide whatever size its object reports.
        for (int32_t n = D9TestCount(kind); n >= 1; --n) {
            D9TestResourceInfo candidate;
            // The newest living one of the object's size; tests keep sizes apart.
            if (D9TestResource(kind, n, &candidate) && candidate.alive && candidate.pool != D9_POOL_SYSTEMMEM &&
                (candidate.width == t->m_width || candidate.width == 4))
                return candidate;
        }
        ADD_FAILURE() << "no device texture";
        return info;
    }
    // What the device does at a present: the budget, then the next frame.
    void Present(uint32_t renderBytes = 0) {
        // The budget works from the bytes bound during the frame, so it has to run before the
        // counter is cleared for the next one.
        IDxTextureBudgetUpdate(m_context, renderBytes);
        // Frame number 0 is skipped when the counter wraps.
        if (++m_context->frameNumber == 0) m_context->frameNumber = 1;
        m_context->texFrameBytes = 0;
    }
    // Binds one texture at sampler set size 1; the distance is what the budget later ranks
    // textures by.
    void Bind(uint32_t id, float distance) { IDxTextureSetSamplers(m_context, 1, &id, distance); }

    Rig m_rig;
    DxContext* m_context = nullptr;
};

}  // namespace

// --- Formats ---------------------------------------------------------------------------------

struct ChooseCase {
    const char* name;
    uint32_t compatFlags;
    uint32_t textureFlags;
    // Matters to the 16-bit rule: the same RGB565 target is refused beside a 32-bit back buffer
    // and kept beside a 16-bit one.
    uint32_t backBufferFormat;
    std::vector<uint32_t> refused;  // Direct3D formats the adapter does not take as textures
    std::vector<std::pair<uint32_t, uint32_t>> candidates;
    // The engine's format and the device's are checked apart because they can differ: a DXTL
    // texture keeps its engine format but is stored as DXT5.
    uint32_t wantFormat;
    uint32_t wantD3d;
};
// Each row lists its candidates in order, and the expected one is the first that survives. With
// COMPAT_FORMATS_8000, for example, ARGB8888, XRGB8888 and RGB888 are all passed over before
// ARGB4444 is taken.
const ChooseCase CHOOSE_CASES[] = {
    {"the first candidate",
     0,
     0,
     D9_FMT_X8R8G8B8,
     {},
     {{GR_FORMAT_DXT1, 4}, {GR_FORMAT_ARGB8888, 32}},
     GR_FORMAT_DXT1,
     D9_FMT_DXT1},
    {"a format the adapter refuses",
     0,
     0,
     D9_FMT_X8R8G8B8,
     {D9_FMT_DXT5},
     {{GR_FORMAT_DXT5, 8}, {GR_FORMAT_A8, 8}},
     GR_FORMAT_A8,
     D9_FMT_A8},
    {"DXT1 skipped where the adapter and texture agree",
     COMPAT_FORMATS_200000,
     DDI_TEXTURE_NO_DXT1,
     D9_FMT_X8R8G8B8,
     {},
     {{GR_FORMAT_DXT1, 4}, {GR_FORMAT_ARGB8888, 32}},
     GR_FORMAT_ARGB8888,
     D9_FMT_A8R8G8B8},
    {"DXT1 kept for a texture that does not ask",
     COMPAT_FORMATS_200000,
     0,
     D9_FMT_X8R8G8B8,
     {},
     {{GR_FORMAT_DXT1, 4}, {GR_FORMAT_ARGB8888, 32}},
     GR_FORMAT_DXT1,
     D9_FMT_DXT1},
    {"no 32-bit RGB formats",
     COMPAT_FORMATS_8000,
     0,
     D9_FMT_X8R8G8B8,
     {},
     {{GR_FORMAT_ARGB8888, 32}, {GR_FORMAT_XRGB8888, 32}, {GR_FORMAT_RGB888, 24}, {GR_FORMAT_ARGB4444, 16}},
     GR_FORMAT_ARGB4444,
     D9_FMT_A4R4G4B4},
    {"DXTL is stored as DXT5", 0, 0, D9_FMT_X8R8G8B8, {}, {{GR_FORMAT_DXTL, 8}}, GR_FORMAT_DXTL, D9_FMT_DXT5},
    {"a 16-bit target beside a 32-bit back buffer",
     COMPAT_NO_16BIT_FORMATS,
     DDI_TEXTURE_RENDER_TARGET,
     D9_FMT_X8R8G8B8,
     {},
     {{GR_FORMAT_RGB565, 16}, {GR_FORMAT_XRGB8888, 32}},
     GR_FORMAT_XRGB8888,
     D9_FMT_X8R8G8B8},
    {"a 16-bit target beside a 16-bit back buffer",
     COMPAT_NO_16BIT_FORMATS,
     DDI_TEXTURE_RENDER_TARGET,
     D9_FMT_R5G6B5,
     {},
     {{GR_FORMAT_RGB565, 16}, {GR_FORMAT_XRGB8888, 32}},
     GR_FORMAT_RGB565,
     D9_FMT_R5G6B5},
};

TEST(Dx9TextureFormats, CandidatesFallThroughWhatTheAdapterAndItsFlagsRefuse) {
    for (const ChooseCase& c : CHOOSE_CASES) {
        SCOPED_TRACE(c.name);
        s_front.clear();
        // This test has no fixture, so it fills the global table itself. The cube and rectangle
        // entries stay empty because every case is a plain 2D texture built whole.
        g_query = {};
        g_query.DdiTextureGetInfo = GetInfo;
        g_query.DdiTextureGetFormat = GetFormat;
        g_query.DdiTextureGetType = GetType;
        g_query.DdiIdSetPending = SetPending;
        g_query.DdiTextureBlt = Blt;
        g_query.DdiTextureDiscardBits = DiscardBits;
        // Each case on an adapter of its own.
        D9TestAdapter adapter = D9TestDefaultAdapter(0x1002, 0x4150);
        // The refusals belong to the adapter description, so they must be set before the rig opens
        // a device on it.
        adapter.refusedTextureFormats = c.refused;
        DxContext context{};
        Rig rig;
        RigOpen(&rig, &context, &adapter);
        // Compatibility flags and back buffer format are in place before the format probe and the
        // first lookup.
        context.adapter.compatFlags = c.compatFlags;
        context.backBufferDesc.format = c.backBufferFormat;
        IDxTextureInit(&context);
        IDxTextureRecreateMissing(&context);

        FrontTexture front;
        front.flags = c.textureFlags;
        front.candidates = c.candidates;
        s_front[1] = front;
        DxTexture* t = static_cast<DxTexture*>(DdiTextureLookup(&context.textures, 1));
        EXPECT_EQ(t->m_format, c.wantFormat);
        ASSERT_TRUE(t->m_texture);
        D9TestResourceInfo info;
        // The highest number is the texture just built, as the lookup above was the last to create
        // one.
        ASSERT_TRUE(D9TestResource("Texture", D9TestCount("Texture"), &info));
        EXPECT_EQ(info.format, c.wantD3d);
        bool target = c.textureFlags & DDI_TEXTURE_RENDER_TARGET;
        // Direct3D 9 does not allow render targets in the managed pool, so they go to the default
        // pool; the others are managed.
        EXPECT_EQ(info.pool, target ? (uint32_t)D9_POOL_DEFAULT : (uint32_t)D9_POOL_MANAGED);
        EXPECT_EQ(info.usage, target ? (uint32_t)D9_USAGE_RENDERTARGET : 0u);
        IDxTextureReleaseAll(&context, 1);
        RigClose(&rig);
    }
}

// None of the four candidates can be used, so the object falls back to a placeholder. The
// render-target flag is dropped with the format, which is why the device texture is managed even
// though a target was asked for.
TEST_F(Dx9TextureTest, ATextureNoFormatFitsBecomesABlankManaged4x4) {
    FrontTexture front;
    front.dims = {128, 64};
    front.levels = 8;
    front.flags = DDI_TEXTURE_RENDER_TARGET;
    // Engine formats the device has no format for, and one it refuses as a target.
    front.candidates = {{GR_FORMAT_AL8, 8}, {GR_FORMAT_P8, 8}, {GR_FORMAT_ABGR8888, 32}, {GR_FORMAT_UV88, 16}};
    s_front[3] = front;
    m_context->textures.texLodBias = 2;
    DxTexture* t = Get(3);
    EXPECT_EQ(t->m_format, GR_FORMATS);
    // The placeholder's own 32 bytes (4 x 4 at 16 bits) are not counted.
    EXPECT_EQ(t->m_size, 0u);
    EXPECT_EQ(t->m_lod, 0u);  // one level: nothing to drop
    EXPECT_FALSE(t->m_flags & DDI_TEXTURE_RENDER_TARGET);
    D9TestResourceInfo info = DeviceTexture(t);
    EXPECT_EQ(info.format, (uint32_t)D9_FMT_A4R4G4B4);
    EXPECT_EQ(info.width, 4u);
    EXPECT_EQ(info.height, 4u);
    EXPECT_EQ(info.levels, 1u);
    EXPECT_EQ(info.pool, (uint32_t)D9_POOL_MANAGED);
    EXPECT_EQ(info.locks, 0u);  // nothing is written into it
    EXPECT_EQ(s_blts, 0u);
    // It binds like any texture.
    D9TestTakeCalls();
    Bind(3, 1.0f);
    EXPECT_EQ(TakeCalls("Device.SetTexture").size(), 1u);
}

// The description asks for six levels, but the rig's device has no mipped cube support, so the
// chain is cut to one.
TEST_F(Dx9TextureTest, CubesWithoutMippedCubeSupportHaveOneLevel) {
    FrontTexture front;
    front.type = DDI_TEXTURE_CUBE;
    front.dims = {32, 32};
    front.levels = 6;
    s_front[4] = front;
    DxTexture* t = Get(4);
    EXPECT_EQ(t->m_levelCount, 1u);
    EXPECT_EQ(DeviceTexture(t).levels, 1u);
    EXPECT_EQ(s_blts, 6u);  // one level of each face
}

// --- Levels of detail ------------------------------------------------------------------------

struct LodCase {
    // The first three describe the texture, then come its flags, the bias to apply and the level
    // it should end up starting from.
    uint32_t width, height, levels, flags, bias, wantLod;
};
// For the 256 x 8 texture a bias of 2 drops two levels, one with LOD_ONE_LESS and none with
// NO_LOD. The 16 x 16 texture with two levels stops at level 1 although the bias is 3.
constexpr LodCase LOD_CASES[] = {
    {4, 4, 3, 0, 2, 0},                            // small textures keep every level
    {256, 8, 9, 0, 2, 2},                          //
    {256, 8, 9, DDI_TEXTURE_LOD_ONE_LESS, 2, 1},   //
    {256, 8, 9, DDI_TEXTURE_NO_LOD, 2, 0},         //
    {16, 16, 2, 0, 3, 1},                          // no further than the last level
    {16, 16, 5, DDI_TEXTURE_RENDER_TARGET, 2, 0},  // the default pool keeps its levels
};

// Each case runs twice: first the texture is made under bias 0 and the bias is set afterwards,
// then it is made with the bias already in force. Both ways must agree on the object, the device
// texture and the recorded size.
TEST_F(Dx9TextureTest, TheBiasDropsTopLevelsAtCreationAndWhenItChanges) {
    for (int whenMade = 0; whenMade < 2; ++whenMade) {
        for (const LodCase& c : LOD_CASES) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " flags " << c.flags
                                            << (whenMade ? " made under the bias" : " bias set later"));
            FrontTexture front;
            front.dims = {c.width, c.height};
            front.levels = c.levels;
            front.flags = c.flags;
            s_front[10] = front;
            IDxTextureSetLodBias(m_context, whenMade ? c.bias : 0);
            DxTexture* t = Get(10);
            IDxTextureSetLodBias(m_context, c.bias);
            EXPECT_EQ(t->m_lod, c.wantLod);
            EXPECT_EQ(DeviceTexture(t).lod, c.wantLod);
            EXPECT_EQ(t->m_size, IDxTextureSizeAtLod(t, c.wantLod));
            // Levels dropped by the bias are not reductions; the count covers only textures held
            // below what the bias alone would give.
            EXPECT_EQ(m_context->textures.texReducedCount, 0u);
            // Without the release the next lookup of id 10 would return this object and ignore the
            // new description.
            IDxTextureRelease(m_context, 10);
        }
    }
}

TEST_F(Dx9TextureTest, ABiasThatArrivesWhileLostIsOnlyStored) {
    FrontTexture front;
    front.dims = {256, 256};
    front.levels = 9;
    s_front[5] = front;
    IDxTextureSetLodBias(m_context, 3);
    DxTexture* t = Get(5);
    ASSERT_EQ(t->m_lod, 3u);
    // While the device is lost the new bias is kept but not applied to existing textures. This one
    // stays at level 3 with a bias of 1, so it now counts as reduced.
    m_context->devLost = true;
    IDxTextureSetLodBias(m_context, 1);
    EXPECT_EQ(t->m_lod, 3u);
    EXPECT_EQ(m_context->textures.texLodBias, 1u);
    // The texture stays counted above the new bias, so its release keeps the count true.
    EXPECT_EQ(m_context->textures.texReducedCount, 1u);
    IDxTextureRelease(m_context, 5);
    EXPECT_EQ(m_context->textures.texReducedCount, 0u);
}

// --- The video-memory budget -----------------------------------------------------------------

// Six 256 x 256 ARGB textures with full chains (349525 bytes each at level 0, 87381 one level
// down), bound at distances 1 to 6; the farthest is exempt from the budget.
class Dx9TextureBudgetTest : public Dx9TextureTest {
protected:
    // 349525 is the 262144 bytes of the top level times four thirds, rounded down, and 87381 is
    // the same for 65536. Dropping the top level of one texture therefore saves 262144 bytes.
    void SetUp() override {
        Dx9TextureTest::SetUp();
        for (uint32_t id = 1; id <= 6; ++id) {
            FrontTexture front;
            front.dims = {256, 256};
            front.levels = 9;
            if (id == 6) front.flags = DDI_TEXTURE_NO_BUDGET;
            s_front[id] = front;
            Get(id);
        }
        ++m_context->frameNumber;  // textures made in a frame do not count in it
    }
    void BindAll() {
        // The id doubles as the distance, so texture 1 is the nearest and texture 6, the exempt
        // one, the farthest.
        for (uint32_t id = 1; id <= 6; ++id) Bind(id, (float)id);
    }
    std::vector<uint32_t> Lods() {
        std::vector<uint32_t> out;
        for (uint32_t id = 1; id <= 6; ++id) out.push_back(Get(id)->m_lod);
        return out;
    }
};

TEST_F(Dx9TextureBudgetTest, OverBudgetAtMostFourTexturesLoseALevelFarthestFirst) {
    m_context->texBudget = 1000000;
    BindAll();
    // The exempt texture is still part of the frame's total; it is only spared from losing levels.
    EXPECT_EQ(m_context->texFrameBytes, 6u * 349525);
    Present();
    // Textures 5, 4, 3 and 2 lose a level, which brings 2097150 bytes down to 1048574. That is
    // still over the budget, but four is the limit for one present.
    EXPECT_EQ(Lods(), (std::vector<uint32_t>{0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(m_context->textures.texReducedCount, 4u);
    // Still over: the least reduced go first, and only while the frame is over budget.
    BindAll();
    Present();
    // Texture 1 is the only candidate still at level 0, so it goes first. Its 262144 bytes bring
    // the frame to 786430, under the budget, and no other texture is touched.
    EXPECT_EQ(Lods(), (std::vector<uint32_t>{1, 1, 1, 1, 1, 0}));
    // Render surfaces that nearly fill the budget leave the textures alone.
    BindAll();
    // 875000 bytes of surfaces and 786430 of textures exceed the budget together, yet no level is
    // dropped.
    Present(7 * 1000000 / 8);
    EXPECT_EQ(Lods(), (std::vector<uint32_t>{1, 1, 1, 1, 1, 0}));
}

TEST_F(Dx9TextureBudgetTest, LevelsComeBackOneAPresentAfter600CalmFrames) {
    m_context->texBudget = 1000000;
    BindAll();
    Present();
    ASSERT_EQ(Lods(), (std::vector<uint32_t>{0, 1, 1, 1, 1, 0}));
    // The frame of the last reduction, from which the calm period is counted.
    const uint32_t reduced = m_context->textures.texReduceFrame;
    // Room for everything at level 0 with more than 1 MB to spare.
    m_context->texBudget = 6 * 349525 + 0x100000 + 1;
    // Exactly 600 frames after the reduction is still too early; the present that follows, at 601,
    // is the first that may restore a level.
    m_context->frameNumber = reduced + 600;
    BindAll();
    Present();
    EXPECT_EQ(Lods(), (std::vector<uint32_t>{0, 1, 1, 1, 1, 0}));
    BindAll();  // frame reduced + 601
    Present();
    EXPECT_EQ(Lods(), (std::vector<uint32_t>{0, 0, 1, 1, 1, 0}));  // the nearest first
    // Restoring a level does not start the wait again, so the next nearest texture follows at the
    // very next present.
    BindAll();
    Present();
    EXPECT_EQ(Lods(), (std::vector<uint32_t>{0, 0, 0, 1, 1, 0}));
    // A level that would end inside the last megabyte stays dropped.
    m_context->texBudget = 3 * 349525 + 3 * 87381 + 0x100000 + 1000;
    BindAll();
    Present();
    EXPECT_EQ(Lods(), (std::vector<uint32_t>{0, 0, 0, 1, 1, 0}));
}

// --- Texture operations ----------------------------------------------------------------------

TEST_F(Dx9TextureTest, ARectangleIsClippedWrittenIntoEveryLevelAndMarkedDirty) {
    FrontTexture front;
    front.dims = {64, 32};
    front.levels = 3;
    s_front[8] = front;
    Get(8);
    D9TestTakeCalls();
    // The rectangle runs from 10, 4 to 100, 20 on a texture 64 wide, so its right edge has to be
    // cut to 64.
    DdiCmdTextureOp op{{sizeof(DdiCmdTextureOp), DDI_CMD_TEXTURE_OP}, 8, 10, 4, 100, 20};
    EXPECT_EQ(IDxTextureOp(m_context, op), (uint32_t)DDI_RESULT_OK);
    // One request to the front end serves all three levels, as it takes an array of level
    // pointers.
    EXPECT_EQ(s_rectBlts, 1u);
    EXPECT_EQ(s_lastRect.x1, 64u);
    // Each level is locked without marking anything dirty, and the changed area is then reported
    // to the device once for the whole texture.
    EXPECT_EQ(TakeCalls("Texture", "NO_DIRTY_UPDATE").size(), 3u);
    EXPECT_EQ(DeviceTexture(Get(8)).dirtyRects, 1u);
    op.right = op.left;  // empty
    IDxTextureOp(m_context, op);
    EXPECT_EQ(s_rectBlts, 1u);
    // The placeholder has no pixels of the reported size to write into.
    front.candidates = {{GR_FORMAT_P8, 8}};
    s_front[9] = front;
    Get(9);
    // The rectangle is made valid again, 10 to 30, so that only the placeholder can be the reason
    // for skipping the copy.
    op.textureId = 9;
    op.right = 30;
    IDxTextureOp(m_context, op);
    EXPECT_EQ(s_rectBlts, 1u);
}

TEST_F(Dx9TextureTest, ATextureOpWhileTheDeviceIsLostDestroysTheObject) {
    FrontTexture front;
    front.dims = {64, 64};
    s_front[8] = front;
    DxTexture* before = Get(8);
    D9TestResourceInfo info = DeviceTexture(before);
    // The number is noted while the texture lives, so that its fate can be asked for after the
    // object is gone.
    int32_t number = D9TestCount("Texture");
    ASSERT_TRUE(info.alive);
    m_context->devLost = true;
    DdiCmdTextureOp op{{sizeof(DdiCmdTextureOp), DDI_CMD_TEXTURE_OP}, 8, 0, 0, 8, 8};
    IDxTextureOp(m_context, op);
    // Find only searches; a lookup would build the texture again and hide that it was destroyed.
    EXPECT_FALSE(DdiTextureFind(&m_context->textures, 8));
    ASSERT_TRUE(D9TestResource("Texture", number, &info));
    EXPECT_FALSE(info.alive);
    EXPECT_EQ(s_rectBlts, 0u);
    // The next use builds it from the front end's current data.
    m_context->devLost = false;
    uint32_t blts = s_blts;
    Bind(8, 1.0f);
    EXPECT_TRUE(DdiTextureFind(&m_context->textures, 8));
    EXPECT_EQ(s_blts, blts + 1);
}

// --- Render targets and resets ---------------------------------------------------------------

struct SurfaceCase {
    const char* name;
    uint32_t flags;
    // Whether the caller wants to read the pixels, and whether it accepts nothing but a render
    // target.
    bool readBack, targetOnly;
    D9_RESULT copyResult;  // what reading the target back answers
    uint32_t want;
};
// The scripted copy result matters only to rows that read a target back. A driver error asks for a
// reset, a lost device is reported as lost, and a copy the driver cannot do is merely unsupported.
const SurfaceCase SURFACE_CASES[] = {
    {"a texture where a target is required", 0, false, true, D9_OK, DDI_RESULT_UNSUPPORTED},
    {"a texture's level", 0, true, false, D9_OK, DDI_RESULT_OK},
    {"a target's level", DDI_TEXTURE_RENDER_TARGET, false, true, D9_OK, DDI_RESULT_OK},
    {"a target read back", DDI_TEXTURE_RENDER_TARGET, true, false, D9_OK, DDI_RESULT_OK},
    {"a driver error", DDI_TEXTURE_RENDER_TARGET, true, false, D9_ERR_DRIVERINTERNALERROR, DDI_RESULT_DEVICE_RESET},
    {"a lost device", DDI_TEXTURE_RENDER_TARGET, true, false, D9_ERR_DEVICELOST, DDI_RESULT_DEVICE_LOST},
    {"a target the driver cannot read", DDI_TEXTURE_RENDER_TARGET, true, false, D9_ERR_NOTAVAILABLE,
     DDI_RESULT_UNSUPPORTED},
};

TEST_F(Dx9TextureTest, SurfacesAnswerWhatTheCallerCanDoWithThem) {
    uint32_t id = 20;
    for (const SurfaceCase& c : SURFACE_CASES) {
        SCOPED_TRACE(c.name);
        FrontTexture front;
        front.dims = {32, 16};
        front.flags = c.flags;
        // A new id for each row, so no row meets an object built from an earlier description.
        s_front[++id] = front;
        // Cleared for each row, or the request left by the driver-error row would show up in the
        // ones after it.
        m_context->resetRequested = 0;
        D9TestFail("Device.GetRenderTargetData", c.copyResult);
        uint32_t format = 0, width = 0, height = 0;
        D9Surface* surface = nullptr;
        uint32_t result =
            IDxTextureGetSurface(m_context, id, c.readBack, c.targetOnly, &format, &width, &height, &surface);
        D9TestFail("Device.GetRenderTargetData", D9_OK);
        EXPECT_EQ(result, c.want);
        // Format and size are filled in even when no surface is returned.
        EXPECT_EQ(format, (uint32_t)GR_FORMAT_ARGB8888);
        EXPECT_EQ(width, 32u);
        EXPECT_EQ(height, 16u);
        EXPECT_EQ(surface != nullptr, c.want == DDI_RESULT_OK);
        EXPECT_EQ(m_context->resetRequested != 0, c.want == DDI_RESULT_DEVICE_RESET);
        if (!surface) continue;
        D9SurfaceDesc desc;
        ASSERT_EQ(surface->GetDesc(&desc), D9_OK);
        // A target read back comes from a system-memory copy the object keeps.
        bool copy = c.readBack && (c.flags & DDI_TEXTURE_RENDER_TARGET);
        EXPECT_EQ(desc.pool, copy ? (uint32_t)D9_POOL_SYSTEMMEM : Get(id)->m_pool);
        // Only reading back a target creates the staging copy; a plain texture hands out its own
        // level.
        EXPECT_EQ(Get(id)->m_bufferStaging != nullptr, copy);
        // The caller owns a reference to the returned surface and has to give it back.
        surface->Release();
    }
}

TEST_F(Dx9TextureTest, ATextureWithoutDeviceTextureHasNoSurface) {
    FrontTexture front;
    front.flags = DDI_TEXTURE_RENDER_TARGET;
    s_front[30] = front;
    // No count is given, so both attempts fail and the object ends up without a device texture.
    D9TestFail("Device.CreateTexture", D9_ERR_OUTOFVIDEOMEMORY);
    uint32_t format, width, height;
    D9Surface* surface = nullptr;
    EXPECT_EQ(IDxTextureGetSurface(m_context, 30, false, true, &format, &width, &height, &surface),
              (uint32_t)DDI_RESULT_OUT_OF_MEMORY);
    EXPECT_FALSE(surface);
    // Two attempts, the second after the managed textures were evicted.
    EXPECT_EQ(TakeCalls("Device.", "Create").size(), 2u);
}

TEST_F(Dx9TextureTest, ARenderTargetThatDoesNotFitFreesTheBuffersUnlessABatchIsOpen) {
    for (uint32_t inBatch = 0; inBatch < 2; ++inBatch) {
        SCOPED_TRACE(inBatch ? "inside a batch" : "between batches");
        // Gives the context a buffer allocator, so that there is something to free when video
        // memory runs out.
        ASSERT_TRUE(IDxBufferAllocate(m_context, DDI_BUFFER_VERTEX, 12, 3, false));
        m_context->drawInBatch = inBatch;
        FrontTexture front;
        front.flags = DDI_TEXTURE_RENDER_TARGET;
        s_front[40 + inBatch] = front;
        // Only one failure is scripted: the first attempt fails and the retry after the eviction
        // succeeds.
        D9TestFail("Device.CreateTexture", D9_ERR_OUTOFVIDEOMEMORY, 1);
        D9TestTakeCalls();
        EXPECT_TRUE(Get(40 + inBatch)->m_texture);
        EXPECT_EQ(TakeCalls("Device.EvictManagedResources").size(), 1u);
        // Between batches the buffers are given up to make room; with a batch open they must be
        // left in place.
        EXPECT_EQ(m_context->bufferAllocator != nullptr, inBatch != 0);
        m_context->drawInBatch = 0;
        IDxBufferDestroyAll(m_context);
    }
}

TEST_F(Dx9TextureTest, AResetRebuildsRenderTargetsAndKeepsManagedTextures) {
    FrontTexture target, texture;
    target.dims = {32, 32};
    target.flags = DDI_TEXTURE_RENDER_TARGET;
    texture.dims = {64, 64};
    s_front[1] = target;
    s_front[2] = texture;
    D9BaseTexture* managed = Get(2)->m_texture;
    // The target is built after the managed texture, so the count read next is the target's
    // number.
    Get(1);
    int32_t targetNumber = D9TestCount("Texture");
    // With 0, only what cannot live through a device reset is released: the target's device
    // texture goes and the managed one stays. TearDown passes 1.
    IDxTextureReleaseAll(m_context, 0);
    // Looking up an existing object does not rebuild its device texture; that is left to
    // IDxTextureRecreateMissing.
    EXPECT_FALSE(Get(1)->m_texture);  // the object stays
    D9TestResourceInfo info;
    ASSERT_TRUE(D9TestResource("Texture", targetNumber, &info));
    EXPECT_FALSE(info.alive);
    EXPECT_EQ(Get(2)->m_texture, managed);
    IDxTextureRecreateMissing(m_context);
    EXPECT_TRUE(Get(1)->m_texture);
    // The same pointer as before shows that the managed texture was neither released nor built
    // again.
    EXPECT_EQ(Get(2)->m_texture, managed);
}
