#include "Game/Ui/Game/Controls/GmCtlSkImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Gr/GrModel.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/Controls/GmCtlSkImageInternal.h"
#include "Game/Ui/Game/Controls/GmCtlTextureCache.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeSkImageReads.h"

using namespace IGmCtlSkImage;

// The skill image on the recording device with the clients below it as knobs: which child
// layers its messages make and show, the requirement rules as a table, and what it does with
// ids it does not know.

namespace {

constexpr uint32_t SKILL = 12, ELITE_SKILL = 13, AGENT = 40;

struct Image {
    CFrameDriverHarness h;
    uint32_t frame = 0;
    explicit Image(uint32_t style = 0) {
        FakeSkImageReset();
        g_fakeSkImage.controlled = AGENT;
        g_fakeSkImage.skills[SKILL] = SkillInfo{1, 0, 1, 0, 0, 0};
        g_fakeSkImage.skills[ELITE_SKILL] = SkillInfo{4, 1, 2, 0, 0, 0};
        frame = FrameCreate(0, style, 1, GmCtlSkImageProc, nullptr, u"SkImage");
    }
    ~Image() { FrameDestroy(frame); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(frame, code); }
    bool Shown(uint32_t code) const { return Child(code) && FrameIsShown(Child(code)); }
    void Send(uint32_t msg, uintptr_t p1) { FrameSendMsg(frame, msg, (void*)p1, nullptr); }
    void Send(uint32_t msg, void* p1) { FrameSendMsg(frame, msg, p1, nullptr); }
    // The icon references the cache holds for a file.
    static uint32_t References(uint32_t fileId) {
        uint32_t ids[64], refs[64];
        uint32_t n = GmCtlTextureCacheGetOrder(IconCache(), ids, refs, 64);
        for (uint32_t i = 0; i < n && i < 64; ++i)
            if (ids[i] == fileId) return refs[i];
        return 0;
    }
};

GmCtlSkImagePair recharge{5.0f, 10.0f};
GmCtlSkImageAdrenaline partial{3, 10};

}  // namespace

// Child 4 outranks 12, which outranks 9; the adrenaline fill shows only beside 12.
TEST(GmCtlSkImage, OverlayPrecedence) {
    struct Case {
        bool c4, c12, c9, c1;
        uint32_t shown;
    };
    constexpr Case CASES[] = {
        {true, true, true, true, 2},  {false, true, true, true, 9}, {false, false, true, true, 4},
        {false, false, false, true, 1}, {false, true, false, false, 8}, {true, false, false, true, 2},
        {false, false, false, false, 0},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::to_string(c.c4) + std::to_string(c.c12) + std::to_string(c.c9) + std::to_string(c.c1));
        EXPECT_EQ(OverlayMask(c.c4, c.c12, c.c9, c.c1), c.shown);
    }
}

TEST(GmCtlSkImage, LayersShowByPrecedenceOnTheFrame) {
    Image img;
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE, &partial);
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_RECHARGE, &recharge);
    img.Send(GM_CTL_SK_IMAGE_MSG_SHOW_PENDING, 1);
    EXPECT_TRUE(img.Shown(GM_CTL_SK_IMAGE_CHILD_RECHARGE));
    EXPECT_TRUE(img.Shown(GM_CTL_SK_IMAGE_CHILD_ADRENALINE));
    EXPECT_FALSE(img.Shown(GM_CTL_SK_IMAGE_CHILD_PENDING));
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_IDLE_OVERLAY, 1);
    img.Send(GM_CTL_SK_IMAGE_MSG_SHOW_UNUSABLE, 1);
    EXPECT_TRUE(img.Shown(GM_CTL_SK_IMAGE_CHILD_UNUSABLE));
    EXPECT_FALSE(img.Shown(GM_CTL_SK_IMAGE_CHILD_RECHARGE));
    EXPECT_FALSE(img.Shown(GM_CTL_SK_IMAGE_CHILD_ADRENALINE));
    EXPECT_FALSE(img.Child(GM_CTL_SK_IMAGE_CHILD_IDLE));
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_RECHARGE, (uintptr_t)0);
    img.Send(GM_CTL_SK_IMAGE_MSG_SHOW_UNUSABLE, (uintptr_t)0);
    // Without 4 and 12 the swirl shows, and the fill is hidden beside it.
    EXPECT_TRUE(img.Shown(GM_CTL_SK_IMAGE_CHILD_PENDING));
    EXPECT_FALSE(img.Shown(GM_CTL_SK_IMAGE_CHILD_ADRENALINE));
    img.Send(GM_CTL_SK_IMAGE_MSG_SHOW_PENDING, (uintptr_t)0);
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE, nullptr);
    EXPECT_TRUE(img.Child(GM_CTL_SK_IMAGE_CHILD_IDLE));
}

