// Guild tabards: the shared cache's records and ids, the 1 : 2 measure and rectangle, frames
// sharing records and materials composed from the test archive's tabard art by the real
// composites on the OpenGL ES 3 back end, headless; and a golden picture of a window with its
// placement handle and a tabard (goldens/README.md).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/HashData.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"
#include "Game/Ui/UiCtlPlace.h"
#include "Game/Ui/UiTabard.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCpsNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"

// The edit boxes compiled in with the controls reach the event recorder's password switch;
// no edit box is made here.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

// The player's own guild cape as the guild client answers it (null: no guild cape).
static const uint32_t* s_ownCape = nullptr;
const uint32_t* GuildCliGetGuildCape(uint32_t guildId) { return guildId ? nullptr : s_ownCape; }

namespace {

// Two guild capes over the test archive's tabard art of shape 0 (base, style cells, a clear
// design and emblem): guild colours, no style; other colours with style 3 over the cells.
constexpr uint32_t CAPE_RED[7] = {12, 3, 5, 0, 0, 0, 0};
constexpr uint32_t CAPE_BLUE[7] = {40, 20, 7, 0, 0, 0, 3};

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t BACKDROP = 0xFF283040;

UiTabardKey Key(const uint32_t* cape, uint32_t teamColor = 0, uint32_t flags = 0) {
    UiTabardKey key = {teamColor, flags, {}};
    for (int i = 0; i < 7; ++i) key.cape[i] = cape ? cape[i] : 0;
    if (!cape) key.flags |= UI_TABARD_KEY_NO_CAPE;
    return key;
}

// A frame world on the OpenGL ES 3 device with the archive and the composites.
struct World {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h{Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H};
    World() {
        CpsInit();
        g_fakeCpsNeighbours = {};
        g_fakeUiPrefWindows = {};
        s_ownCape = nullptr;
    }
    ~World() { CpsShutdown(); }
    uint32_t Tabard(uint32_t parent, uint32_t style, const UiTabardCape* cape, MathRect r) {
        uint32_t id = FrameCreate(parent, style, 7, UiTabardProc, (void*)cape, nullptr);
        const MathVec2 off = {r.x0, r.y0}, size = {r.x1 - r.x0, r.y1 - r.y0};
        FrameSetRect(id, &off, &size);
        return id;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            h.Run(16);
            GrTextureTestFinishFiles();
        }
    }
};

}  // namespace

TEST(UiTabardCache, RecordsCountReferencesAndReuseIdsLastFreedFirst) {
    const uint32_t before = UiTabardCount();
    const UiTabardKey red = Key(CAPE_RED), blue = Key(CAPE_BLUE), team = Key(nullptr, 4);
    const uint32_t a = UiTabardAcquire(&red);
    EXPECT_EQ(UiTabardAcquire(&red), a);
    EXPECT_EQ(UiTabardGetRefCount(a), 2u);
    UiTabardRelease(a);
    EXPECT_EQ(UiTabardGetRefCount(a), 1u);  // the record stays
    const uint32_t b = UiTabardAcquire(&blue), c = UiTabardAcquire(&team);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
    EXPECT_EQ(UiTabardCount(), before + 3);
    UiTabardRelease(a);
    UiTabardRelease(b);
    EXPECT_EQ(UiTabardGetRefCount(a), 0u);
    // The last freed id comes first, then the one before.
    const UiTabardKey other = Key(CAPE_RED, 2), third = Key(CAPE_BLUE, 2);
    EXPECT_EQ(UiTabardAcquire(&other), b);
    EXPECT_EQ(UiTabardAcquire(&third), a);
    // A key differing in any byte is another record.
    UiTabardKey flagged = red;
    flagged.flags |= UI_TABARD_KEY_OVERLAY;
    const uint32_t d = UiTabardAcquire(&flagged);
    EXPECT_NE(d, a);
    for (uint32_t id : {a, b, c, d}) UiTabardRelease(id);
    EXPECT_EQ(UiTabardCount(), before);
}

TEST(UiTabardCache, KeysHashAsTheirThirtySixBytesOverTheSharedTable) {
    const UiTabardKey key = Key(CAPE_BLUE, 9, UI_TABARD_KEY_OVERLAY);
    // The shared step, written out: h := h + (T[h >> 24] ^ T[b] ^ (h >> 6)) from 0x325D1EAE.
    const uint8_t* bytes = (const uint8_t*)&key;
    uint32_t h = 0x325D1EAE;
    for (int i = 0; i < 36; ++i) h += HASH_DATA_TABLE[h >> 24] ^ HASH_DATA_TABLE[bytes[i]] ^ (h >> 6);
    EXPECT_EQ(UiTabardHashKey(&key), h);
    EXPECT_NE(UiTabardHashKey(&key), UiTabardHashKey(&(const UiTabardKey&)Key(CAPE_BLUE, 9)));
}

