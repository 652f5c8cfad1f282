// The appearance page of character creation on the real OpenGL ES 3 device, headless, its art,
// forms and English texts from the test archive, with real layout passes: the four pickers
// measure themselves by their choice counts and the page stacks them from its top corners,
// each picker's title and panel placed by its form; drawn against a checked-in image (goldens/
// holds it and how it was made). The open picker's tiles are real doll controls showing the
// test archive's composites (race 0, profession 1), one figure per choice in the picker's view.
// The tiles' frame art is in the focus layer, shown only while a tile has the key focus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Base/Rtl/Rand.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Model/Model.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharData.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/CharCreate/CrAppearance.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Game/CharCreate/CrContextInt.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCpsNeighbours.h"

namespace {

// The window at the page's design size; the picture is box-scaled to half of it.
constexpr uint32_t WINDOW_W = 1024, WINDOW_H = 768, SCALE = 2;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t UI_FORM_FILE = 96337;
constexpr uint32_t GOLDEN_LANGUAGE = 16;  // the test archive's English string files
constexpr uint32_t STRINGS_PER_FILE = 1024;
constexpr float STEP_SECONDS = 0.016f;
constexpr uint32_t PROPERTIES[CR_APPEARANCE_PICKERS] = {CHAR_APPEARANCE_HAIR_STYLE, CHAR_APPEARANCE_HAIR_COLOR,
                                                         CHAR_APPEARANCE_FACE, CHAR_APPEARANCE_SKIN_COLOR};

// A first-chapter character of profession 1 on the appearance page, without the server. As
// under the pre-game screen, the composites and models move on by the frame's fixed step
// before each frame's pass.
struct AppearancePage {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h{Golden::NewGlDevice(WINDOW_W, WINDOW_H), WINDOW_W, WINDOW_H};
    CrContext* context = nullptr;
    uint32_t screen = 0;
    uint32_t group = 0;
    AppearancePage() {
        TextSetDownloadFunc([](uint32_t) {}, STRINGS_PER_FILE);  // every file is in the archive
        TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
        TextSetLanguage(GOLDEN_LANGUAGE);
        GrTextureSetModificationBudget(false);  // what is painted, not how it spreads over frames
        CpsInit();
        g_fakeCpsNeighbours = {};
        FrameLoadFormFile(UiArtPath(UI_FORM_FILE).path);
        screen = FrameGolden::ScreenParent(h, BACKDROP, [] {
            CpsUpdatePending();
            ModelFrameUpdate(STEP_SECONDS);
        });
        context = CrContextCreate();
        RandSeed(11, 29);
        context->m_profession = 1;
        context->m_state = CREATE_STATE_APPEARANCE;
        context->m_pendingProfession = CHAR_PROFESSIONS;
        for (uint32_t sex = 0; sex < 2; ++sex)
            context->m_appearance[0][sex][1] =
                CharDataAppearancePack(CHAR_APPEARANCE_PROFESSION, 1) | CharDataAppearancePack(CHAR_APPEARANCE_SEX, sex);
        group = FrameCreate(screen, 0, 0, CrAppearanceProc, context, u"Appearance");
        FrameGolden::FillScreen(group);
    }
    ~AppearancePage() {
        FrameDestroy(screen);
        CrContextDelete(context);
        CpsShutdown();
        ModelReleaseUnused();
        GrTextureSetModificationBudget(true);
    }
    void Settle(int frames) {
        for (int i = 0; i < frames; ++i) {
            h.Run(16);
            if (i % 10 == 0) GrTextureTestFinishFiles();
        }
    }
    // Where the last layout pass put the frame (its clip would be its parent's).
    MathRect Rect(uint32_t frame) const { return IFrame::FrameFromId(frame)->rect.m_outer; }
};

float Rows(uint32_t choices) { return std::ceil((float)choices / 4.0f); }

// Every picker 308 wide and one 73-unit row per four choices (plus 27) high; the hair pickers
// stacked downwards 40 apart from 36 under the top-left corner, the face and skin pickers
// likewise on the right, 20 in from the sides (frame units run upwards); each title along its
// picker's top, each panel under all of it.
void ExpectPlaced(AppearancePage& p, uint32_t sex) {
    const MathRect page = p.Rect(p.group);
    MathRect rects[CR_APPEARANCE_PICKERS];
    for (uint32_t code = 0; code < CR_APPEARANCE_PICKERS; ++code) {
        SCOPED_TRACE(code);
        const uint32_t picker = FrameGetChild(p.group, code);
        rects[code] = p.Rect(picker);
        const float height = Rows(CrChoiceCount(0, sex, 1, PROPERTIES[code])) * 73.0f + 27.0f;
        EXPECT_FLOAT_EQ(rects[code].x1 - rects[code].x0, 308.0f);
        EXPECT_FLOAT_EQ(rects[code].y1 - rects[code].y0, height);
        const MathRect background = p.Rect(FrameGetChild(picker, CR_PICK_CHILD_BACKGROUND));
        EXPECT_FLOAT_EQ(background.x0, rects[code].x0);
        EXPECT_FLOAT_EQ(background.y1 - background.y0, height);
        const MathRect label = p.Rect(FrameGetChild(picker, CR_PICK_CHILD_LABEL));
        EXPECT_FLOAT_EQ(label.x0, rects[code].x0 + 8.0f);
        EXPECT_FLOAT_EQ(label.y1, rects[code].y1 - 4.0f);
    }
    EXPECT_FLOAT_EQ(rects[0].x0, page.x0 + 20.0f);
    EXPECT_FLOAT_EQ(rects[0].y1, page.y1 - 36.0f);
    EXPECT_FLOAT_EQ(rects[1].x0, page.x0 + 20.0f);
    EXPECT_FLOAT_EQ(rects[1].y1, rects[0].y0 - 40.0f);
    EXPECT_FLOAT_EQ(rects[2].x1, page.x1 - 20.0f);
    EXPECT_FLOAT_EQ(rects[2].y1, page.y1 - 36.0f);
    EXPECT_FLOAT_EQ(rects[3].x1, page.x1 - 20.0f);
    EXPECT_FLOAT_EQ(rects[3].y1, rects[2].y0 - 40.0f);
    // The open picker's second tile (neither chosen nor under the pointer, so not raised)
    // hangs in the first row from its picker's own top, however tall the page.
    const MathRect tile = p.Rect(FrameGetChild(FrameGetChild(p.group, 0), CR_PICK_CHILD_TILE + 1));
    EXPECT_FLOAT_EQ(tile.x0, rects[0].x0 + 73.0f + 8.0f);
    EXPECT_FLOAT_EQ(tile.y1, rects[0].y1 - 23.0f - 5.0f);
    EXPECT_FLOAT_EQ(tile.x1 - tile.x0, 68.0f);
}

}  // namespace

