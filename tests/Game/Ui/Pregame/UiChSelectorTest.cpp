#include "Game/Ui/Pregame/UiChSelector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/CharSummary.h"
#include "Game/Ui/Pregame/UiCardSelect.h"
#include "Game/Ui/Pregame/UiChModel.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeDdi.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeUiNeighbours.h"

using namespace FrameKit;

// The selector on the recording device, with a recording frame standing in for its card
// carousel (child 0): what the selector asks of the strip, and what it tells the screen.

TEST(UiChSelector, MakesItsCardCarousel) {
    CFrameDriverHarness h;
    PlaceRoot();
    const uint32_t selector = FrameCreate(0, FRAME_STYLE_FILL, 21, UiChSelectorProc, nullptr, u"Selector");
    const uint32_t carousel = FrameGetChild(selector, 0);
    ASSERT_NE(carousel, 0u);
    EXPECT_TRUE(FrameHasClass(carousel, UiCardSelectProc));
    FrameDestroy(selector);
}

namespace {

constexpr uint32_t CAROUSEL_CLASS = 1, SCREEN_CLASS = 0;

NetCharacterEntry Record(const char16_t* name, uint32_t map) {
    NetCharacterEntry e = {};
    StrCopy(e.name, name, NET_CHARACTER_NAME_CHARS);
    CharSummary s = {};
    s.slot[CHAR_SUMMARY_MISSION] = map;
    s.slot[CHAR_SUMMARY_CHAPTER] = 1;
    Array<uint8_t> bytes;
    CharSummaryEncode(s, &bytes);
    e.summaryBytes = bytes.Count();
    memcpy(e.summary, bytes.Ptr(), bytes.Count());
    return e;
}

struct Strip {
    CFrameDriverHarness h;
    uint32_t screen = 0, selector = 0, carousel = 0;
    std::vector<std::string> asked;  // what the carousel was sent: "<msg> <index>"
    std::vector<std::string> told;   // what the screen heard: "<name>,<activate>,<index>"
    HGrMaterial plain = nullptr;
    // caps: the capability word the back end reports; refuse: what it answers while the
    // selector proves its targets.
    explicit Strip(uint32_t caps = 0, uint32_t refuse = DDI_RESULT_OK) {
        GrDeviceSetModeMetric(h.Device(), GrDeviceGetMode(h.Device()), GR_METRIC_CAPS, caps);
        PlaceRoot();
        screen = FrameCreate(0, FRAME_STYLE_FILL, 1, CFrameHarness::Proc(SCREEN_CLASS), nullptr, nullptr);
        h.Frames().On(SCREEN_CLASS, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId != UI_CH_SELECTOR_NOTIFY_PICKED) return;
            const UiChSelectorPicked* p = (const UiChSelectorPicked*)n->p1;
            told.push_back((p->name ? CallLogUtf8(p->name) : "-") + "," + std::to_string(p->activate) + "," +
                           std::to_string(p->index));
        });
        g_fakeDdi.answer[GR_INTERFACE_GLES3] = refuse;
        selector = FrameCreate(screen, FRAME_STYLE_FILL, 21, UiChSelectorProc, nullptr, u"Selector");
        g_fakeDdi.answer[GR_INTERFACE_GLES3] = DDI_RESULT_OK;
        // The recording strip takes the place of the carousel the selector made.
        FrameDestroy(FrameGetChild(selector, 0));
        carousel = FrameCreate(selector, FRAME_STYLE_FILL, 0, CFrameHarness::Proc(CAROUSEL_CLASS), nullptr, nullptr);
        for (uint32_t msg : {85u, 86u, 89u, 90u, 92u, 93u})
            h.Frames().On(CAROUSEL_CLASS, msg, [this, msg](const FrameMsgHdr*, void* p1, void* p2) {
                std::string line = std::to_string(msg);
                if (msg == 85) {
                    const HGrMaterial* m = (const HGrMaterial*)((const uint8_t*)p1 + sizeof(void*));
                    line += *m == Plain(*m) ? " plain" : " other";
                }
                if (msg == 90 || msg == 92) line += " " + std::to_string((int32_t)(intptr_t)p1);
                if (msg == 93) {
                    const HGrMaterial* m = (const HGrMaterial*)((const uint8_t*)p1 + sizeof(void*));
                    line += " " + std::to_string(*(const uint32_t*)p1) + (*m == plain ? " plain" : " picture");
                }
                if (msg == 89) *(int32_t*)p2 = 5;
                if (msg == 90) *(uint32_t*)p2 = 1;
                asked.push_back(line);
            });
    }
    ~Strip() { FrameDestroy(screen); }
    // The first material the strip is handed is the plain picture.
    HGrMaterial Plain(HGrMaterial m) {
        if (!plain) plain = m;
        return plain;
    }
    void Add(const NetCharacterEntry* record) {
        UiChSelectorAdd add = {record, nullptr};
        FrameSendMsg(selector, UI_CH_SELECTOR_MSG_ADD, &add, nullptr);
    }
    std::vector<std::string> Asked() { return std::exchange(asked, {}); }
};

