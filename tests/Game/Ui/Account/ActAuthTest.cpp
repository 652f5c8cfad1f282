#include "Game/Ui/Account/ActAccount.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Account/ActLogin.h"
#include "Game/Ui/UiScreens.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The password asked again and the security card's challenge, under a recording parent and
// driven as a player does; the network client's results are posted as it posts them.

namespace {

// What reached the clients below (the recording parent's lines and file requests left out).
std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const std::string& call : CallLogTake())
        if (call.rfind("A ", 0) != 0 && call.rfind("Download(", 0) != 0) calls.push_back(call);
    return calls;
}

constexpr uint32_t FORMS_FILE = 96337;
constexpr char16_t PASSWORD[] = u"correct horse 42";

void PostLogin(uint32_t error) {
    NetLoginRecord record = {};
    record.error = error;
    FrameAppEventMsg result = {NET_RESULT_LOGIN, 0, sizeof(record), &record};
    IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &result, nullptr);
}

void Type(uint32_t field, const char16_t* text) {
    for (; *text; ++text) {
        FrameCharMsg msg = {*text, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(field), FRAME_MSG_CHAR, &msg, nullptr);
    }
}

std::u16string Text(uint32_t field) {
    char16_t text[64] = {};
    CtlEditGetText(field, 64, text);
    return text;
}

void Click(uint32_t button) { FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr); }

class ActAuthFixture : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();
        FrameKit::PlaceRoot();
        FrameLoadFormFile(CTestArchive::Path(FORMS_FILE).c_str());
        g_fakeUiPrefs = {};
        m_parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->childCode != 0 || n->notifyId < FRAME_NOTIFY_EX) return;
            m_notices.push_back(n->notifyId);
            if (n->notifyId == ACT_MATRIX_NOTIFY_SUBMIT && n->p1) m_code = (const char16_t*)n->p1;
        });
        CallLogTake();
    }
    void TearDown() override { FrameDestroy(m_parent); }

    CTestArchive m_archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h;
    uint32_t m_parent = 0;
    std::vector<uint32_t> m_notices;
    std::u16string m_code;
};

using ActAuth = ActAuthFixture;
using ActMatrix = ActAuthFixture;

uint32_t PasswordField(uint32_t dialog) {
    return FrameGetChild(FrameGetChild(FrameGetChild(dialog, ACT_AUTH_HOST), 0), ACT_CTL_LOGIN_EDIT_PASSWORD);
}

}  // namespace

// The login's answers, one row each: success tells the parent, a cancel gives the dialog
// back at once, the others open their error box, and closing any box (3039's too) gives
// the dialog back.
TEST_F(ActAuth, LoginResultsAndTheirBoxes) {
    struct ResultCase {
        uint32_t error;
        uint32_t box;  // 0: none
        std::vector<std::string> calls;
        std::vector<uint32_t> notices;
        bool enabledAfter;
    };
    const ResultCase CASES[] = {
        {0, 0, {"PortalLogin"}, {ACT_AUTH_NOTIFY_ACCEPTED}, false},
        {1, 0, {"PortalLogin"}, {}, true},
        {11, ACT_AUTH_ERROR_ACCOUNT, {"PortalLogin"}, {}, false},
        {3039, ACT_AUTH_ERROR_247, {"PortalLogin"}, {}, false},
        {8, ACT_AUTH_ERROR, {"PortalLogin", "NetDisconnect"}, {}, false},
        {42, ACT_AUTH_ERROR, {"PortalLogin"}, {}, false},
    };
    for (const ResultCase& c : CASES) {
        SCOPED_TRACE(c.error);
        m_notices.clear();
        CLogCapture log;
        const uint32_t dialog = FrameCreate(m_parent, 0, 0, ActDlgAuthProc, nullptr, nullptr);
        const uint32_t login = FrameGetChild(dialog, ACT_AUTH_BTN_LOGIN);
        Type(PasswordField(dialog), PASSWORD);
        EXPECT_TRUE(FrameIsEnabled(login));
        Click(login);
        EXPECT_EQ(g_fakeUi.portalAccount, g_fakeUi.loginName);  // the account stays the logged-in one
        EXPECT_EQ(g_fakeUi.portalPassword, PASSWORD);
        EXPECT_FALSE(FrameIsEnabled(dialog));
        EXPECT_TRUE(FrameGetChild(dialog, ACT_AUTH_WAIT));
        PostLogin(c.error);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(m_notices, c.notices);
        EXPECT_FALSE(FrameGetChild(dialog, ACT_AUTH_WAIT));
        EXPECT_EQ(FrameIsEnabled(dialog), c.enabledAfter);
        if (c.box) {
            const uint32_t box = FrameGetChild(dialog, c.box);
            ASSERT_TRUE(box);
            FrameNotifyParent(box, 7, nullptr, nullptr);
            EXPECT_FALSE(FrameGetChild(dialog, c.box));
            EXPECT_TRUE(FrameIsEnabled(dialog));
        }
        // A result with no login running changes nothing.
        PostLogin(0);
        EXPECT_EQ(m_notices, c.notices);
        FrameDestroy(dialog);
        EXPECT_FALSE(log.Contains("correct horse"));
    }
}