TEST(GmCtlSkImage, AdrenalineAtItsCostRemovesTheFill) {
    struct Case {
        uint32_t current, required;
        bool fill;
    };
    constexpr Case CASES[] = {{3, 10, true}, {10, 10, false}, {11, 10, false}, {0, 0, false}, {0, 1, true}};
    Image img;
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::to_string(c.current) + "/" + std::to_string(c.required));
        GmCtlSkImageAdrenaline a{c.current, c.required};
        img.Send(GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE, &a);
        EXPECT_EQ(img.Child(GM_CTL_SK_IMAGE_CHILD_ADRENALINE) != 0, c.fill);
    }
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE, &partial);
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE, nullptr);  // null counts as {0, 0}
    EXPECT_FALSE(img.Child(GM_CTL_SK_IMAGE_CHILD_ADRENALINE));
}

// The same skill again: no cache traffic, no requirement refresh (its marks child stays).
TEST(GmCtlSkImage, SameSkillAgainDoesNothing) {
    Image img;
    const uint32_t icon = 0x60000 + ELITE_SKILL;
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_SKILL, ELITE_SKILL);
    EXPECT_EQ(Image::References(icon), 1u);
    const uint32_t marks = img.Child(GM_CTL_SK_IMAGE_CHILD_REQUIREMENTS);
    ASSERT_TRUE(marks);  // type 4 provides link 4
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_SKILL, ELITE_SKILL);
    EXPECT_EQ(Image::References(icon), 1u);
    EXPECT_EQ(img.Child(GM_CTL_SK_IMAGE_CHILD_REQUIREMENTS), marks);
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_SKILL, SKILL);
    EXPECT_EQ(Image::References(icon), 0u);
    EXPECT_EQ(Image::References(0x60000 + SKILL), 1u);
    EXPECT_FALSE(img.Child(GM_CTL_SK_IMAGE_CHILD_REQUIREMENTS));
}

// Ids from notifications: a skill past the table or unknown to it shows the empty icon, an
// agent without view judges nothing; both are logged, neither is fatal.
TEST(GmCtlSkImage, UnknownIdsAreLoggedAndShowEmpty) {
    Image img;
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_SKILL, ELITE_SKILL);
    CLogCapture log;
    for (uint32_t bad : {3436u, 0xFFFFFFFFu, 77u}) {
        img.Send(GM_CTL_SK_IMAGE_MSG_SET_SKILL, bad);
        EXPECT_EQ(Image::References(0x60000 + ELITE_SKILL), 0u);
        EXPECT_FALSE(img.Child(GM_CTL_SK_IMAGE_CHILD_REQUIREMENTS));
    }
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_AGENT, 999u);
    EXPECT_TRUE(log.Contains("3436"));
    EXPECT_TRUE(log.Contains("999"));
}

// A skill needing only bit 0x04 of the weapon bits asks for no weapon: no marker at all.
TEST(GmCtlSkImage, WeaponBitFourAloneGivesNoMarker) {
    Image img(GM_CTL_SK_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS);
    g_fakeSkImage.skills[50] = SkillInfo{1, 0, 1, 0, 0, 0x04};
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_AGENT, AGENT);
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_SKILL, 50u);
    EXPECT_FALSE(img.Child(GM_CTL_SK_IMAGE_CHILD_REQUIREMENTS));
    g_fakeSkImage.skills[51] = SkillInfo{1, 0, 1, 0, 0, 0x01};
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_SKILL, 51u);  // a sword skill with nothing equipped
    EXPECT_TRUE(img.Child(GM_CTL_SK_IMAGE_CHILD_REQUIREMENTS));
}

