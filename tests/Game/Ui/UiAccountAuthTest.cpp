#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Account/ActAccountPages.h"
#include "Game/Ui/UiScreens.h"
#include "Net/GameLib/GmName.h"
#include "UiAuthTestSupport.h"
#include "support/InChild.h"

// The account requests on the real network client against the fake authentication server:
// the creation wizard typed into as a player does, whose request the client refuses itself
// (accounts are made on the account site), and the password change the account page asks
// for, which goes to the server as a proof of the old password and the new one's digest,
// typed into the edit page's password page as a player does, and the address change typed
// into its address page.

using namespace GcTest;

namespace {

constexpr uint32_t T0 = 500000;
constexpr uint16_t MSG_RESULT = 3;
constexpr uint32_t MSG_CHANGE_PASS = 25, MSG_CHANGE_NAME = 5;

void Type(uint32_t field, const char16_t* text) {
    for (; *text; ++text) {
        FrameCharMsg msg = {*text, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(field), FRAME_MSG_CHAR, &msg, nullptr);
    }
}
void Click(uint32_t button) { FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr); }

// The coded text of a message box the page opened as its child `code`.
std::u16string BoxText(uint32_t page, uint32_t code) {
    Array<char16_t> coded;
    CtlTextMlGetCodedText(FrameGetChild(FrameGetChild(FrameGetChild(page, code), 0), DLG_MSG_CODE_TEXT), &coded);
    return coded.Count() ? std::u16string(coded.Ptr()) : std::u16string();
}

}  // namespace

TEST(UiAccountAuth, CreationIsRefusedWithoutAMessageAndShowsTheError) {
    EXPECT_IN_CHILD({
        UiAuthSession session(T0);
        EventAddHandler(EVENT_APP, FrameOnAppEvent, 0);  // the results reach the page's frames
        const uint32_t page = FrameCreate(0, 0, 0, AcctCreateProc, nullptr, nullptr);
        Click(FrameGetChild(FrameGetChild(page, ACT_CREATE_LOGIN), ACT_CREATE_LOGIN_BTN_CREATE));
        Click(FrameGetChild(page, ACT_CREATE_BTN_NEXT));
        const uint32_t email = FrameGetChild(page, ACT_CREATE_EMAIL);
        ASSERT_TRUE(email);
        Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_EMAIL), u"new@example.com");
        Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_EMAIL_VERIFY), u"new@example.com");
        Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_PASSWORD), u"sesame-42");
        Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_PASSWORD_VERIFY), u"sesame-42");
        ASSERT_TRUE(FrameIsEnabled(FrameGetChild(page, ACT_CREATE_BTN_CREATE)));
        Click(FrameGetChild(page, ACT_CREATE_BTN_CREATE));
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_ACCOUNT_CREATE));
        GcTest::Frame();
        EXPECT_TRUE(session.auth.IsQuiet());
        EXPECT_FALSE(FrameGetChild(page, ACT_CREATE_WAIT));
        EXPECT_TRUE(FrameGetChild(page, ACT_CREATE_ERROR));
        EXPECT_FALSE(Log().Contains("sesame"));
        FrameDestroy(page);
    });
}

// The change carries no password: a proof made from the old one's digest and the new one's
// digest; the server's answer comes back as the change's result.
TEST(UiAccountAuth, PasswordChangeSendsDigestsAndPostsTheAnswer) {
    EXPECT_IN_CHILD({
        UiAuthSession session(T0);
        FakeGcServer& auth = session.auth;
        NetGameClientAccountChangePass(u"old-secret", u"new-secret-7");
        FakeGcMessage asked = NextRequest(&auth);
        ASSERT_EQ(asked.id, MSG_CHANGE_PASS);
        ASSERT_EQ(asked.values.size(), 2u);  // transaction, salt
        ASSERT_EQ(asked.bytes.size(), 2u);   // proof, new digest
        uint8_t digest[20];
        GmCredentialDigest(u"", u"new-secret-7", digest);
        EXPECT_EQ(asked.bytes[1], std::string((const char*)digest, sizeof(digest)));
        const std::u16string typed = u"secret";  // as the passwords would travel, 16-bit
        EXPECT_EQ(asked.wire.find(std::string((const char*)typed.data(), typed.size() * 2)), std::string::npos);
        ASSERT_TRUE(auth.Send(FakeGcWriter(MSG_RESULT).U32(asked.values[0]).U32(7)));
        EXPECT_EQ(WaitError(NET_RESULT_CHANGE_PASS), 7u);
        EXPECT_FALSE(Log().Contains("secret"));
    });
}

