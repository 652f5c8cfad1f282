#include "Game/Ui/Account/ActMotd.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Base/Services/Profile.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/UiUrl.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "TvContentIds.h"

// The message-of-the-day window over the test archive's file 10 (tools/content/data/ui/motd.txt)
// at chosen regions, languages and UTC dates: which announcements it lists, in which order,
// and where their links go.

namespace {

constexpr uint32_t FORMS_FILE = 96337;
constexpr int64_t UNIX_2001 = 978307200;  // 2001-01-01 00:00:00 UTC in seconds since 1970

int64_t Utc(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return timegm(&t);
}

uint32_t Since2001(int64_t unixSeconds) { return (uint32_t)(unixSeconds - UNIX_2001); }

// The weekly rotations' header texts at a time, worked out with the C library's calendar.
uint32_t RotationHeader(uint32_t rotation, int64_t unixSeconds) {
    static const uint32_t VALUES_A[] = {12, 130, 25, 24, 131, 129, 23, 132, 128};
    static const uint32_t VALUES_B[] = {28, 9, 14, 92, 6, 30};
    const int64_t week = ((unixSeconds - Utc(2001, 6, 4, 15)) / 60) / 10080;
    const uint32_t value = rotation == 0 ? VALUES_A[week % 9] : VALUES_B[week % 6];
    uint32_t header = 0, body = 0;
    EXPECT_TRUE(ActMotdRotationTexts(rotation, value, &header, &body));
    return header;
}

std::string Utf8(const char16_t* text) {
    char out[512];
    StrUnicodeToUtf8(out, text, sizeof out);
    return out;
}

// The header of each listed entry: a literal as it stands, a text id as "id".
std::string Shown(uint32_t item) {
    Array<char16_t> text;
    CtlTextMlGetCodedText(FrameGetChild(item, 1), &text);
    if (text.Count() > 1) return FrameTestReadableText(text.Ptr());
    text.SetCount(0);
    CtlTextMlGetText(FrameGetChild(item, 1), &text);
    return text.Count() ? Utf8(text.Ptr()) : "";
}

// The window at one region, language and time. The context's clock is set once per process,
// so each scene lives in a child process of its own.
struct Scene {
    Scene(int32_t region, uint32_t language, int64_t unixSeconds) {
        FakeUiRegisterTextFilesOnce();
        g_fakeUi = {};
        g_fakeUi.region = region;
        FrameKit::PlaceRoot();
        FrameLoadFormFile(CTestArchive::Path(FORMS_FILE).c_str());
        TimeUseContextClock();
        TimeSetReal(TimeToFileTime(Since2001(unixSeconds)), 1000);
        TextSetLanguage(language);
        window = FrameCreate(0, 0, 4, ActMotdProc, nullptr, u"Motd");
    }
    ~Scene() {
        FrameDestroy(window);
        TimeUseSystemClock();
    }
    uint32_t Page() const { return CtlViewGetPage(FrameGetChild(window, 1)); }
    std::vector<std::string> Headers() const {
        std::vector<std::string> out;
        const uint32_t page = Page();
        for (uint32_t code = 0; page; ++code) {
            const uint32_t item = CtlFrameListGetItemFrameId(page, code);
            if (!item) break;
            out.push_back(Shown(item));
        }
        return out;
    }

    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h;
    uint32_t window = 0;
};

// Calendar rows by date: both bounds are strict; the winter announcement reaches over the turn
// of the year through row 3 in December and row 4 on 1 and 2 January.
struct CalendarCase {
    int64_t when;
    std::vector<uint32_t> rows;
};

}  // namespace

TEST(ActMotdCalendar, RowsShowStrictlyInsideTheirDates) {
    const CalendarCase CASES[] = {
        {Utc(2026, 3, 1, 12), {}},
        {Utc(2026, 4, 1, 7), {}},            // row 6 starts at this second
        {Utc(2026, 4, 1, 7, 0, 1), {6}},
        {Utc(2026, 4, 2, 6, 59, 59), {6}},
        {Utc(2026, 4, 2, 7), {}},            // and ends at this one
        {Utc(2026, 4, 16, 12), {7, 8}},      // two seasons overlap
        {Utc(2026, 12, 20, 12), {3}},
        {Utc(2027, 1, 1, 0), {}},            // row 4 starts at midnight
        {Utc(2027, 1, 1, 10), {4}},
        {Utc(2028, 1, 2, 19, 59, 59), {4}},  // a leap year changes nothing
        {Utc(2027, 1, 2, 20), {}},
        {Utc(2026, 10, 20, 12), {2, 12}},
    };
    for (const CalendarCase& c : CASES) {
        SCOPED_TRACE(c.when);
        uint32_t rows[ACT_MOTD_CALENDAR_ROWS];
        const uint32_t count = ActMotdCalendarShown(Since2001(c.when), rows);
        EXPECT_EQ(std::vector<uint32_t>(rows, rows + count), c.rows);
    }
    uint32_t header = 0, body = 0;
    ActMotdCalendarTexts(8, &header, &body);
    EXPECT_EQ(body, 79553u);  // row 8's body is a text of its own
}