// The requirement marks over the target's state and the equipped weapon.
TEST(GmCtlSkImage, RequirementTable) {
    struct Case {
        const char* what;
        uint32_t targetBits, weaponBits, combo, type;
        bool controlled;
        TargetState target;
        uint32_t itemType;
        bool warn, observer;
        RequirementMarks want;
    };
    const TargetState none{}, foeKnocked{9, 3, 0, 0x80}, foeHexed{9, 3, 0, 0x800}, ally{9, 1, 0, 0x80},
        foeCombo1{9, 2, 1, 0};
    const Case CASES[] = {
        {"no requirement", 0, 0, 0, 1, true, none, 0, true, false, {6, 6, 9, 0}},
        {"combo byte provides", 0, 0, 1, 1, true, none, 0, true, false, {1, 6, 9, 0}},
        {"type 25 provides 5", 0, 0, 0, 25, true, none, 0, true, false, {5, 6, 9, 0}},
        {"knock-down needed, none", 0x8, 0, 0, 1, true, none, 0, true, false, {6, 3, 9, 1}},
        {"knock-down needed, met", 0x8, 0, 0, 1, true, foeKnocked, 0, true, false, {6, 6, 9, 0}},
        {"knock-down on an ally", 0x8, 0, 0, 1, true, ally, 0, true, false, {6, 3, 9, 1}},
        {"hex needed, met", 0x10, 0, 0, 1, true, foeHexed, 0, true, false, {6, 6, 9, 0}},
        {"lead attack met", 0x2, 0, 0, 1, true, foeCombo1, 0, true, false, {6, 6, 9, 0}},
        {"not controlled: no required link", 0x8, 0, 0, 1, false, none, 0, true, false, {6, 6, 9, 0}},
        {"without the style: link kept, unfailed", 0x8, 0, 0, 1, true, foeKnocked, 0, false, false, {6, 3, 9, 0}},
        {"sword held", 0, 0x01, 0, 1, true, none, 2, true, false, {6, 6, 9, 0}},
        {"sword missing", 0, 0x01, 0, 1, true, none, 27, true, false, {6, 6, 0, 1}},
        {"any melee, scythe held", 0, 0xB9, 0, 1, true, none, 35, true, false, {6, 6, 9, 0}},
        {"any melee, bow held", 0, 0xB9, 0, 1, true, none, 5, true, false, {6, 6, 4, 1}},
        {"ranged set, spear held", 0, 0x46, 0, 1, true, none, 36, true, false, {6, 6, 9, 0}},
        {"observer: never failed", 0, 0x01, 0, 1, true, none, 0, true, true, {6, 6, 9, 0}},
        {"weapon outranks nothing without the style", 0, 0x01, 0, 1, true, none, 0, false, false, {6, 6, 9, 0}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        RequirementInput in{};
        in.hasSkill = true;
        in.skill = SkillInfo{c.type, 0, 1, c.combo, c.targetBits, c.weaponBits};
        in.controlled = c.controlled;
        in.hasAgent = true;
        in.target = c.target;
        in.observer = c.observer;
        in.equippedItemType = c.itemType;
        in.warnStyle = c.warn;
        RequirementMarks got = RequirementCompute(in);
        EXPECT_EQ(got.provided, c.want.provided);
        EXPECT_EQ(got.required, c.want.required);
        EXPECT_EQ(got.weapon, c.want.weapon);
        EXPECT_EQ(got.failed, c.want.failed);
    }
}

// The countdown bar flashes only when a still countdown (endless, or without a total) shows
// more than the bar did; the flash springs back from white to the bar's colour within about
// two seconds, never overshooting, and keeps the colour's alpha.
TEST(GmCtlSkImage, CountdownFlashWhenAStillBarFills) {
    const float inf = INFINITY;
    struct Case {
        float shown;
        GmCtlSkImagePair pair;
        bool flashes;
    };
    const Case CASES[] = {
        {0.5f, {inf, inf}, true},  {0.0f, {inf, 10.0f}, true}, {1.0f, {inf, inf}, false},
        {0.0f, {0.0f, 0.0f}, false}, {0.0f, {5.0f, 10.0f}, false}, {0.2f, {10.0f, 10.0f}, false},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(GmCtlSkImageBarFlashes(c.shown, c.pair), c.flashes);
    }

    BarFlash flash = {1.0f, 0.0f};
    float last = flash.level, seconds = 0.0f;
    while (flash.level > 0.0f && seconds < 5.0f) {
        GmCtlSkImageBarFlashStep(&flash, 1.0f / 60.0f);
        seconds += 1.0f / 60.0f;
        EXPECT_LE(flash.level, last);
        EXPECT_GE(flash.level, 0.0f);
        last = flash.level;
    }
    EXPECT_EQ(flash.level, 0.0f);
    EXPECT_GT(seconds, 0.5f);
    EXPECT_LT(seconds, 3.0f);

    EXPECT_EQ(GmCtlSkImageBarFlashColor(0x80204060, 0.0f), 0x80204060u);
    EXPECT_EQ(GmCtlSkImageBarFlashColor(0x80204060, 1.0f), 0x80FFFFFFu);
    EXPECT_EQ(GmCtlSkImageBarFlashColor(0xFF000000, 0.5f), 0xFF808080u);
}

TEST(GmCtlSkImage, ShapeAndColourBySkillType) {
    struct Case {
        bool has, typed;
        uint32_t type, elite, profession, geoset, color;
    };
    constexpr Case CASES[] = {
        {false, true, 0, 0, 0, 8, 0xFFFFFFFF}, {true, false, 4, 1, 1, 9, 0xFFC3C1BB},
        {true, true, 4, 1, 1, 5, 0xFFE93DB5},  {true, true, 6, 0, 10, 10, 0xFFBE9F49},
        {true, true, 6, 1, 3, 3, 0xFFA8D438},  {true, true, 8, 0, 3, 0, 0xFFDFB13E},
        {true, true, 1, 1, 3, 7, 0xFF4E9C49},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.geoset);
        SkillInfo s{c.type, c.elite, c.profession, 0, 0, 0};
        EXPECT_EQ(GmCtlSkImageGeoset(c.has, c.typed, s), c.geoset);
        EXPECT_EQ(GmCtlSkImageBarColor(c.has, c.typed, c.type, c.profession), c.color);
    }
    float cell[4];
    GmCtlSkImageAtlasCell(8, cell);  // no skill: atlas cell 0
    EXPECT_FLOAT_EQ(cell[0], 1.0f / 512.0f);
    EXPECT_FLOAT_EQ(cell[2], 56.0f / 256.0f - 1.0f / 512.0f);
    GmCtlSkImageAtlasCell(11, cell);  // cell 11: column 3, row 2
    EXPECT_FLOAT_EQ(cell[0], 168.0f / 256.0f + 1.0f / 512.0f);
    EXPECT_FLOAT_EQ(cell[3], 168.0f / 256.0f - 1.0f / 512.0f);
}

