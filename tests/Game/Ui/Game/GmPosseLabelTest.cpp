#include "Game/Ui/Game/Controls/GmPosseLabel.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"

// The posse label's name and profession line, by the kind of agent it shows.

namespace {

constexpr uint32_t CHARACTER = 219, GADGET = 512, MONSTER = 1;

std::u16string Coded(uint32_t frame) {
    Array<char16_t> text;
    CtlTextMlGetCodedText(frame, &text);
    return text.Count() ? std::u16string(text.Ptr()) : std::u16string();
}

std::u16string Shown(uint32_t frame) {
    Array<char16_t> text;
    CtlTextMlGetText(frame, &text);
    return text.Count() ? std::u16string(text.Ptr()) : std::u16string();
}

struct Label {
    CFrameDriverHarness h;
    uint32_t label = 0;
    explicit Label(uint32_t style = 0) {
        FakeUiRegisterTextFilesOnce();
        label = FrameCreate(0, style, 1, GmPosseLabelProc, nullptr, nullptr);
    }
    ~Label() { FrameDestroy(label); }
    uint32_t Name() const { return FrameGetChild(label, GM_POSSE_LABEL_CHILD_NAME); }
    uint32_t Professions() const { return FrameGetChild(label, GM_POSSE_LABEL_CHILD_PROFESSIONS); }
};

}  // namespace

// A player's name may hold anything the player typed: it shows as it stands, never as markup,
// and never as the client's coded form of it.
TEST(GmPosseLabel, PlayerNamesArePlainText) {
    g_fakeGmView = {};
    g_fakeGmView.playerName = u"<c=#ff0000>Ann</c>";
    const std::u16string coded = TextCodeFormat(2729, TEXT_PARAM_STR1, g_fakeGmView.playerName, TEXT_PARAM_END);
    g_fakeGmView.codedPlayerName = coded.c_str();
    g_fakeGmView.playerAgent = 5;
    g_fakeGmView.agentType = CHARACTER;
    Label l;
    FrameSendMsg(l.label, GM_POSSE_LABEL_MSG_SET_PLAYER, (void*)(uintptr_t)3, nullptr);
    EXPECT_EQ(Shown(l.Name()), u"<c=#ff0000>Ann</c>");
}

// A monster's label names only gadgets (and items); its profession line is text 1. A
// character's line carries its professions and level, and its coded name is decoded.
TEST(GmPosseLabel, NameAndLineByAgentKind) {
    struct Case {
        uint32_t type;
        bool named;
    };
    for (const Case& c : {Case{GADGET, true}, Case{MONSTER, false}}) {
        SCOPED_TRACE(c.type);
        g_fakeGmView = {};
        g_fakeGmView.agentType = c.type;
        Label l;
        FrameSendMsg(l.label, GM_POSSE_LABEL_MSG_SET_AGENT, (void*)(uintptr_t)9, nullptr);
        EXPECT_EQ(Shown(l.Name()) == u"Chest", c.named);
        EXPECT_EQ(Coded(l.Professions()), std::u16string(TextCode(1)));
    }
    g_fakeGmView = {};
    g_fakeGmView.agentType = CHARACTER;
    g_fakeGmView.level = 20;
    g_fakeGmView.primary = 1;
    Label l;
    FrameSendMsg(l.label, GM_POSSE_LABEL_MSG_SET_AGENT, (void*)(uintptr_t)9, nullptr);
    EXPECT_NE(Coded(l.Professions()), std::u16string(TextCode(1)));
    // The character's name is coded text, decoded as such.
    EXPECT_EQ(Coded(l.Name()), std::u16string(TextCode(3)));
    // Hidden, the label keeps its text until shown again.
    FrameSendMsg(l.label, GM_POSSE_LABEL_MSG_SHOW, nullptr, nullptr);
    g_fakeGmView.level = 3;
    const std::u16string before = Coded(l.Professions());
    uint32_t note[2] = {9, 3};
    FrameBroadcastMsg(0x10000014, note, nullptr);
    EXPECT_EQ(Coded(l.Professions()), before);
    FrameSendMsg(l.label, GM_POSSE_LABEL_MSG_SHOW, (void*)1, nullptr);
    EXPECT_NE(Coded(l.Professions()), before);
}
