#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Pregame/UiCardSelect.h"
#include "Game/Ui/UiScreens.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeUiNeighbours.h"

using namespace FrameKit;

// The play-style page as the pre-game frame's child 2 under a recording parent: what it
// tells the parent on Back and Next with each card.

namespace {

// The frame system's own messages, as its dispatch delivers them.
void Send(uint32_t frame, uint32_t msg, void* p1, void* p2) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frame), msg, p1, p2);
}

enum : uint32_t { TITLE = 1, CARDS = 2, BACK = 3, NEXT = 4 };

struct Page {
    CFrameDriverHarness h;
    uint32_t parent = 0, page = 0;
    std::vector<std::pair<uint32_t, uint32_t>> notified;  // {id, p1}
    Page() {
        FakeUiRegisterTextFilesOnce();
        PlaceRoot();
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            if (m->childCode == 2) notified.push_back({m->notifyId, uint32_t(uintptr_t(m->p1))});
        });
        page = FrameCreate(parent, 0x80, 2, UiPlayStyleProc, nullptr, nullptr);
    }
    ~Page() { FrameDestroy(parent); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(page, code); }
    void Key(uint32_t key) {
        FrameKeyMsg msg = {key, 0, 0};
        Send(Child(CARDS), FRAME_MSG_KEY_DOWN, &msg, nullptr);
    }
};

using Notes = std::vector<std::pair<uint32_t, uint32_t>>;

// The interface sounds played since the last call (the call log also holds the frames').
std::vector<std::string> Sounds() {
    std::vector<std::string> sounds;
    for (const std::string& line : CallLogTake())
        if (line.rfind("Sound(", 0) == 0) sounds.push_back(line);
    return sounds;
}

TEST(UiPlayStyle, BuildsTitleCardsAndButtons) {
    Page p;
    for (uint32_t code : {TITLE, CARDS, BACK, NEXT}) EXPECT_NE(p.Child(code), 0u) << code;
    EXPECT_TRUE(FrameHasClass(p.Child(CARDS), UiCardSelectProc));
    EXPECT_TRUE(FrameHasClass(p.Child(BACK), UiCtlBtnProc));
    EXPECT_TRUE(FrameHasClass(p.Child(NEXT), UiCtlBtnProc));
    uint32_t selected = 99;
    FrameSendMsg(p.Child(CARDS), CARD_MSG_GET_SELECTED, nullptr, &selected);
    EXPECT_EQ(selected, 0u);
    uint32_t inView = 0;
    FrameSendMsg(p.Child(CARDS), CARD_MSG_IS_IN_VIEW, (void*)uintptr_t(1), &inView);
    EXPECT_EQ(inView, 1u);
}

TEST(UiPlayStyle, NextReportsTheSelectedCard) {
    Page p;
    p.notified.clear();
    CtlSendMsg85(p.Child(NEXT));  // nothing picked since the page opened: card 0
    p.Key(30);                    // Right: the player-versus-player card
    CtlSendMsg85(p.Child(NEXT));
    p.Key(30);  // Right again wraps to the first card
    CallLogTake();
    CtlSendMsg85(p.Child(NEXT));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Sound(175328,8258)"}));  // the click, not loud
    EXPECT_EQ(p.notified, (Notes{{UI_PLAY_STYLE_NOTIFY_CHOSEN, 0}, {UI_PLAY_STYLE_NOTIFY_CHOSEN, 1},
                                 {UI_PLAY_STYLE_NOTIFY_CHOSEN, 0}}));
    EXPECT_TRUE(FrameIsEnabled(p.page));
}

TEST(UiPlayStyle, AnActivatingClickConfirmsTheCard) {
    Page p;
    const uint32_t cards = p.Child(CARDS);
    Place(cards, {0.0f, 0.0f, Screen().x, Screen().y});
    FrameSizedMsg sized = {Screen().x, Screen().y, {0.0f, 0.0f, Screen().x, Screen().y}};
    Send(cards, FRAME_MSG_SIZED, &sized, nullptr);
    for (int i = 0; i < 40; ++i) {
        float seconds = 0.05f;
        Send(cards, FRAME_MSG_PREPARE, &seconds, nullptr);
    }
    FrameGamepadSnapMsg answer = {0, FRAME_GAMEPAD_SNAP_NO_POINT, FRAME_GAMEPAD_SNAP_NO_POINT, 0, 0, 0};
    MathVec2 point = {1.0f, 0.0f};
    Send(cards, FRAME_MSG_GAMEPAD_SNAP, &point, &answer);
    p.notified.clear();
    FrameMouseMsg click = {};
    click.x = answer.x;
    click.y = answer.y;
    Send(cards, FRAME_MSG_MOUSE_DOWN, &click, nullptr);  // a plain click only selects
    EXPECT_TRUE(p.notified.empty());
    click.source = FRAME_POINTER_DOUBLE_CLICK;
    CallLogTake();
    Send(cards, FRAME_MSG_MOUSE_DOWN, &click, nullptr);
    EXPECT_EQ(p.notified, (Notes{{UI_PLAY_STYLE_NOTIFY_CHOSEN, 1}}));
    // The card's own select sound; the page adds no click.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Sound(175330,8258)"}));
}

// Shown again (after character creation ran over it), the page's cards fly in anew.
TEST(UiPlayStyle, ShowingThePageAgainRestartsTheFlyIn) {
    Page p;
    auto arrivals = [&]() {
        for (int i = 0; i < 20; ++i) {
            float seconds = 0.05f;
            Send(p.Child(CARDS), FRAME_MSG_PREPARE, &seconds, nullptr);
        }
        uint32_t count = 0;
        for (const std::string& sound : Sounds()) count += sound == "Sound(175326,8258)";
        return count;
    };
    Sounds();
    EXPECT_EQ(arrivals(), 2u);
    EXPECT_EQ(arrivals(), 0u);
    FrameShow(p.page, false);
    FrameShow(p.page, true);
    EXPECT_EQ(arrivals(), 2u);
}

TEST(UiPlayStyle, BackNotifiesAndDisablesThePage) {
    Page p;
    p.notified.clear();
    CtlSendMsg85(p.Child(BACK));
    EXPECT_EQ(p.notified, (Notes{{UI_PLAY_STYLE_NOTIFY_BACK, 0}}));
    EXPECT_FALSE(FrameIsEnabled(p.page));
}

}  // namespace