// The sweep tells its end: the image takes it away and the adrenaline fill beside it stays.
TEST(GmCtlSkImage, RechargeEndsAndIsRemoved) {
    Image img;
    GmCtlSkImagePair pair{0.5f, 1.0f};
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_RECHARGE, &pair);
    ASSERT_TRUE(img.Child(GM_CTL_SK_IMAGE_CHILD_RECHARGE));
    FrameTickMsg tick{0.25f, 0.25f};
    IFrame::FrameBroadcast(FRAME_MSG_TICK, &tick, nullptr);
    EXPECT_TRUE(img.Child(GM_CTL_SK_IMAGE_CHILD_RECHARGE));
    IFrame::FrameBroadcast(FRAME_MSG_TICK, &tick, nullptr);
    EXPECT_FALSE(img.Child(GM_CTL_SK_IMAGE_CHILD_RECHARGE));
}

// What the requirement marks draw: the failure rim in layer 0 only when a requirement failed;
// in layer 5 the provided link and, at the left, the weapon strip in place of the required
// link when both are required.
TEST(GmCtlSkImage, RequirementMarksDrawTheWeaponStripInPlaceOfTheRequiredLink) {
    struct Case {
        const char* name;
        uint32_t combo, targetBits, weaponBits;
        uint32_t rim, marks;  // models in layers 0 and 5
    };
    constexpr Case CASES[] = {
        {"weapon and link required", 0, 0x02, 0x01, 1, 1},
        {"link required", 0, 0x02, 0, 1, 1},
        {"link provided only", 1, 0, 0, 0, 1},
        {"link provided and required", 1, 0x02, 0, 1, 2},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Image image(GM_CTL_SK_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS);
        g_fakeSkImage.skills[SKILL] = SkillInfo{1, 0, 1, c.combo, c.targetBits, c.weaponBits};
        MathVec2 offset = {0, 0}, size = {48, 48};
        FrameSetRect(image.frame, &offset, &size);
        image.Send(GM_CTL_SK_IMAGE_MSG_SET_AGENT, (uintptr_t)AGENT);
        image.Send(GM_CTL_SK_IMAGE_MSG_SET_SKILL, (uintptr_t)SKILL);
        image.h.Run(16);
        const uint32_t marks = image.Child(GM_CTL_SK_IMAGE_CHILD_REQUIREMENTS);
        ASSERT_NE(marks, 0u);
        Frame* frame = IFrame::FrameFromId(marks);
        ASSERT_GE(IFrame::FrameContentLayerCount(frame), 6u);
        EXPECT_EQ(IFrame::FrameContentLayer(frame, 0).Count(), c.rim);
        EXPECT_EQ(IFrame::FrameContentLayer(frame, 5).Count(), c.marks);
    }
}