TEST_F(ActAuth, CancelAndTheWaitBoxCancel) {
    const uint32_t dialog = FrameCreate(m_parent, 0, 0, ActDlgAuthProc, nullptr, nullptr);
    Click(FrameGetChild(dialog, ACT_AUTH_BTN_CANCEL));
    EXPECT_EQ(m_notices, (std::vector<uint32_t>{ACT_AUTH_NOTIFY_CANCELLED}));
    // Without a password nothing may be sent.
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(dialog, ACT_AUTH_BTN_LOGIN)));
    Type(PasswordField(dialog), PASSWORD);
    Click(FrameGetChild(dialog, ACT_AUTH_BTN_LOGIN));
    CallLogTake();
    FrameNotifyParent(FrameGetChild(dialog, ACT_AUTH_WAIT), 8, nullptr, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"NetCancel(1)"}));
    PostLogin(1);
    EXPECT_TRUE(FrameIsEnabled(dialog));
    FrameDestroy(dialog);
}

// The card's corners: numbers 0, 8, 72 and 80 are grid cells 11, 19, 91 and 99; a number
// past the card names none.
TEST_F(ActMatrix, ChallengeMarksItsCellsInOrder) {
    struct CellCase {
        uint32_t card, grid;
    };
    for (const CellCase& c : {CellCase{0, 11}, CellCase{8, 19}, CellCase{72, 91}, CellCase{80, 99},
                              CellCase{81, ACT_MATRIX_NO_CELL}, CellCase{0xFFFFFFFF, ACT_MATRIX_NO_CELL}})
        EXPECT_EQ(ActMatrixCardGridCell(c.card), c.grid) << c.card;

    const ActMatrixChallenge challenge = {{0, 80, 72}};
    const uint32_t dialog = FrameCreate(m_parent, 0, 0, ActMatrixCardProc, (void*)&challenge, nullptr);
    const uint32_t grid = FrameGetChild(dialog, ACT_MATRIX_GRID);
    ASSERT_TRUE(grid);
    for (uint32_t code = 0; code < 100; ++code) {
        uint32_t type = 99;
        FrameSendMsg(FrameGetChild(grid, code), ACT_MATRIX_CELL_MSG_GET_TYPE, nullptr, &type);
        const bool heading = code != 0 && (code < 10 || code % 10 == 0);
        const bool asked = code == 11 || code == 99 || code == 91;
        EXPECT_EQ(type, heading ? ACT_MATRIX_CELL_HEADING : asked ? ACT_MATRIX_CELL_CHALLENGED : ACT_MATRIX_CELL_PLAIN)
            << code;
    }
    FrameDestroy(dialog);
}

// The keypad stops at 31 characters, the keyboard at 32; submit hands the code on and
// empties the field; the clear key empties it too.
TEST_F(ActMatrix, CodeLengthsSubmitAndClear) {
    const uint32_t dialog = FrameCreate(m_parent, 0, 0, ActMatrixCardProc, nullptr, nullptr);
    const uint32_t edit = FrameGetChild(dialog, ACT_MATRIX_EDIT), submit = FrameGetChild(dialog, ACT_MATRIX_BTN_SUBMIT);
    const uint32_t keypad = FrameGetChild(dialog, ACT_MATRIX_KEYPAD);
    EXPECT_FALSE(FrameIsEnabled(submit));
    for (uint32_t i = 0; i < 40; ++i) Click(FrameGetChild(keypad, i % 10));
    EXPECT_EQ(Text(edit).size(), 31u);
    EXPECT_EQ(Text(edit).substr(0, 12), u"012345678901");
    EXPECT_TRUE(FrameIsEnabled(submit));
    Click(FrameGetChild(keypad, ACT_MATRIX_KEYPAD_CLEAR));
    EXPECT_EQ(Text(edit), u"");
    EXPECT_FALSE(FrameIsEnabled(submit));
    Type(edit, u"1234567890123456789012345678901234567890");
    EXPECT_EQ(Text(edit).size(), 32u);
    Click(submit);
    EXPECT_EQ(m_notices, (std::vector<uint32_t>{ACT_MATRIX_NOTIFY_SUBMIT}));
    EXPECT_EQ(m_code, u"12345678901234567890123456789012");
    EXPECT_EQ(Text(edit), u"");
    Click(FrameGetChild(dialog, ACT_MATRIX_BTN_CANCEL));
    EXPECT_EQ(m_notices.back(), ACT_MATRIX_NOTIFY_CANCEL);
    FrameDestroy(dialog);
}

// Every digit reaches every place about equally often over many layouts (a draw from the
// ten at every step would favour some orders), and each result is an order of the ten.
TEST(ActMatrixShuffle, EveryPlaceEquallyLikely) {
    constexpr uint32_t RUNS = 20000;
    uint32_t counts[10][10] = {};
    for (uint32_t run = 0; run < RUNS; ++run) {
        uint32_t position[10];
        ActMatrixCardShuffle(position);
        bool seen[10] = {};
        for (uint32_t digit = 0; digit < 10; ++digit) {
            ASSERT_LT(position[digit], 10u);
            ASSERT_FALSE(seen[position[digit]]);
            seen[position[digit]] = true;
            ++counts[digit][position[digit]];
        }
    }
    // 2000 expected per cell, standard deviation about 42: six of them either way.
    for (uint32_t digit = 0; digit < 10; ++digit)
        for (uint32_t place = 0; place < 10; ++place) {
            EXPECT_GT(counts[digit][place], 1750u) << digit << " at " << place;
            EXPECT_LT(counts[digit][place], 2250u) << digit << " at " << place;
        }
}
