// The chapter and profession pages of character creation on the real OpenGL ES 3 device,
// headless, their art and forms from the test archive: the chapter page starts on the third
// chapter (and asks the server for it), the profession page's cards follow the chapter, and
// the third chapter's page is drawn against a checked-in image (goldens/ holds it and how it
// was made).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Rand.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/CharCreate/CrChapter.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Game/CharCreate/CrContextInt.h"
#include "Game/Ui/Game/CharCreate/CrState.h"
#include "Game/Ui/Pregame/UiCardSelect.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace {

constexpr uint32_t SCREEN_W = 512, SCREEN_H = 384;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t UI_FORM_FILE = 96337;
constexpr uint32_t GOLDEN_LANGUAGE = 16;  // the test archive's English string files

// The screen as the creation root holds it: a recording parent over the whole screen, the
// interface's forms read, a seeded context started for a new character.
struct Creation {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h{Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H};
    CrContext* context = CrContextCreate();
    uint32_t parent = 0;
    Creation() {
        FakeUiRegisterTextFilesOnce();
        FrameLoadFormFile(UiArtPath(UI_FORM_FILE).path);
        parent = FrameGolden::ScreenParent(h, BACKDROP);
        RandSeed(11, 29);
        CrContextInit(context, parent);
        CrContextStartPve(context);
    }
    ~Creation() {
        FrameDestroy(parent);
        CrContextDelete(context);
    }
    uint32_t Page(uint32_t code, FrameProc proc, const char16_t* name) {
        uint32_t page = FrameCreate(parent, 0x80, code, proc, context, name);
        FrameGolden::FillScreen(page);
        return page;
    }
    // Fixed frame steps: the carousel's flight moves by them, never by the machine's speed;
    // the art is read to the end on the way.
    void Settle(int frames) {
        for (int i = 0; i < frames; ++i) {
            h.Run(16);
            if (i % 10 == 0) GrTextureTestFinishFiles();
        }
    }
};

uint32_t SelectedCard(uint32_t page) {
    uint32_t selected = 0xFFFFFFFF;
    FrameSendMsg(FrameGetChild(page, CR_PAGE_CHILD_CARDS), CARD_MSG_GET_SELECTED, nullptr, &selected);
    return selected;
}

// A card picked on the profession page of a chapter, and the profession the page asks for
// (CHAR_PROFESSIONS: none, the card is past the chapter's list).
struct PickCase {
    uint32_t chapter;
    uint32_t card;
    uint32_t profession;
};
constexpr PickCase PICKS[] = {
    {3, 0, 1}, {3, 6, 9}, {3, 7, 10}, {2, 6, 7}, {2, 7, 8}, {1, 5, 6}, {1, 6, CHAR_PROFESSIONS},
};

}  // namespace

TEST(CrChapterPage, StartsOnTheThirdChapterAndAsksTheServerForIt) {
    EXPECT_IN_CHILD({
        Creation c;
        CallLogTake();
        const uint32_t page = c.Page(CREATE_STATE_CHAPTER_SELECTION, CrChapterProc, u"Chapter");
        EXPECT_EQ(CrContextGetChapter(c.context), 3u);
        EXPECT_EQ(CrContextGetRace(c.context), 2u);
        EXPECT_EQ(SelectedCard(page), 2u);
        // The provisional character of the third chapter, its profession kept (the first is
        // every chapter's), and the starting items' colours with it, one per equipment slot.
        std::vector<std::string> requests;
        for (const std::string& call : CallLogTake()) {
            if (call.rfind("RequestProfession(", 0) == 0 || call.rfind("EquipColor(", 0) == 0) requests.push_back(call);
        }
        const std::string colour = std::to_string(CrContextGetSlotColour(c.context, 0));
        std::vector<std::string> expected = {"RequestProfession(3,1)"};
        for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
            if (CrSlotGetEquipSlot(slot) != 9) expected.push_back("EquipColor(" + std::to_string(CrSlotGetEquipSlot(slot)) + "," + colour + ")");
        }
        EXPECT_EQ(requests, expected);
        EXPECT_FALSE(CrContextCanCreate(c.context));  // the answer is awaited
        c.Settle(3);
        EXPECT_EQ(SelectedCard(page), 2u);
    });
}

