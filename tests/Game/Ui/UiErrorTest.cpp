#include "Game/Ui/UiError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Base/Rtl/Str.h"
#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextStrings.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/UiLanguage.h"
#include "Game/Ui/UiScreens.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// Error texts read as "id{params}" (support/FrameHarnessText.h).

namespace {

constexpr uint32_t FLAG_HIDE_ACCOUNT_NAME = 107;

struct Shown {
    std::string text;
    uint32_t number;
};

Shown Text(uint32_t kind, const UiErrorRecord& r) {
    Shown s;
    s.text = FrameTestReadableText(UiErrorGetText(kind, &r, &s.number));
    return s;
}

// What the boxes tell a parent of class 0, as "7 8 ".
void HearNotifications(CFrameDriverHarness& h, std::string* heard) {
    h.Frames().On(0, FRAME_MSG_NOTIFY, [heard](const FrameMsgHdr*, void* p1, void*) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId >= FRAME_NOTIFY_EX) *heard += std::to_string(n->notifyId) + " ";
    });
}

UiErrorRecord Record(uint32_t code) {
    UiErrorRecord r = {};
    r.code = code;
    return r;
}

}  // namespace

// Hours round up, at least one; from 8760 hours the refusal is permanent by ban type.
TEST(UiError, RefusalByTime) {
    struct Case {
        uint32_t minutes, banType;
        const char* want;
    } cases[] = {
        {0, 4, "1271{}"},       {1, 1, "1319{1}"},      {59, 2, "1321{1}"},
        {61, 6, "1317{2}"},     {600, 99, "1323{10}"},  {525541, 4, "1315{}"},
        {525600, 99, "1310{}"}, {525599, 17, "1312{}"}, {120, 25, "79423{81877{2}}"},
        // Minutes near the top of 32 bits round up without wrapping to a short ban.
        {0xFFFFFFFFu, 4, "1315{}"}, {0xFFFFFFC5u, 4, "1315{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minutes << " minutes, ban " << c.banType);
        UiErrorRecord r = Record(45);
        r.minutes = c.minutes;
        r.banType = c.banType;
        Shown s = Text(14, r);
        EXPECT_EQ(s.text, c.want);
        EXPECT_EQ(s.number, 45u);
    }
}

// The store's detail codes: a known detail its text, a gap or a detail past the table the
// generic text; the number shown is always code x 10000 + detail.
TEST(UiError, StoreDetails) {
    struct Case {
        uint32_t kind, code, detail;
        const char* want;
        uint32_t number;
    } cases[] = {
        {55, 175, 1022, "38529{}", 1751022}, {59, 179, 1001, "39379{}", 1791001}, {55, 175, 1008, "39386{}", 1751008},
        {55, 175, 1346, "81472{}", 1751346}, {55, 175, 1033, "1272{}", 1751033},  {55, 175, 1347, "1272{}", 1751347},
        {59, 179, 0, "1272{}", 1790000},     {55, 173, 0, "40825{}", 173},        {55, 5, 1022, "1258{}", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.code << "/" << c.detail);
        UiErrorRecord r = Record(c.code);
        r.detail = c.detail;
        Shown s = Text(c.kind, r);
        EXPECT_EQ(s.text, c.want);
        EXPECT_EQ(s.number, c.number);
    }
}

// A store text this client holds no text for (here: stored enciphered, which codes as the
// empty text) falls back to the generic one; the number shown stays as it was. The count is
// the program's own, so the other tests of the process code as before.
TEST(UiError, StoreTextsWithoutTextFallBackToTheGenericText) {
    static uint32_t bits[TEXTSTRS / 32 + 1];
    bits[41252 / 32] |= 1u << (41252 % 32);
    bits[81466 / 32] |= 1u << (81466 % 32);
    TextSetStringCount(TEXTSTRS, bits);
    struct Case {
        uint32_t code, detail;
        const char* want;
        uint32_t number;
    } const cases[] = {
        {174, 0, "1272{}", 174},
        {173, 0, "40825{}", 173},
        {175, 1340, "1272{}", 1751340},
        {175, 1341, "81467{}", 1751341},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << "/" << c.detail);
        UiErrorRecord r = Record(c.code);
        r.detail = c.detail;
        Shown s = Text(55, r);
        EXPECT_EQ(s.text, c.want);
        EXPECT_EQ(s.number, c.number);
    }
    EXPECT_FALSE(TextIdHasText(TEXTSTRS));  // past the count
}

// Names show as stars while the player hides them.
TEST(UiError, HiddenNames) {
    g_fakeUiPrefs = {};
    UiErrorRecord r = Record(21);
    StrCopy(r.name, u"Ann", 20);
    EXPECT_EQ(Text(18, r).text, "1277{\"Ann\"}");
    g_fakeUiPrefs.flags[FLAG_HIDE_ACCOUNT_NAME] = 1;
    EXPECT_EQ(Text(18, r).text, "1277{\"********\"}");
    r.code = 244;
    EXPECT_EQ(Text(14, r).text, "99708{\"********\"}");
    g_fakeUiPrefs = {};
}

