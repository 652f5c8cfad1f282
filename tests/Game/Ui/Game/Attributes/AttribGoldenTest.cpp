// The attribute window on its faction page, drawn by the real OpenGL ES 3 device headless with
// the test archive's fonts, beside a skill icon under a recharge sweep an eighth of the way
// round; and the attribute list with every shape of its rank buttons, placed by the test
// archive's form; each against a checked-in image (goldens/README.md says how they were made).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/Attributes/AttribFaction.h"
#include "Game/Ui/Game/Attributes/AttribFrame.h"
#include "Game/Ui/Game/Attributes/AttribList.h"
#include "Game/Ui/Game/Clock/GmClock.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeAttribPageReads.h"
#include "support/fakes/FakeCharAttribReads.h"

// The event recorder's switch around password entry: nothing records this test.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

namespace {

// A screen of at least the frame system's smallest (792 x 536), so that a frame unit is one
// pixel and the rows' one-pixel separators fall on pixels; the picture is its bottom-left
// corner.
constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t PICTURE_W = 512, PICTURE_H = 384;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t SKILL_ICON_ART = 393217;  // the test archive's icon of skill 1: 64 x 64
constexpr uint32_t FORM_FILE = 96337;     // the interface's form file: the rows' "Attributes-ListItem"
constexpr uint32_t GOLDEN_LANGUAGE = 16;  // the test archive's English string files (text 4: a number)
const char16_t* const FACTION_NAMES[ATTRIB_FACTIONS] = {u"Luxon", u"Kurzick", u"Balthazar", u"Imperial"};

uint32_t FactionList(uint32_t window) {
    const uint32_t pages = FrameGetChild(window, ATTRIB_FRAME_CHILD_PAGES);
    const uint32_t page = CtlPageGetPageFrame(pages, ATTRIB_PAGE_FACTIONS);
    const uint32_t view = page ? FrameGetChild(page, 0) : 0;
    const uint32_t clip = view ? FrameGetChild(view, CTL_VIEW_CHILD_CLIP) : 0;
    return clip ? FrameGetChild(clip, 0) : 0;
}

}  // namespace

TEST(AttribGolden, FactionPageBesideASweptSkillIcon) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            FrameTestWaitingTexts();
            FakeCharAttribReset();
            FakeAttribPageReset();
            *AttribFrameRememberedPage() = ATTRIB_PAGE_NONE;
            // Points with every faction: all four rows show, faction 2 first.
            const uint32_t points[ATTRIB_FACTIONS] = {1200, 400, 2500, 9000};
            const uint32_t stats[ATTRIB_FACTIONS] = {1, 3, 11, 5};
            for (uint32_t f = 0; f < ATTRIB_FACTIONS; ++f) {
                g_fakeCharAttrib.stats[stats[f]] = points[f];
                g_fakeAttribPage.factionMax[f] = 10000;
            }
            g_fakeCharAttrib.stats[2] = 1;
            g_fakeCharAttrib.stats[0] = 1500;  // experience: half way through its level
            g_fakeAttribPage.levelStart = 1000;
            g_fakeAttribPage.levelEnd = 2000;

            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t window = FrameCreate(parent, 0, 27, AttribFrameProc, nullptr, nullptr);
            MathVec2 at = {16.0f, 16.0f}, size = {320.0f, 352.0f};
            FrameSetRect(window, &at, &size);
            // The test archive has no string files: literal stand-ins of the texts.
            CtlTextSetText(FrameGetChild(window, ATTRIB_FRAME_CHILD_NAME), u"Ana Sunfield");
            CtlTextSetText(FrameGetChild(window, ATTRIB_FRAME_CHILD_PROFESSIONS), u"Ranger / Monk");
            const uint32_t list = FactionList(window);
            for (uint32_t f = 0; f < ATTRIB_FACTIONS; ++f)
                CtlTextSetText(FrameGetChild(CtlFrameListGetItemFrameId(list, f), ATTRIB_FACTION_CHILD_NAME),
                               FACTION_NAMES[f]);

            // The skill icon beside it, a recharge sweep of 8 s one second in.
            GmClock* clock = GmClockCreate(8.0f);
            GmClockSet(clock, 1.0f, 8.0f);
            static constexpr float UNIT[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            HGrModel sweep = GmClockSetRect(clock, UNIT);
            // The icon draws the art; a child over it the sweep, as the skill image lays its
            // recharge frame over the icon.
            h.Frames().On(1, FRAME_MSG_CONTENT_BUILD, [](const FrameMsgHdr* hdr, void* p1, void*) {
                const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
                if (!m || !(m->layers & 1)) return;
                FrameContentAddArt(hdr->frameId, &m->client, UiArtPath(SKILL_ICON_ART).path, {64, 64}, {0, 0}, {64, 64},
                                   7, 0, 0, nullptr);
            });
            h.Frames().On(2, FRAME_MSG_CONTENT_BUILD, [sweep](const FrameMsgHdr* hdr, void* p1, void*) {
                const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
                if (!m || !(m->layers & 1)) return;
                const MathVec3 scale = {m->clientW, m->clientH, 1.0f};
                GrTransformPush(GR_TRANSFORM_WORLD);
                GrTransformIdentity(GR_TRANSFORM_WORLD);
                GrTransformScaleVector(GR_TRANSFORM_WORLD, &scale);
                GrModelSetTransform(sweep, 0);
                GrTransformPop(GR_TRANSFORM_WORLD, 1);
                FrameContentSetModels(hdr->frameId, 1, &sweep, 0);
            });
            const uint32_t icon = FrameCreate(parent, 0, 2, CFrameHarness::Proc(1), nullptr, nullptr);
            at = {368.0f, 288.0f}, size = {64.0f, 64.0f};
            FrameSetRect(icon, &at, &size);
            FrameCreate(icon, FRAME_STYLE_FILL, 0, CFrameHarness::Proc(2), nullptr, nullptr);
            for (int i = 0; i < 60; ++i) {
                h.Run(16);
                if (i % 10 == 0) GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE_W, PICTURE_H);
            FrameDestroy(parent);
            HandleClose(HandleOf(sweep));
            GmClockDestroy(clock);
        }
        // Glyph edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/AttribFactions.png",
                              {3, 1, 64});
    });
}