TEST(UiTabardCacheDeath, ReleasingAnIdOfNoRecordIsFatal) {
    EXPECT_DEATH(UiTabardRelease(0), "m_idMgr.Validate");
    EXPECT_DEATH(UiTabardRelease(999), "m_idMgr.Validate");
}

TEST(UiTabard, MeasuresAndDrawsAtOneToTwo) {
    struct Measure {
        float w, h, outW, outH;
    } measures[] = {{30, 100, 30, 60}, {30, 50, 25, 50}, {100, 300, 64, 128}, {100, 64, 32, 64}, {64, 128, 64, 128}};
    for (const Measure& m : measures) {
        SCOPED_TRACE(testing::Message() << m.w << " x " << m.h);
        const MathVec2 out = UiTabardMeasure(m.w, m.h);
        EXPECT_EQ(out.x, m.outW);
        EXPECT_EQ(out.y, m.outH);
    }
    struct Rect {
        float w, h;
        MathRect r;
    } rects[] = {
        {100, 100, {25, 0, 75, 100}},   // wider than half its height: full height, centred across
        {40, 100, {0, 10, 40, 90}},     // narrower: full width, centred up and down
        {50, 100, {0, 0, 50, 100}},
    };
    for (const Rect& c : rects) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const MathRect r = UiTabardRect(c.w, c.h);
        EXPECT_FLOAT_EQ(r.x0, c.r.x0);
        EXPECT_FLOAT_EQ(r.y0, c.r.y0);
        EXPECT_FLOAT_EQ(r.x1, c.r.x1);
        EXPECT_FLOAT_EQ(r.y1, c.r.y1);
    }
}

TEST(UiTabard, FramesShareRecordsAndTheirMaterial) {
    EXPECT_IN_CHILD({
        World w;
        const UiTabardCape red = {0, CAPE_RED};
        const uint32_t one = w.Tabard(0, 0, &red, {10, 10, 74, 138});
        const uint32_t two = w.Tabard(0, 0, &red, {100, 10, 164, 138});
        const UiTabardKey key = Key(CAPE_RED);
        const uint32_t id = UiTabardAcquire(&key);  // a third holder, to read the record
        EXPECT_EQ(UiTabardGetRefCount(id), 3u);
        EXPECT_EQ(UiTabardCount(), 1u);
        EXPECT_FALSE(UiTabardHasMaterial(id));  // composed on the first draw
        w.Frames(2);
        EXPECT_TRUE(UiTabardHasMaterial(id));
        HGrMaterial first = UiTabardGetMaterial(id);
        // The same cape again keeps the record and its material.
        FrameSendMsg(one, UI_TABARD_MSG_SET_CAPE, (void*)&red, nullptr);
        w.Frames(1);
        HGrMaterial again = UiTabardGetMaterial(id);
        EXPECT_EQ(IGrMaterialFromHandle(first), IGrMaterialFromHandle(again));
        FrameDestroy(two);
        EXPECT_EQ(UiTabardGetRefCount(id), 2u);
        EXPECT_TRUE(UiTabardHasMaterial(id));
        // Another cape moves the frame to another record.
        const UiTabardCape blue = {0, CAPE_BLUE};
        FrameSendMsg(one, UI_TABARD_MSG_SET_CAPE, (void*)&blue, nullptr);
        EXPECT_EQ(UiTabardGetRefCount(id), 1u);
        EXPECT_EQ(UiTabardCount(), 2u);
        // A null cape is the team colour alone.
        const UiTabardCape team = {4, nullptr};
        FrameSendMsg(one, UI_TABARD_MSG_SET_CAPE, (void*)&team, nullptr);
        const UiTabardKey teamKey = Key(nullptr, 4);
        const uint32_t teamId = UiTabardAcquire(&teamKey);
        EXPECT_EQ(UiTabardGetRefCount(teamId), 2u);
        w.Frames(2);
        EXPECT_TRUE(UiTabardHasMaterial(teamId));
        UiTabardRelease(teamId);
        HandleClose(HandleOf(first));
        HandleClose(HandleOf(again));
        UiTabardRelease(id);
        FrameDestroy(one);
        EXPECT_EQ(UiTabardCount(), 0u);
        ModelReleaseUnused();
    });
}