// The first mission of a region, for the background table.
uint32_t MissionOfRegion(uint32_t region) {
    for (uint32_t m = 0; m < MISSIONS; ++m)
        if (ConstMissionGetClientData(m)->region == region) return m;
    return MISSIONS;
}

}  // namespace

TEST(UiChSelector, SlotsFollowTheScreensMessages) {
    Strip s;
    const NetCharacterEntry ann = Record(u"Ann", 2), bob = Record(u"Bob", 3);
    s.Add(&ann);
    s.Add(nullptr);  // an empty slot
    s.Add(&bob);
    EXPECT_EQ(s.Asked(), (std::vector<std::string>{"85 plain", "85 plain", "85 plain"}));

    FrameSendMsg(s.selector, UI_CH_SELECTOR_MSG_SELECT, (void*)u"Bob", nullptr);
    FrameSendMsg(s.selector, UI_CH_SELECTOR_MSG_SELECT, (void*)u"Cid", nullptr);  // nobody: unchanged
    FrameSendMsg(s.selector, UI_CH_SELECTOR_MSG_SELECT, nullptr, nullptr);
    EXPECT_EQ(s.Asked(), (std::vector<std::string>{"92 2", "92 -1"}));

    UiChSelectorRename rename = {};
    StrCopy(rename.oldName, u"Ann", NET_CHARACTER_NAME_CHARS);
    StrCopy(rename.newName, u"Amy", NET_CHARACTER_NAME_CHARS);
    FrameSendMsg(s.selector, UI_CH_SELECTOR_MSG_RENAME, &rename, nullptr);
    StrCopy(rename.oldName, u"Zed", NET_CHARACTER_NAME_CHARS);  // no such card: nothing
    FrameSendMsg(s.selector, UI_CH_SELECTOR_MSG_RENAME, &rename, nullptr);
    FrameSendMsg(s.selector, UI_CH_SELECTOR_MSG_SELECT, (void*)u"Amy", nullptr);
    FrameSendMsg(s.selector, UI_CH_SELECTOR_MSG_DELETE, (void*)u"Bob", nullptr);
    FrameSendMsg(s.selector, UI_CH_SELECTOR_MSG_DELETE, (void*)u"Bob", nullptr);  // gone already
    EXPECT_EQ(s.Asked(), (std::vector<std::string>{"92 0", "93 2 plain"}));

    int32_t selected = -1;
    FrameSendMsg(s.selector, UI_CH_SELECTOR_MSG_GET_SELECTED, nullptr, &selected);
    EXPECT_EQ(selected, 5);
    s.Asked();

    // Picks from the strip reach the screen with the card's name, none for an empty slot.
    for (uint32_t index : {0u, 1u, 2u}) {
        uint32_t picked[2] = {1, index};
        FrameNotifyParent(s.carousel, 8, picked, nullptr);
    }
    EXPECT_EQ(s.told, (std::vector<std::string>{"Amy,1,0", "-,1,1", "-,1,2"}));

    FrameSendMsg(s.selector, UI_CH_SELECTOR_MSG_CLEAR, nullptr, nullptr);
    EXPECT_EQ(s.Asked(), (std::vector<std::string>{"86"}));
}

