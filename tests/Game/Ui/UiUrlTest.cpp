#include "Game/Ui/UiUrl.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Base/Services/Url.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Game/Ui/UiCtlUrl.h"
#include "Game/Ui/UiLanguage.h"
#include "support/FakeUrlOpener.h"
#include "support/FrameHarnessText.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// Addresses broadcast to a stand-in root that runs the root frame's URL path, opened by the
// stand-in opener.

namespace {

constexpr uint32_t FLAG_WARN_GENERIC = 67;
constexpr uint32_t FLAG_WARN_WIKI = 68;

class UiUrl : public testing::Test {
protected:
    void SetUp() override {
        // The dialog's texts resolve through the string files (missing here: they show empty).
        FakeUiRegisterTextFilesOnce();
        g_fakeUiPrefs = {};
        h.Frames().On(0, UI_MSG_OPEN_URL,
                      [](const FrameMsgHdr* hdr, void* p1, void* p2) {
                          UiUrlOnOpenMsg(hdr->frameId, (const char*)p1, (uint32_t)(uintptr_t)p2);
                      });
        h.Frames().On(0, FRAME_MSG_NOTIFY, [](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->childCode == UI_URL_DIALOG_CODE) UiUrlOnDialogNotify(n->frameId, n->notifyId);
        });
        PlaceRootSize();
        m_root = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(m_root, UI_MSG_OPEN_URL);
    }
    void TearDown() override {
        g_fakeUiPrefs = {};
    }
    static void PlaceRootSize() { FrameKit::PlaceRoot(); }
    std::string Opened() { return m_opener.Opened(); }
    bool NothingOpened() { return m_opener.NothingOpened(); }

    CFrameDriverHarness h;
    CFakeUrlOpener m_opener;
    uint32_t m_root = 0;
};

}  // namespace

TEST_F(UiUrl, HttpAndHttpsOpenAsOneArgument) {
    for (const char* url : {"https://www.example.com/a?b=c&d=e", "http://wiki.example.com/x", "HTTPS://Example.com"}) {
        SCOPED_TRACE(url);
        UiOpenUrlA(url);
        EXPECT_EQ(Opened(), std::string(url) + "|1");
    }
    UiOpenUrlW(u"https://www.example.com/\u00e9");
    EXPECT_EQ(Opened(), "https://www.example.com/\xc3\xa9|1");
}

// Anything but an http or https address never reaches the opener, whatever sent it.
TEST_F(UiUrl, OtherSchemesAndEmptyAddressesAreRefused) {
    CLogCapture log;
    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "", "https://", "http:///x", "ftp://a.b",
                            "-help", "https://a.b/ c", "https://a.b/\nc"}) {
        SCOPED_TRACE(url);
        UiOpenUrlA(url);
        EXPECT_FALSE(FrameGetChild(m_root, UI_URL_DIALOG_CODE));
    }
    UiOpenUrlA(nullptr);
    UiOpenUrlW(u"");
    UiOpenUrlA("https://ok.example.com");  // a marker: the pipe holds it alone
    EXPECT_EQ(Opened(), "https://ok.example.com|1");
    EXPECT_TRUE(NothingOpened());
    EXPECT_TRUE(log.Contains("refused"));
}

// With the warning on, the address waits in the warning dialog: cancelling opens nothing,
// accepting with the box ticked opens it and turns that warning off.
TEST_F(UiUrl, WarningDialogCancelsOrOpens) {
    g_fakeUiPrefs.flags[FLAG_WARN_GENERIC] = 1;
    g_fakeUiPrefs.flags[FLAG_WARN_WIKI] = 1;
    UiOpenUrlA("https://www.example.com/page");
    uint32_t dialog = FrameGetChild(m_root, UI_URL_DIALOG_CODE);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(FrameHasClass(dialog, UiCtlDlgProc));
    FrameNotifyParent(dialog, DLG_MSG_NOTIFY_CANCEL, nullptr, nullptr);
    FrameDestroy(dialog);
    EXPECT_TRUE(NothingOpened());

    UiOpenUrlA("https://wiki.example.com/page");
    dialog = FrameGetChild(m_root, UI_URL_DIALOG_CODE);
    ASSERT_TRUE(dialog);
    FrameSendMsg(dialog, DLG_MSG_SET_CHECKED, (void*)1, nullptr);
    FrameNotifyParent(dialog, DLG_MSG_NOTIFY_OK, nullptr, nullptr);
    EXPECT_EQ(Opened(), "https://wiki.example.com/page|1");
    EXPECT_EQ(g_fakeUiPrefs.flags[FLAG_WARN_WIKI], 0u);
    EXPECT_EQ(g_fakeUiPrefs.flags[FLAG_WARN_GENERIC], 1u);
    FrameDestroy(dialog);
}