TEST(UiTabard, OwnGuildFramesFollowTheGuildClient) {
    EXPECT_IN_CHILD({
        World w;
        s_ownCape = CAPE_RED;
        const uint32_t frame = w.Tabard(0, UI_TABARD_STYLE_OWN_GUILD | UI_TABARD_STYLE_OVERLAY, nullptr, {0, 0, 64, 128});
        UiTabardKey red = Key(CAPE_RED, 0, UI_TABARD_KEY_OVERLAY);
        uint32_t id = UiTabardAcquire(&red);
        EXPECT_EQ(UiTabardGetRefCount(id), 2u);
        UiTabardRelease(id);
        // A guild change without a cape keeps the tabard; one with a cape changes it.
        s_ownCape = nullptr;
        FrameBroadcastMsg(UI_MSG_GUILD_CHANGED, nullptr, nullptr);
        EXPECT_EQ(UiTabardGetRefCount(id), 1u);
        s_ownCape = CAPE_BLUE;
        FrameBroadcastMsg(UI_MSG_GUILD_CHANGED, nullptr, nullptr);
        EXPECT_EQ(UiTabardGetRefCount(id), 0u);
        EXPECT_EQ(UiTabardCount(), 1u);
        w.Frames(2);  // composes the overlay material
        FrameDestroy(frame);
        EXPECT_EQ(UiTabardCount(), 0u);
        ModelReleaseUnused();
    });
}

// Capes are outside data: values past the guild tables compose within the composites' own
// bounds, and a tabard with neither a cape nor a team colour stays blank rather than failing.
TEST(UiTabard, OutsideCapeValuesComposeWithinTheTables) {
    EXPECT_IN_CHILD({
        World w;
        static const uint32_t CAPE_WILD[7] = {0xFFFFFFFF, 9999, 4096, 200, 999, 0x7FFFFFFF, 99};
        const UiTabardCape wild = {0, CAPE_WILD}, empty = {0, nullptr};
        const uint32_t one = w.Tabard(0, UI_TABARD_STYLE_FULL_RESOLUTION, &wild, {0, 0, 64, 128});
        const uint32_t two = w.Tabard(0, 0, &empty, {70, 0, 134, 128});
        w.Frames(2);
        const UiTabardKey wildKey = Key(CAPE_WILD, 0, UI_TABARD_KEY_RESOLUTION_0), emptyKey = Key(nullptr);
        const uint32_t a = UiTabardAcquire(&wildKey), b = UiTabardAcquire(&emptyKey);
        EXPECT_TRUE(UiTabardHasMaterial(a));
        EXPECT_TRUE(UiTabardHasMaterial(b));
        UiTabardRelease(a);
        UiTabardRelease(b);
        FrameDestroy(one);
        FrameDestroy(two);
        ModelReleaseUnused();
    });
}

// The golden image and how it was made: goldens/README.md.
TEST(UiTabardGolden, WindowWithItsPlacementHandleAndATabard) {
    constexpr uint32_t IMAGE_W = 192, IMAGE_H = 192;
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            World w;
            HGrDevice device = w.h.Device();
            w.h.Frames().On(0, FRAME_MSG_PREPARE, [device](const FrameMsgHdr*, void*, void*) {
                GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &BACKDROP);
            });
            // The window: a plain frame holding two tabards side by side.
            const uint32_t window = FrameCreate(0, 0, 5, CFrameHarness::Proc(0), nullptr, nullptr);
            FrameSubscribeMsg(window, FRAME_MSG_PREPARE);
            const MathVec2 off = {24, 24}, size = {144, 144};
            FrameSetRect(window, &off, &size);
            const UiTabardCape red = {0, CAPE_RED}, blue = {0, CAPE_BLUE};
            w.Tabard(window, 0, &red, {8, 8, 68, 136});
            w.Tabard(window, 0, &blue, {76, 8, 136, 136});
            FrameLayoutRun();
            UiCtlPlaceParam param = {5, 3};
            const uint32_t handle = FrameCreate(0, 0, 100, UiCtlPlaceProc, &param, nullptr);
            FrameSetKeyFocus(handle);  // the outline and grips in the focus colour
            w.Frames(4);
            image = FrameGolden::ReadCorner(device, SCREEN_W, SCREEN_H, IMAGE_W, IMAGE_H);
            FrameDestroy(handle);
            FrameDestroy(window);
            ModelReleaseUnused();
        }
        Golden::ExpectMatches(image, IMAGE_W, IMAGE_H, std::string(TV_GOLDEN_DIR) + "/UiTabardPlace.png", {3, 1, 64});
    });
}