// A kind or code outside the tables shows the generic text with its own number.
TEST(UiError, UnknownKindsAndCodesShowTheGenericText) {
    struct Case {
        uint32_t kind, code;
        const char* want;
    } cases[] = {{999, 77, "1272{}"}, {13, 999, "1272{}"}, {203, 5, "1258{}"},
                 {37, 232, "1272{}"}, {22, 3, "1262{}"},   {0, 128, "81872{81862{}}"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.code);
        Shown s = Text(c.kind, Record(c.code));
        EXPECT_EQ(s.text, c.want);
        EXPECT_EQ(s.number, c.code);
    }
    EXPECT_EQ(FrameTestReadableText(UiErrorFrameText(u"", 7)).substr(0, 5), "1240{");
}

// The server's address follows the text for the connection kinds; code 7 adds the stored
// reconnect address when it differs.
TEST(UiError, ServerSuffix) {
    g_fakeUi = {};
    UiErrorRecord r = Record(7);
    const uint8_t addr[8] = {2, 0, 0x17, 0xe0, 10, 0, 0, 1};
    memcpy(r.address, addr, sizeof(addr));
    EXPECT_EQ(Text(14, r).text, "1241{1257{},8{\"10.0.0.1:6112\"}}");
    EXPECT_EQ(Text(16, r).text, "1257{}");  // no address for this kind
    const uint8_t stored[8] = {2, 0, 0x17, 0xe1, 10, 0, 0, 2};
    memcpy(g_fakeUi.reconnectAddress, stored, sizeof(stored));
    EXPECT_EQ(Text(14, r).text, "38864{1257{},8{\"10.0.0.1:6112\"},8{\"10.0.0.2:6113\"}}");
    EXPECT_EQ(Text(16, r).text, "1241{1257{},8{\"10.0.0.2:6113\"}}");
    g_fakeUi = {};
}

// The boxes: each answer of the dialog reaches the caller as its notification and ends the
// box.
TEST(UiErrorBox, AnswersReachTheCaller) {
    FakeUiRegisterTextFilesOnce();
    struct Case {
        uint32_t code;
        uint32_t answer;  // what the dialog notifies
        const char* heard;
    } cases[] = {
        {5, DLG_MSG_NOTIFY_OK, "7 "},
        {104, DLG_MSG_NOTIFY_OK, "8 "},
        {104, DLG_MSG_NOTIFY_CANCEL, "7 "},
        {14, 7, "8 "},
        {14, 8, "7 "},
    };
    CFrameDriverHarness h;
    std::string heard;
    HearNotifications(h, &heard);
    uint32_t parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " answer " << c.answer);
        // The confirmation box's dialog shows the archive's texts.
        std::unique_ptr<CTestArchive> archive;
        if (c.code == 14) archive = std::make_unique<CTestArchive>(TV_CONTENT_ARCHIVE);
        heard.clear();
        uint32_t box = UiErrorShowCode(parent, 16, c.code);
        ASSERT_EQ(FrameGetChild(parent, 16), box);
        uint32_t dialog = FrameGetChild(box, 0);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(FrameHasClass(dialog, UiCtlDlgProc));
        EXPECT_EQ((bool)FrameHasClass(dialog, AcctAuthDialogProc), c.code == 14);
        FrameNotifyParent(dialog, c.answer, nullptr, nullptr);
        EXPECT_EQ(heard, c.heard);
        EXPECT_FALSE(FrameIsValid(box));
    }
    FrameDestroy(parent);
}

// A refused character creation: the box retries on its first button and gives up on its
// second; the name the player typed goes into its marked-up text quoted, shown as it stands.
TEST(UiErrorBox, CreateFailureShowsTheTypedNameInPlainForm) {
    FakeUiRegisterTextFilesOnce();
    CFrameDriverHarness h;
    std::string heard;
    HearNotifications(h, &heard);
    uint32_t parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t box = UiErrorShowCreate(parent, 18, 25, u"<a=1>Ann");
    uint32_t dialog = FrameGetChild(box, 0);
    ASSERT_TRUE(dialog);
    Array<char16_t> coded;
    CtlTextMlGetCodedText(FrameGetChild(dialog, DLG_MSG_CODE_TEXT), &coded);
    const std::string text = coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    EXPECT_NE(text.find("1273{\"<quote=8><a=1>Ann\"}"), std::string::npos) << text;
    FrameNotifyParent(dialog, DLG_MSG_NOTIFY_OK, nullptr, nullptr);
    EXPECT_EQ(heard, "8 ");
    heard.clear();
    box = UiErrorShowCreate(parent, 18, 31, u"Ann");
    FrameNotifyParent(FrameGetChild(box, 0), DLG_MSG_NOTIFY_CANCEL, nullptr, nullptr);
    EXPECT_EQ(heard, "7 ");
    FrameDestroy(parent);
}