// Where the back end offers render targets, every card the strip shows gets its picture
// each frame; where it has none, or refuses the first pass into them, the cards keep the
// plain picture and no frame asks the strip anything.
TEST(UiChSelector, CardsRenderOnlyIntoUsableTargets) {
    struct Case {
        const char* name;
        uint32_t caps, refuse;
        std::vector<std::string> want;
    };
    const uint32_t targets = 0x100000;
    const Case cases[] = {
        {"targets", targets, DDI_RESULT_OK, {"90 0", "93 0 picture", "90 2", "93 2 picture"}},
        {"no targets", 0, DDI_RESULT_OK, {}},
        {"refused", targets, DDI_RESULT_OK + 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Strip s(c.caps, c.refuse);
        const NetCharacterEntry ann = Record(u"Ann", 2), bob = Record(u"Bob", 3);
        s.Add(&ann);
        s.Add(nullptr);
        s.Add(&bob);
        s.Asked();
        s.h.Run(16);
        EXPECT_EQ(s.Asked(), c.want);
    }
}

// The backdrop's caps are 502 units wide with u 0.98046875; a frame narrower than two caps
// (700 units makes each 350, u 350/502) splits its width between them, the middle stretched
// between the caps.
TEST(UiChSelector, BackdropCapsFitTheWidth) {
    for (uint32_t pixels : {1024u, 700u}) {
        SCOPED_TRACE(pixels);
        Strip s;
        s.h.Resize(pixels, 600);
        PlaceRoot();
        FrameLayoutRun();
        Draw(0.0f);
        const MathRect& client = IFrame::FrameFromId(s.selector)->rect.m_client;
        const float w = client.x1 - client.x0, h = client.y1 - client.y0;
        const bool narrow = w < 2 * 502.0f;
        const float cap = narrow ? w / 2 : 502.0f, u = narrow ? cap / 502.0f : 0.98046875f;
        ASSERT_EQ(Layer(s.selector, 0).Count(), 1u);
        const std::vector<Vertex> v = Vertices(Layer(s.selector, 0)[0]);
        ASSERT_EQ(v.size(), 8u);
        EXPECT_EQ(narrow, pixels == 700);
        EXPECT_FLOAT_EQ(v[2].x, cap);
        EXPECT_FLOAT_EQ(v[2].u, u);
        EXPECT_FLOAT_EQ(v[4].x, w - cap);
        EXPECT_FLOAT_EQ(v[6].x, w);
        EXPECT_FLOAT_EQ(v[6].u, 0.0f);
        EXPECT_FLOAT_EQ(v[0].y, h);
        EXPECT_FLOAT_EQ(v[0].y - v[1].y, 256.0f);
    }
}

TEST(UiChSelector, BackgroundByRegion) {
    const uint32_t region0 = MissionOfRegion(0), region5 = MissionOfRegion(5);
    ASSERT_LT(region0, MISSIONS);
    ASSERT_LT(region5, MISSIONS);
    struct Case {
        const char* name;
        NetCharacterEntry record;
        uint32_t want;
    };
    NetCharacterEntry tooLong = Record(u"Long", region5);
    tooLong.summaryBytes = NET_CHARACTER_SUMMARY_MAX + 1;  // the count says 65
    NetCharacterEntry eight = {};
    eight.summaryBytes = 8;  // the appearance alone: map 0
    const Case cases[] = {
        {"region 0", Record(u"A", region0), 164400},
        {"region 5", Record(u"B", region5), 164402},
        {"no map", Record(u"C", MISSIONS), UI_CH_CARD_FALLBACK},
        {"count 65", tooLong, UI_CH_CARD_FALLBACK},
        {"8 bytes", eight, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLogCapture log;
        const uint32_t want =
            c.want ? c.want : UiChCardBackground(Record(u"D", 0).summaryBytes, Record(u"D", 0).summary);
        EXPECT_EQ(UiChCardBackground(c.record.summaryBytes, c.record.summary), want);
    }
}

// A card copies its record with the summary count clamped to the buffer it came in.
TEST(UiChSelector, CardCopyClampsTheSummaryCount) {
    CFrameDriverHarness h;
    NetCharacterEntry record = Record(u"Ann", 2);
    record.summaryBytes = 200;
    UiChCard* card = UiChCardCreate(record, nullptr);
    EXPECT_EQ(card->info.summaryBytes, NET_CHARACTER_SUMMARY_MAX);
    EXPECT_EQ(StrCmp(card->info.name, u"Ann"), 0);
    UiChCardDestroy(card);
}