// The profession page rebuilds its cards when the chapter changes: a card stands for the
// profession at its place in that chapter's list.
TEST(CrProfessionPage, ACardAsksForItsChaptersProfession) {
    EXPECT_IN_CHILD({
        Creation c;
        c.Page(CREATE_STATE_CHAPTER_SELECTION, CrChapterProc, u"Chapter");
        const uint32_t page = c.Page(CREATE_STATE_PROFESSION, CrProfessionProc, nullptr);
        // The third chapter's request stays unanswered: every pick is held, never sent, so
        // what the page asked for is the held wish, whatever the clock.
        ASSERT_FALSE(CrContextCanCreate(c.context));
        for (const PickCase& k : PICKS) {
            SCOPED_TRACE(testing::Message() << "chapter " << k.chapter << " card " << k.card);
            if (CrContextGetChapter(c.context) != k.chapter) CrContextSetChapter(c.context, k.chapter);
            c.context->m_pendingProfession = CHAR_PROFESSIONS;
            UiCardNotifyMsg pick = {0, k.card};
            FrameNotifyParent(FrameGetChild(page, CR_PAGE_CHILD_CARDS), CARD_NOTIFY_PICKED, &pick, nullptr);
            EXPECT_EQ(c.context->m_pendingProfession, k.profession);
        }
    });
}

// The golden image and how it was made: goldens/README.md.
TEST(CrProfessionGolden, TheThirdChaptersCards) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            Creation c;
            const uint32_t chapters = c.Page(CREATE_STATE_CHAPTER_SELECTION, CrChapterProc, u"Chapter");
            ASSERT_EQ(CrContextGetChapter(c.context), 3u);
            FrameShow(chapters, false);
            const uint32_t page = c.Page(CREATE_STATE_PROFESSION, CrProfessionProc, nullptr);
            EXPECT_EQ(SelectedCard(page), 0u);  // the first profession, every chapter's
            // The test archive has no string files: the description shows a literal stand-in,
            // placed by the page over the cards.
            CtlTextSetText(FrameGetChild(page, CR_PROFESSION_CHILD_DESCRIPTION), u"Profession description");
            c.Settle(90);
            image = Golden::ReadBack(c.h.Device(), SCREEN_W, SCREEN_H);
        }
        // Rounding in another Mesa or CPU path; texel and triangle edges rounded the other way.
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/Profession.png", {3, 1, 64});
    });
}

// The step bar across the top of the screen on the sex page (the third step): the first two
// steps show their disc with the done tick, the last three their disc alone, and the current
// step its caption on the highlight bar (art 164424), the step marks art 144533. The captions
// are the test archive's English texts (language 16).
TEST(CrStepBarGolden, TheThirdStepCurrent) {
    EXPECT_IN_CHILD({
        constexpr uint32_t BAR_H = 64;
        std::vector<uint32_t> image;
        {
            Creation c;
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            const uint32_t bar = FrameCreate(c.parent, 0, 10, CrStateProc, c.context, u"State");
            MathVec2 screen;
            FrameGetScreenSize(&screen);
            const MathVec2 at = {0.0f, 0.0f}, size = {screen.x, BAR_H * screen.y / SCREEN_H};
            FrameSetRect(bar, &at, &size);
            CrContextSetState(c.context, CREATE_STATE_SEX);
            c.Settle(30);
            image = FrameGolden::ReadCorner(c.h.Device(), SCREEN_W, SCREEN_H, SCREEN_W, BAR_H);
        }
        Golden::ExpectMatches(image, SCREEN_W, BAR_H, std::string(TV_GOLDEN_DIR) + "/StepBar.png", {3, 1, 64});
    });
}
