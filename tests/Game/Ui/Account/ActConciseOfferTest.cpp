#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/GmApi.h"
#include "Game/Ui/UiScreens.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The concise skill text offer under a recording parent: what it shows of its example skill,
// and what each answer leaves in the account's preferences and tells the parent.

namespace {

constexpr uint32_t PREF_FLAG_OFFER_PENDING = 37, PREF_FLAG_CONCISE = 50;
constexpr uint32_t OFFER_CODE = 7;

struct Offer {
    CFrameDriverHarness h;
    uint32_t parent = 0;
    std::vector<uint32_t> notices;
    Offer() {
        FakeUiRegisterTextFilesOnce();
        FrameKit::PlaceRoot();
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->childCode == OFFER_CODE && n->notifyId >= FRAME_NOTIFY_EX) notices.push_back(n->notifyId);
        });
    }
    ~Offer() { FrameDestroy(parent); }
    uint32_t Dialog() const {
        const uint32_t dialog = FrameGetChild(parent, OFFER_CODE);
        return dialog && !FrameIsDestroying(dialog) ? dialog : 0u;
    }
};

std::u16string Coded(uint32_t frame) {
    Array<char16_t> text;
    CtlTextMlGetCodedText(frame, &text);
    return text.Count() ? std::u16string(text.Ptr()) : std::u16string();
}

}  // namespace

// The example is skill 345 by name, in its concise and its full wording, each under its own
// text; the two buttons carry their choices.
TEST(ActConciseOffer, ShowsTheExampleSkillInBothWordings) {
    g_fakeUiPrefs = {};
    Offer o;
    CallLogTake();
    ActDlgConciseSkillTextOffer(o.parent, OFFER_CODE);
    const uint32_t dialog = o.Dialog();
    ASSERT_NE(dialog, 0u);
    EXPECT_TRUE(FrameHasClass(dialog, UiCtlDlgProc));
    for (uint32_t code = 0; code < 5; ++code) EXPECT_NE(FrameGetChild(dialog, code), 0u) << code;
    const char16_t* name = TextCode(ConstSkillGet(345)->nameText);
    const std::u16string concise(TextCodeFormat(81868, TEXT_PARAM_CODED1, name, TEXT_PARAM_CODED2,
                                                GmApiSkillConciseText(345, true), TEXT_PARAM_END));
    EXPECT_EQ(Coded(FrameGetChild(dialog, ACT_CONCISE_OFFER_CONCISE)), concise);
    EXPECT_EQ(Coded(FrameGetChild(dialog, ACT_CONCISE_OFFER_QUESTION)), std::u16string(TextCode(81867)));
}

// Either button sets the account's choice, ends the offer, tells the parent and closes.
TEST(ActConciseOffer, EachAnswerSetsTheChoiceAndEndsTheOffer) {
    const struct {
        uint32_t button;
        uint32_t concise;
        uint32_t notice;
    } cases[] = {{ACT_CONCISE_OFFER_BTN_CONCISE, 1, 7}, {ACT_CONCISE_OFFER_BTN_FULL, 0, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        g_fakeUiPrefs = {};
        g_fakeUiPrefs.flags[PREF_FLAG_OFFER_PENDING] = 1;
        g_fakeUiPrefs.flags[PREF_FLAG_CONCISE] = 1 - c.concise;
        Offer o;
        ActDlgConciseSkillTextOffer(o.parent, OFFER_CODE);
        ASSERT_NE(o.Dialog(), 0u);
        FrameSendMsg(FrameGetChild(o.Dialog(), c.button), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_CONCISE], c.concise);
        EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_OFFER_PENDING], 0u);
        EXPECT_EQ(o.notices, std::vector<uint32_t>{c.notice});
        EXPECT_EQ(o.Dialog(), 0u);
    }
    g_fakeUiPrefs = {};
}