// The attribute list of one agent, its rows placed by the test archive's form and its figures
// from the test archive's string files: every row shape the rank rules give at once.
TEST(AttribGolden, ListRowsWithRanksAndRankButtons) {
    constexpr uint32_t AGENT = 5, LIST_W = 304, LIST_H = 160;
    struct Row {
        CharCliAttribEntry entry;
        const char16_t* name;  // literal stand-ins: the test archive has no attribute names
    };
    const Row rows[] = {
        {{0, 0, 0, 0, 1}, u"Archery"},        // rank 0: raise only, costs 1
        {{1, 12, 14, 20, -1}, u"Wildcraft"},   // rank 12 raised to 14: lower only, refunds 20
        {{2, 7, 7, 9, 11}, u"Mending"},        // 9 points against a cost of 11: raise disabled
        {{3, 3, -2u, 3, 4}, u"Warding"},       // cursed below 0: 0 in the warning colour
    };
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            // Language 16's files, which nothing else registers; nothing downloads here.
            TextSetDownloadFunc([](uint32_t) {}, 1024);
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            FrameLoadFormFile(UiArtPath(FORM_FILE).path);
            FakeCharAttribReset();
            for (const Row& row : rows) g_fakeCharAttrib.attribs[{AGENT, row.entry.attrib}] = row.entry;
            g_fakeCharAttrib.points[AGENT] = 9;

            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t list = FrameCreate(parent, 0, 0, AttribListProc, nullptr, u"Attributes");
            const MathVec2 at = {8.0f, 8.0f}, size = {(float)LIST_W - 16.0f, (float)LIST_H - 16.0f};
            FrameSetRect(list, &at, &size);
            FrameSendMsg(list, ATTRIB_LIST_MSG_SHOW_AGENT, (void*)(uintptr_t)AGENT, nullptr);
            const uint32_t page = AttribListGetPage(list);
            for (const Row& row : rows) {
                uint32_t frame = 0;
                FrameSendMsg(page, CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)row.entry.attrib, &frame);
                ASSERT_NE(frame, 0u);
                CtlTextSetText(FrameGetChild(frame, ATTRIB_ROW_CHILD_NAME), row.name);
            }
            for (int i = 0; i < 30; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, LIST_W, LIST_H);
            FrameDestroy(parent);
        }
        // Glyph edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, LIST_W, LIST_H, std::string(TV_GOLDEN_DIR) + "/AttribList.png", {3, 1, 64});
    });
}
