#include "Game/Ui/Game/GmNpc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Services/Url.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/UiContext.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"

// The NPC interaction window inside the game view: the dialogue the character client posts,
// the choices that follow it, and the one answer that goes back (logged by the fakes as
// "DialogChoice(id)" for an agent, "GadgetChoice(id)" for a gadget).

namespace {

constexpr uint32_t UI_MSG_NPC_INTERACT = 0x100000a6;
constexpr uint32_t URL_STORE_ID = 48;  // a fixed https address of the table
constexpr uint32_t SPEAKER = 7;

const char16_t* Literal(Array<char16_t>* buffer, const char16_t* text) {
    return TextCodeFormatToBuffer(buffer, 8, TEXT_PARAM_STR1, text, TEXT_PARAM_END);
}

struct Dialogue {
    CFrameDriverHarness h;
    uint32_t view = 0;
    explicit Dialogue(uint32_t speakerKind = 1, uint32_t agent = SPEAKER) {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeUiPrefWindows = {};
        g_fakeGmView = {};
        g_fakeGmCamMode = {};
        g_fakeGmCamMode.agents[SPEAKER] = {};
        FakeUiRegisterTextFilesOnce();
        UiContextCreate();
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
        Array<char16_t> text;
        GmNpcInteractParam record = {speakerKind, agent, Literal(&text, u"Hello")};
        FrameBroadcastMsg(UI_MSG_NPC_INTERACT, &record, nullptr);
        CallLogTake();
    }
    ~Dialogue() {
        FrameDestroy(view);
        UiContextDestroy();
    }
    uint32_t Window() const { return FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_NPC_INTERACT); }
    uint32_t Body() const { return GmNpcInteractGetBody(Window()); }
    void Choice(uint32_t kind, uint32_t id, uint32_t skill = 0) const {
        Array<char16_t> text;
        GmNpcChoice choice = {kind, Literal(&text, u"Choice"), id, skill};
        FrameBroadcastMsg(GM_NPC_UI_MSG_CHOICE, &choice, nullptr);
    }
    // The body's choice buttons in child order.
    std::vector<uint32_t> Buttons() const {
        std::vector<uint32_t> out;
        const uint32_t body = Body();
        for (uint32_t c = FrameGetRelated(body, FRAME_RELATION_CHILD_FIRST, 0); c;
             c = FrameGetRelated(body, FRAME_RELATION_CHILD_NEXT, c))
            if (FrameGetChildCode(c) == GM_NPC_BODY_CHILD_CHOICE) out.push_back(c);
        return out;
    }
    void Click(uint32_t button, uint32_t kind, uint32_t id, uint32_t skill = 0) const {
        GmNpcClick click = {kind, id, skill};
        FrameNotifyParent(button, GM_NPC_BUTTON_NOTIFY_CLICK, &click, nullptr);
    }
};

std::string Calls() {
    std::string out;
    for (const std::string& call : CallLogTake()) out += (out.empty() ? "" : "; ") + call;
    return out;
}

std::string StoreUrl() {
    char url[256];
    UrlGet(URL_STORE_ID, sizeof url, url);
    return url;
}

}  // namespace

// The dialogue opens the window with its speaker's name line and the server's choices as
// buttons; however often the player clicks, one answer goes.
TEST(GmNpc, TwoClicksSendOneAnswer) {
    Dialogue d;
    ASSERT_NE(d.Window(), 0u);
    ASSERT_NE(d.Body(), 0u);
    EXPECT_NE(FrameGetChild(d.Window(), GM_NPC_CHILD_NAME), 0u);
    d.Choice(0, 5);
    d.Choice(1, 6);
    uint32_t count = 0;
    FrameSendMsg(d.Body(), GM_NPC_BODY_MSG_COUNT_CHOICES, nullptr, &count);
    EXPECT_EQ(count, 2u);
    const std::vector<uint32_t> buttons = d.Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    d.Click(buttons[1], 1, 6);
    d.Click(buttons[0], 0, 5);
    d.Click(buttons[1], 1, 6);
    EXPECT_EQ(Calls(), "DialogChoice(6)");
}