TEST(ActMotdFlags, TokensAndTheirBits) {
    struct FlagCase {
        const char16_t* text;
        bool known;
        uint32_t flags;
    };
    const FlagCase CASES[] = {
        {u"", true, 0},
        {u"LangEnglish LocAmerica", true, 0x10001},
        {u"\tlangkorean\t\"LocJPN\" LocCHN", true, 0x400002 | 0x100000},
        {u"LangRussian LocCHS", true, 0x400 | 0x200000},
        {u"LangEnglish LangKlingon", false, 0},
        {u"LangEnglishLangEnglishLangEnglishLangEnglishLangEnglishLangEnglish", false, 0},
    };
    for (const FlagCase& c : CASES) {
        SCOPED_TRACE(Utf8(c.text));
        uint32_t flags = 0;
        EXPECT_EQ(ActMotdParseFlags(c.text, &flags), c.known);
        if (c.known) { EXPECT_EQ(flags, c.flags); }
    }
}

// The whole list over regions, languages and dates: the file's sections in file order, then
// the calendar, then this week's two rotations.
TEST(ActMotd, ListsWhatMatchesRegionLanguageAndDate) {
    struct ListCase {
        const char* name;
        int32_t region;
        uint32_t language;
        int64_t when;
        std::vector<std::string> file;  // then calendar headers
    };
    const std::vector<ListCase> CASES = {
        {"English in America", 0, 0, Utc(2026, 3, 1, 12), {"Welcome <b>to</b> the test realm", "English in America"}},
        {"Korean in Korea", 1, 1, Utc(2026, 3, 1, 12), {"Welcome <b>to</b> the test realm", "Korea or Japan"}},
        {"French in Japan", 4, 2, Utc(2026, 3, 1, 12),
         {"Welcome <b>to</b> the test realm", "Korea or Japan", "German or French"}},
        {"German in Europe", 2, 3, Utc(2026, 3, 1, 12), {"Welcome <b>to</b> the test realm", "German or French"}},
        {"English in Europe on 1 January", 2, 0, Utc(2027, 1, 1, 10), {"Welcome <b>to</b> the test realm", "99859{}"}},
        {"Italian in Europe in December", 2, 4, Utc(2026, 12, 20, 12), {"Welcome <b>to</b> the test realm", "99859{}"}},
    };
    for (const ListCase& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> want = c.file;
        want.push_back(std::to_string(RotationHeader(0, c.when)) + "{}");
        want.push_back(std::to_string(RotationHeader(1, c.when)) + "{}");
        EXPECT_IN_CHILD({
            CLogCapture log;
            Scene scene(c.region, c.language, c.when);
            EXPECT_EQ(scene.Headers(), want);
            EXPECT_FALSE(log.Contains("Unknown flag token"));
        });
    }
}

// A section with a token the client does not know goes alone, and says why; its neighbours
// stay.
TEST(ActMotd, ASectionWithAnUnknownTokenGoesAlone) {
    const char16_t TEXT[] = u"\xFEFF[Before]\r\nheader=Before\r\ntext=b\r\n"
                            u"[Unknown]\r\nexact=LangEnglish LangKlingon\r\nheader=Dropped\r\ntext=d\r\n"
                            u"[After]\r\nheader=After\r\ntext=a\r\n";
    HProfile profile = ProfileCreate();
    ProfileParseText(profile, TEXT, (uint32_t)(sizeof(TEXT) / sizeof(TEXT[0])));
    std::vector<std::string> headers;
    CLogCapture log;
    ActMotdReadProfile(profile, ActMotdMask(0, 0), [](void* param, const ActMotdEntry& entry) {
        ((std::vector<std::string>*)param)->push_back(Utf8(entry.header));
    }, &headers);
    HandleClose(HandleOf(profile));
    EXPECT_EQ(headers, (std::vector<std::string>{"Before", "After"}));
    EXPECT_TRUE(log.Contains("Unknown flag token 'LangKlingon' in MotD file"));
}

// The week's entries change on the rotation's own boundary, counted as the C library counts.
TEST(ActMotd, RotationsTurnOnTheirWeek) {
    const int64_t turn = Utc(2001, 6, 4, 15) + 1000 * 7 * 86400;
    for (int64_t when : {turn - 1, turn}) {
        SCOPED_TRACE(when);
        EXPECT_IN_CHILD({
            Scene scene(0, 4, when);
            std::vector<std::string> headers = scene.Headers();
            ASSERT_GE(headers.size(), 2u);
            EXPECT_EQ(headers[headers.size() - 2], std::to_string(RotationHeader(0, when)) + "{}");
            EXPECT_EQ(headers.back(), std::to_string(RotationHeader(1, when)) + "{}");
        });
    }
    EXPECT_NE(RotationHeader(0, turn - 1), RotationHeader(0, turn));
}