TEST(CrAppearancePage, PickersFollowTheirChoiceCounts) {
    EXPECT_IN_CHILD({
        AppearancePage p;
        // The fixture's tables give the two sexes different counts, so a change of sex must
        // move and resize the pickers.
        bool differs = false;
        for (uint32_t property : PROPERTIES) differs |= Rows(CrChoiceCount(0, 0, 1, property)) != Rows(CrChoiceCount(0, 1, 1, property));
        ASSERT_TRUE(differs);
        p.Settle(3);
        {
            SCOPED_TRACE("sex 0");
            ExpectPlaced(p, 0);
        }
        CrContextSetSex(p.context, 1);
        p.Settle(3);
        {
            SCOPED_TRACE("sex 1");
            ExpectPlaced(p, 1);
        }
    });
}

// The golden image and how it was made: goldens/README.md. The pointer has moved into the
// skin colour picker, which opened as the hair style picker closed; its tiles show the
// figure's upper body, its head along the tile's top in another skin colour each, so the
// tiles' heads are not all one colour (the first tile lies under the selection frame).
TEST(CrAppearanceGolden, FourPickersTheSkinColorOpen) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> full;
        std::vector<uint32_t> heads;
        {
            AppearancePage p;
            p.Settle(30);
            const uint32_t skin = FrameGetChild(p.group, 3);
            uint32_t entered[2] = {skin, 0};
            IFrame::FrameSendRecord(IFrame::FrameFromId(p.group), FRAME_MSG_MOUSE_FOCUS_CHANGED, entered, nullptr);
            p.Settle(60);
            full = Golden::ReadBack(p.h.Device(), WINDOW_W, WINDOW_H);
            const uint32_t choices = CrChoiceCount(0, 0, 1, CHAR_APPEARANCE_SKIN_COLOR);
            for (uint32_t i = 1; i < choices && i < CR_PICK_TILES; ++i) {
                const MathRect r = p.Rect(FrameGetChild(skin, CR_PICK_CHILD_TILE + i));
                // Frame units run upwards: the head is a tenth of the tile under its top.
                const uint32_t x = (uint32_t)((r.x0 + r.x1) / 2), y = WINDOW_H - (uint32_t)(r.y1 - (r.y1 - r.y0) / 10);
                heads.push_back(full[y * WINDOW_W + x]);
            }
        }
        ASSERT_GE(heads.size(), 4u);
        auto near = [](uint32_t a, uint32_t b) {
            for (int shift = 0; shift < 24; shift += 8) {
                if (std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > 24) return false;
            }
            return true;
        };
        std::vector<uint32_t> distinct;
        for (uint32_t argb : heads) {
            bool seen = false;
            for (uint32_t other : distinct) seen |= near(argb, other);
            if (!seen) distinct.push_back(argb);
        }
        EXPECT_GE(distinct.size(), 3u) << "the tiles do not show their skin colours";
        const std::vector<uint32_t> image = Golden::BoxScale(full, WINDOW_W, WINDOW_H, SCALE);
        // Rounding in another Mesa or CPU path; texel and triangle edges rounded the other way.
        Golden::ExpectMatches(image, WINDOW_W / SCALE, WINDOW_H / SCALE, std::string(TV_GOLDEN_DIR) + "/Appearance.png",
                              {3, 1, 64});
    });
}