// A web-link choice answers once the root has opened that link's own address; an address
// opened for anything else answers nothing, and so does the root's word with no link waiting.
// The link's choice is still the one answer: a later click sends nothing.
TEST(GmNpc, LinkChoiceAnswersOnlyForItsOwnAddress) {
    Dialogue d;
    d.Choice(28, 9, URL_STORE_ID);
    d.Choice(0, 4);
    const std::vector<uint32_t> buttons = d.Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    FrameBroadcastMsg(GM_NPC_UI_MSG_URL_OPENED, (void*)"https://elsewhere.example/", nullptr);
    EXPECT_EQ(Calls(), "");
    d.Click(buttons[0], 28, 9, URL_STORE_ID);
    EXPECT_EQ(Calls(), "");
    FrameBroadcastMsg(GM_NPC_UI_MSG_URL_OPENED, (void*)"https://elsewhere.example/", nullptr);
    EXPECT_EQ(Calls(), "");
    const std::string store = StoreUrl();
    FrameBroadcastMsg(GM_NPC_UI_MSG_URL_CONFIRMED, (void*)store.c_str(), nullptr);
    EXPECT_EQ(Calls(), "DialogChoice(9)");
    FrameBroadcastMsg(GM_NPC_UI_MSG_URL_OPENED, (void*)store.c_str(), nullptr);
    d.Click(buttons[1], 0, 4);
    EXPECT_EQ(Calls(), "");
}

// A link that never opens leaves the answer to the next choice; a URL id the program does not
// know (from the server) opens nothing and is logged.
TEST(GmNpc, UnopenedOrUnknownLinksLeaveTheAnswerFree) {
    Dialogue d;
    d.Choice(28, 9, URL_STORE_ID);
    d.Choice(28, 10, URL_IDS + 3);
    d.Choice(0, 4);
    const std::vector<uint32_t> buttons = d.Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    d.Click(buttons[0], 28, 9, URL_STORE_ID);
    {
        CLogCapture log;
        d.Click(buttons[1], 28, 10, URL_IDS + 3);
        EXPECT_TRUE(log.Contains("not known"));
    }
    d.Click(buttons[2], 0, 4);
    EXPECT_EQ(Calls(), "DialogChoice(4)");
    const std::string store = StoreUrl();
    FrameBroadcastMsg(GM_NPC_UI_MSG_URL_OPENED, (void*)store.c_str(), nullptr);
    EXPECT_EQ(Calls(), "");
}

// A kind-12 choice becomes the window's bottom button, not a list entry, and answers through
// the body; a gadget's dialogue answers with the gadget's message; choice 128 closes.
TEST(GmNpc, BottomButtonGadgetAnswerAndClose) {
    Dialogue d(0);
    d.Choice(12, 3);
    EXPECT_TRUE(d.Buttons().empty());
    const uint32_t bottom = FrameGetChild(d.Window(), GM_NPC_CHILD_BOTTOM_BUTTON);
    ASSERT_NE(bottom, 0u);
    FrameNotifyParent(bottom, CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_EQ(Calls(), "GadgetChoice(3)");

    d.Choice(0, 128);
    const std::vector<uint32_t> buttons = d.Buttons();
    ASSERT_EQ(buttons.size(), 1u);
    d.Click(buttons[0], 0, 128);
    EXPECT_EQ(d.Window(), 0u);
}

// A speaker whose agent has no view gets no name line; a dialogue without text closes the
// window.
TEST(GmNpc, NoNameWithoutAViewAndEmptyTextCloses) {
    Dialogue d(1, 99);
    ASSERT_NE(d.Window(), 0u);
    EXPECT_EQ(FrameGetChild(d.Window(), GM_NPC_CHILD_NAME), 0u);
    GmNpcInteractParam empty = {1, SPEAKER, nullptr};
    FrameBroadcastMsg(UI_MSG_NPC_INTERACT, &empty, nullptr);
    EXPECT_EQ(d.Window(), 0u);
}