// Recharge pairs as the server sends them: the endless recharge keeps its sweep however long
// it runs; pairs that make no span (not a number, a negative or infinite-only total) end at
// the first tick instead of reaching the clock's check.
struct RechargeCase {
    const char* name;
    GmCtlSkImagePair pair;
    bool after1000s;  // the sweep is still there after 1000 seconds of ticks
};
TEST(GmCtlSkImage, ServerRechargePairsEndOrLastAsTheySay) {
    const float inf = INFINITY, nan = NAN;
    const RechargeCase cases[] = {
        {"endless", {inf, inf}, true},
        {"remaining past a finite total", {inf, 5.0f}, false},
        {"remaining within an endless total", {5.0f, inf}, false},
        {"total not a number", {5.0f, nan}, false},
        {"negative total", {5.0f, -3.0f}, false},
        {"huge span", {1e30f, 1e30f}, true},
    };
    for (const RechargeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Image img;
        GmCtlSkImagePair pair = c.pair;
        img.Send(GM_CTL_SK_IMAGE_MSG_SET_RECHARGE, &pair);
        ASSERT_TRUE(img.Child(GM_CTL_SK_IMAGE_CHILD_RECHARGE));
        FrameTickMsg tick{1000.0f, 1000.0f};
        IFrame::FrameBroadcast(FRAME_MSG_TICK, &tick, nullptr);
        EXPECT_EQ(img.Child(GM_CTL_SK_IMAGE_CHILD_RECHARGE) != 0, c.after1000s);
    }
}

// The capture flash brightens over its first tenth, holds, and dims over its last tenth; its
// layers shrink and turn at their own rates; it takes itself away after 3 s.
TEST(GmCtlSkImage, TheCaptureFlashRunsThreeSecondsAndGoes) {
    const struct {
        float t, brightness;
        float scale[CAPTURE_LAYERS], angle[CAPTURE_LAYERS];
    } cases[] = {
        {0.0f, 0.0f, {1.0f, 1.0f, 1.5f}, {0.0f, 0.0f, 0.0f}},
        {0.05f, 0.5f, {0.9875f, 0.9875f, 1.4625f}, {0.15708f, -0.094248f, 0.07854f}},
        {0.5f, 1.0f, {0.875f, 0.875f, 1.125f}, {1.570796f, -0.942478f, 0.785398f}},
        {0.95f, 0.5f, {0.7625f, 0.7625f, 0.7875f}, {2.984513f, -1.790708f, 1.492257f}},
        {1.0f, 0.0f, {0.75f, 0.75f, 0.75f}, {3.141593f, -1.884956f, 1.570796f}},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(GmCtlSkCaptureBrightness(c.t), c.brightness, 1e-4f) << c.t;
        for (uint32_t i = 0; i < CAPTURE_LAYERS; ++i) {
            const CaptureLayer layer = GmCtlSkCaptureLayer(i, c.t);
            EXPECT_NEAR(layer.scale, c.scale[i], 1e-4f) << c.t << " layer " << i;
            EXPECT_NEAR(layer.angle, c.angle[i], 1e-4f) << c.t << " layer " << i;
        }
    }

    Image img;
    img.Send(GM_CTL_SK_IMAGE_MSG_SET_SKILL, SKILL);
    img.Send(GM_CTL_SK_IMAGE_MSG_SHOW_CAPTURE, uintptr_t{0});
    ASSERT_TRUE(img.Child(GM_CTL_SK_IMAGE_CHILD_CAPTURE));
    for (int i = 0; i < 29; ++i) {
        float dt = 0.1f;
        IFrame::FrameBroadcast(FRAME_MSG_PREPARE, &dt, nullptr);
    }
    EXPECT_TRUE(img.Child(GM_CTL_SK_IMAGE_CHILD_CAPTURE));
    for (int i = 0; i < 2; ++i) {
        float dt = 0.1f;
        IFrame::FrameBroadcast(FRAME_MSG_PREPARE, &dt, nullptr);
    }
    EXPECT_FALSE(img.Child(GM_CTL_SK_IMAGE_CHILD_CAPTURE));
}