TEST(UiUrlDeath, IdsOutsideTheTable) {
    EXPECT_DEATH(UiOpenUrl(0), "URL_ID_NONE");
    EXPECT_DEATH(UiOpenUrl(52), "URL_IDS");
}

TEST(UiUrlHost, HostOfAnOpenableAddress) {
    struct HostCase {
        const char* url;
        const char* host;  // null: refused
    };
    const HostCase CASES[] = {
        {"https://news.example.com/a?b#c", "news.example.com"},
        {"http://Example.com:8080", "Example.com"},
        {"https://good.example.com@evil.example.net/x", "evil.example.net"},  // a user name is not the host
        {"https://a@b@c.example.org", "c.example.org"},
        {"https://[::1]:443/", "[::1]"},
        {"https://user@/x", nullptr},
        {"file:///etc/passwd", nullptr},
        {"https:///x", nullptr},
    };
    for (const HostCase& c : CASES) {
        SCOPED_TRACE(c.url);
        char host[64];
        EXPECT_EQ(UiUrlGetHost(c.url, host, sizeof host), c.host != nullptr);
        if (c.host) { EXPECT_STREQ(host, c.host); }
    }
}

// An address that must be confirmed waits in the warning even with the warnings turned off,
// and the warning names where it leads; anything but http or https never gets that far.
TEST_F(UiUrl, ConfirmedAddressesAlwaysAskAndNameTheHost) {
    CLogCapture log;
    UiOpenUrlConfirmW(u"file:///etc/passwd");
    UiOpenUrlConfirmW(u"javascript:alert(1)");
    UiOpenUrlConfirmW(nullptr);
    EXPECT_FALSE(FrameGetChild(m_root, UI_URL_DIALOG_CODE));
    EXPECT_TRUE(log.Contains("file:///etc/passwd"));

    UiOpenUrlConfirmW(u"https://good.example.com@evil.example.net/page");
    uint32_t dialog = FrameGetChild(m_root, UI_URL_DIALOG_CODE);
    ASSERT_TRUE(dialog);
    Array<char16_t> text;
    CtlTextMlGetCodedText(CtlViewGetPage(FrameGetChild(dialog, DLG_MSG_CODE_TEXT)), &text);
    EXPECT_NE(FrameTestReadableText(text.Ptr()).find("8{\"evil.example.net\"}"), std::string::npos)
        << FrameTestReadableText(text.Ptr());
    EXPECT_TRUE(NothingOpened());
    FrameNotifyParent(dialog, DLG_MSG_NOTIFY_OK, nullptr, nullptr);
    EXPECT_EQ(Opened(), "https://good.example.com@evil.example.net/page|1");
    FrameDestroy(dialog);
}

// The link control opens its row's page through the same rule, and message 96 moves it to
// another row.
TEST_F(UiUrl, LinkControlOpensItsRowsPage) {
    const uint32_t link = FrameCreate(m_root, 0, 1, UiCtlUrlProc, (void*)(uintptr_t)13, nullptr);
    char expected[256];
    UrlGet(UiCtlUrlGetUrlId(13), sizeof(expected), expected);
    EXPECT_EQ(UiCtlUrlGetUrlId(13), 17u);
    FrameSendMsg(link, CTL_TEXT_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(Opened(), std::string(expected) + "|1");

    FrameSendMsg(link, UI_CTL_URL_MSG_SET, (void*)(uintptr_t)0, nullptr);
    UrlGet(UiCtlUrlGetUrlId(0), sizeof(expected), expected);
    FrameSendMsg(link, CTL_TEXT_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(Opened(), std::string(expected) + "|1");
    EXPECT_EQ(UiCtlUrlGetTextId(0), 40153u);
    EXPECT_EQ(UiCtlUrlGetTextId(25), 87523u);
    FrameDestroy(link);
}

TEST(UiUrlDeath, LinkRowPastTheTable) {
    EXPECT_DEATH(UiCtlUrlGetUrlId(26), "url < arrsize");
}
