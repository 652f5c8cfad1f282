#include "Game/Ui/UiUrl.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Base/Services/UrlTestHooks.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/UiLanguage.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// Addresses broadcast to a stand-in root that runs the root frame's URL path; the opener
// is a script that writes its one argument into a pipe the test reads.

namespace {

constexpr uint32_t FLAG_WARN_GENERIC = 67;
constexpr uint32_t FLAG_WARN_WIKI = 68;

class UiUrl : public testing::Test {
protected:
    void SetUp() override {
        // The dialog's texts resolve through the string files (missing here: they show empty).
        FakeUiRegisterTextFilesOnce();
        g_fakeUiPrefs = {};
        m_fifo = m_dir.Path("opened");
        m_script = m_dir.Path("opener");
        ASSERT_EQ(mkfifo(m_fifo.c_str(), 0600), 0);
        FILE* f = fopen(m_script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fprintf(f, "#!/bin/sh\nprintf '%%s|%%s\\n' \"$1\" \"$#\" > '%s'\n", m_fifo.c_str());
        fclose(f);
        ASSERT_EQ(chmod(m_script.c_str(), 0700), 0);
        m_fd = open(m_fifo.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(m_fd, 0);
        UrlTestSetOpener(m_script.c_str());
        h.Frames().On(0, UI_MSG_OPEN_URL,
                      [](const FrameMsgHdr* hdr, void* p1, void*) { UiUrlOnOpenMsg(hdr->frameId, (const char*)p1); });
        h.Frames().On(0, FRAME_MSG_NOTIFY, [](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->childCode == UI_URL_DIALOG_CODE) UiUrlOnDialogNotify(n->frameId, n->notifyId);
        });
        PlaceRootSize();
        m_root = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(m_root, UI_MSG_OPEN_URL);
    }
    void TearDown() override {
        UrlTestSetOpener(nullptr);
        if (m_fd >= 0) close(m_fd);
        g_fakeUiPrefs = {};
    }
    static void PlaceRootSize() { FrameKit::PlaceRoot(); }
    // The next line the opener wrote: "<argument>|<argument count>".
    std::string Opened() {
        std::string line;
        char c;
        while (true) {
            pollfd p = {m_fd, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0) {  // only a guard against a broken opener
                ADD_FAILURE() << "the opener never ran";
                return line;
            }
            if (read(m_fd, &c, 1) != 1) continue;
            if (c == '\n') return line;
            line.push_back(c);
        }
    }
    bool NothingOpened() {
        char c;
        return read(m_fd, &c, 1) != 1;
    }

    CFrameDriverHarness h;
    CTempDir m_dir;
    std::string m_fifo, m_script;
    int m_fd = -1;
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