// The hotkey label: the glyph of its key action in the image's lower right corner at 24 x 24,
// full where the key works as it stands and half where the gamepad button needs a modifier
// not held; an action without a glyph draws nothing, and action 0 takes the label away.
TEST(GmCtlSkImage, HotkeyLabelShowsItsGlyphInTheCorner) {
    constexpr uint32_t ACTION = 164;       // the bar's first key
    constexpr uint32_t MARK_ART = 157942;  // any art of four cells stands in for the glyphs
    struct Case {
        const char* name;
        bool glyph;
        float opacity;
        uint32_t alpha;  // of the drawn glyph
    };
    constexpr Case CASES[] = {
        {"key or button in force", true, 1.0f, 0xFF},
        {"button behind a modifier not held", true, 0.5f, 0x80},
        {"no glyph", false, 0.0f, 0},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Image image;
        char16_t path[3];
        MakeArchiveFilePath(MARK_ART, path);
        HFrameImageList list = FrameImageListCreate(0, 7, 0x19A, {32, 32}, {64, 64}, path, 4);
        if (c.glyph) g_fakeSkImage.keyGlyphs[ACTION] = KeyGlyph{list, 1, c.opacity};
        MathVec2 offset = {0, 0}, size = {64, 64};
        FrameSetRect(image.frame, &offset, &size);
        image.Send(GM_CTL_SK_IMAGE_MSG_SET_HOTKEY, (uintptr_t)ACTION);
        image.h.Run(16);
        const uint32_t label = image.Child(GM_CTL_SK_IMAGE_CHILD_HOTKEY);
        ASSERT_NE(label, 0u);
        MathVec2 at = {-1.0f, -1.0f}, labelSize = {0.0f, 0.0f};
        FrameGetPlacement(label, &at, &labelSize, nullptr, nullptr);
        EXPECT_FLOAT_EQ(at.x, 40.0f);
        EXPECT_FLOAT_EQ(at.y, 0.0f);
        EXPECT_FLOAT_EQ(labelSize.x, 24.0f);
        EXPECT_FLOAT_EQ(labelSize.y, 24.0f);
        Frame* frame = IFrame::FrameFromId(label);
        const uint32_t drawn =
            IFrame::FrameContentLayerCount(frame) ? IFrame::FrameContentLayer(frame, 0).Count() : 0;
        ASSERT_EQ(drawn, c.glyph ? 1u : 0u);
        if (c.glyph) {
            const HGrModel glyph = IFrame::FrameContentLayer(frame, 0)[0];
            EXPECT_EQ(IGrModelGetSubmodel(IGrModelFromHandle(glyph), 0)->color >> 24, c.alpha);
        }
        image.Send(GM_CTL_SK_IMAGE_MSG_SET_HOTKEY, uintptr_t{0});
        EXPECT_EQ(image.Child(GM_CTL_SK_IMAGE_CHILD_HOTKEY), 0u);
        HandleClose(HandleOf(list));
    }
}