// The edit page's password page, reached from the menu: the typed change goes to the server
// as digests, none of the typed passwords on the wire or in the log; the server's 0 shows
// the page's "password changed" box, another answer the error box.
TEST(UiAccountAuth, PasswordPageChangesThePasswordOnTheServer) {
    EXPECT_IN_CHILD({
        UiAuthSession session(T0);
        FakeGcServer& auth = session.auth;
        EventAddHandler(EVENT_APP, FrameOnAppEvent, 0);
        const uint32_t page = FrameCreate(0, 0, 0, AcctEditProc, nullptr, nullptr);
        Click(FrameGetChild(page, ACT_EDIT_BTN_PASSWORD));
        Click(FrameGetChild(page, ACT_EDIT_BTN_NEXT));
        const uint32_t form = FrameGetChild(page, ACT_EDIT_FORM_PASSWORD), change = FrameGetChild(page, ACT_EDIT_BTN_CHANGE);
        ASSERT_TRUE(form);
        Type(FrameGetChild(form, 0), u"old-secret");
        Type(FrameGetChild(form, 1), u"new-secret-7");
        Type(FrameGetChild(form, 2), u"new-secret-7");
        ASSERT_TRUE(FrameIsEnabled(change));
        const uint32_t answers[] = {0, 7};
        for (uint32_t answer : answers) {
            SCOPED_TRACE(answer);
            Click(change);
            EXPECT_TRUE(FrameGetChild(page, ACT_EDIT_WAIT_PASSWORD));
            FakeGcMessage asked = NextRequest(&auth);
            ASSERT_EQ(asked.id, MSG_CHANGE_PASS);
            ASSERT_EQ(asked.bytes.size(), 2u);
            uint8_t digest[20];
            GmCredentialDigest(u"", u"new-secret-7", digest);
            EXPECT_EQ(asked.bytes[1], std::string((const char*)digest, sizeof(digest)));
            const std::u16string typed = u"secret";
            EXPECT_EQ(asked.wire.find(std::string((const char*)typed.data(), typed.size() * 2)), std::string::npos);
            ASSERT_TRUE(auth.Send(FakeGcWriter(MSG_RESULT).U32(asked.values[0]).U32(answer)));
            ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_CHANGE_PASS));
            GcTest::Frame();
            EXPECT_FALSE(FrameGetChild(page, ACT_EDIT_WAIT_PASSWORD));
            if (answer == 0) {
                EXPECT_EQ(BoxText(page, ACT_EDIT_INFO), std::u16string(TextCode(323)));
                EXPECT_FALSE(FrameGetChild(page, ACT_EDIT_ERROR));
                EXPECT_TRUE(FrameIsEnabled(change));  // the page is given back for another change
            } else {
                EXPECT_TRUE(FrameGetChild(page, ACT_EDIT_ERROR));
            }
        }
        EXPECT_FALSE(Log().Contains("secret"));
        FrameDestroy(page);
    });
}

// The edit page's address change, reached from the menu's account name choice: the new
// address goes to the server with digests of the password under the current and the new
// name, never the password; the server's 0 shows the box naming both addresses.
TEST(UiAccountAuth, AddressPageChangesTheAccountNameOnTheServer) {
    EXPECT_IN_CHILD({
        UiAuthSession session(T0);
        FakeGcServer& auth = session.auth;
        EventAddHandler(EVENT_APP, FrameOnAppEvent, 0);
        const uint32_t page = FrameCreate(0, 0, 0, AcctEditProc, nullptr, nullptr);
        Click(FrameGetChild(page, ACT_EDIT_BTN_ACCOUNT_NAME));
        Click(FrameGetChild(page, ACT_EDIT_BTN_NEXT));
        const uint32_t form = FrameGetChild(page, ACT_EDIT_FORM_EMAIL);
        ASSERT_TRUE(form);
        Type(FrameGetChild(form, 0), u"New@Example.com");
        Type(FrameGetChild(form, 1), u"New@Example.com");
        Type(FrameGetChild(form, 2), u"sesame-42");
        Click(FrameGetChild(page, ACT_EDIT_BTN_CHANGE));
        EXPECT_TRUE(FrameGetChild(page, ACT_EDIT_WAIT_EMAIL));
        FakeGcMessage asked = NextRequest(&auth);
        ASSERT_EQ(asked.id, MSG_CHANGE_NAME);
        ASSERT_EQ(asked.bytes.size(), 2u);  // proof, new digest
        ASSERT_EQ(asked.texts.size(), 1u);
        EXPECT_EQ(asked.texts[0], u"New@Example.com");
        uint8_t digest[20];
        GmCredentialDigest(u"New@Example.com", u"sesame-42", digest);
        EXPECT_EQ(asked.bytes[1], std::string((const char*)digest, sizeof(digest)));
        const std::u16string typed = u"sesame";
        EXPECT_EQ(asked.wire.find(std::string((const char*)typed.data(), typed.size() * 2)), std::string::npos);
        ASSERT_TRUE(auth.Send(FakeGcWriter(MSG_RESULT).U32(asked.values[0]).U32(0)));
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_CHANGE_NAME));
        GcTest::Frame();
        EXPECT_FALSE(FrameGetChild(page, ACT_EDIT_WAIT_EMAIL));
        // Both names as the client keeps them, lower-cased; no login happened, so the old is empty.
        EXPECT_EQ(BoxText(page, ACT_EDIT_INFO),
                  std::u16string(TextCodeFormat(314, TEXT_PARAM_STR1, u"", TEXT_PARAM_STR2, u"new@example.com",
                                                TEXT_PARAM_END)));
        EXPECT_FALSE(Log().Contains("sesame"));
        FrameDestroy(page);
    });
}