// Until the server tells the region the window lists nothing and stays invisible; the
// region's result builds it and fades it in. Only the first entry is open.
TEST(ActMotd, HiddenUntilTheRegionIsKnown) {
    EXPECT_IN_CHILD({
        Scene scene(-1, 0, Utc(2026, 3, 1, 12));
        for (int i = 0; i < 4; ++i) scene.h.Run(100);
        EXPECT_EQ(FrameGetOpacity(scene.window), 0.0f);
        EXPECT_TRUE(scene.Headers().empty());
        g_fakeUi.region = 0;
        FrameAppEventMsg result = {10, 0, 0, nullptr};
        IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &result, nullptr);
        const std::vector<std::string> headers = scene.Headers();
        ASSERT_EQ(headers.size(), 4u);
        for (int i = 0; i < 4; ++i) scene.h.Run(100);
        EXPECT_EQ(FrameGetOpacity(scene.window), 1.0f);
        const uint32_t page = scene.Page();
        EXPECT_TRUE(FrameIsShown(FrameGetChild(CtlFrameListGetItemFrameId(page, 0), 2)));
        EXPECT_FALSE(FrameIsShown(FrameGetChild(CtlFrameListGetItemFrameId(page, 1), 2)));
    });
}

// A literal header is plain text and a literal body keeps the file's markup; a body's link
// goes to the root as an address that must be confirmed, and only an http or https one.
TEST(ActMotd, BodiesKeepMarkupAndLinksAskTheRoot) {
  EXPECT_IN_CHILD({
    Scene scene(0, 0, Utc(2026, 3, 1, 12));
    CFrameDriverHarness& h = scene.h;
    std::vector<std::pair<std::string, uintptr_t>> asked;
    h.Frames().On(0, UI_MSG_OPEN_URL, [&asked](const FrameMsgHdr*, void* p1, void* p2) {
        asked.push_back({(const char*)p1, (uintptr_t)p2});
    });
    const uint32_t listener = FrameCreate(0, 0, 77, CFrameHarness::Proc(0), nullptr, nullptr);
    FrameSubscribeMsg(listener, UI_MSG_OPEN_URL);
    const uint32_t item = CtlFrameListGetItemFrameId(scene.Page(), 0);
    const uint32_t body = FrameGetChild(item, 2);
    Array<char16_t> coded;
    CtlTextMlGetCodedText(body, &coded);
    EXPECT_EQ(FrameTestReadableText(coded.Ptr()),
              "8{\"Read the <a=1 text=https://news.example.com/a>news</a> or <a=2>http://wiki.example.com/b</a> or "
              "<a=3>file:///etc/passwd</a>.\"}");
    // The resolved body as the string file would give it.
    CtlTextMlSetText(body, u"Read the <a=1 text=https://news.example.com/a>news</a> or <a=2>http://wiki.example.com/b</a> "
                           u"or <a=3>file:///etc/passwd</a>.");
    for (int i = 0; i < 2; ++i) h.Run(16);
    CLogCapture log;
    // What the entry hears when the body's anchor is clicked.
    for (uintptr_t anchor : {1, 2, 3}) {
        FrameNotifyMsg click = {body, 2, CTL_TEXTML_NOTIFY_ANCHOR, (void*)anchor, nullptr};
        IFrame::FrameSendRecord(IFrame::FrameFromId(item), FRAME_MSG_NOTIFY, &click, nullptr);
    }
    const std::vector<std::pair<std::string, uintptr_t>> want = {{"https://news.example.com/a", UI_URL_FLAG_CONFIRM},
                                                                  {"http://wiki.example.com/b", UI_URL_FLAG_CONFIRM}};
    EXPECT_EQ(asked, want);
    EXPECT_TRUE(log.Contains("file:///etc/passwd"));
    FrameDestroy(listener);
  });
}

// Opening or closing an announcement by its header or its button plays the interface sound
// 175330 and flips the body.
TEST(ActMotd, TogglesSoundAndFlip) {
  EXPECT_IN_CHILD({
    Scene scene(0, 0, Utc(2026, 3, 1, 12));
    const uint32_t item = CtlFrameListGetItemFrameId(scene.Page(), 0);
    const uint32_t body = FrameGetChild(item, 2);
    ASSERT_TRUE(FrameIsShown(body));  // the first entry starts open
    CallLogTake();
    for (uint32_t child : {1u, 0u}) {
        FrameNotifyMsg click = {FrameGetChild(item, child), child, FRAME_NOTIFY_MOUSE_DOWN, nullptr, nullptr};
        IFrame::FrameSendRecord(IFrame::FrameFromId(item), FRAME_MSG_NOTIFY, &click, nullptr);
        EXPECT_EQ(FrameIsShown(body), child == 0);
    }
    std::vector<std::string> sounds;
    for (const std::string& call : CallLogTake())
        if (call.rfind("Sound(", 0) == 0) sounds.push_back(call.substr(0, call.find(',')));
    EXPECT_EQ(sounds, (std::vector<std::string>{"Sound(175330", "Sound(175330"}));
  });
}
