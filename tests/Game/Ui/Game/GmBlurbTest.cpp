#include "Game/Ui/Game/GmBlurb.h"

#include <gtest/gtest.h>

#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Game/Ui/UiFrameQueue.h"
#include "GmEffectKit.h"

using namespace GmEffectKit;

// The blurb window under a stand-in for the game view's frame queue that answers whether the
// window is active and records what the window tells it.

namespace {

bool s_active = false;
std::vector<uint32_t> s_told;

void QueueProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_NOTIFY) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId == UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE) *(uint32_t*)n->p2 = s_active ? 1 : 0;
        else if (n->notifyId >= FRAME_NOTIFY_EX) s_told.push_back(n->notifyId);
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

struct Blurb : Screen {
    uint32_t queue = 0, window = 0;
    explicit Blurb(std::vector<std::pair<std::u16string, uint32_t>> entries, bool active = true) {
        s_active = active;
        s_told.clear();
        g_fakeGmEffect.blurbs = std::move(entries);
        queue = FrameCreate(0, 0, 105, QueueProc, nullptr, u"Blurb");
        window = FrameCreate(queue, 0, 1, GmBlurbProc, nullptr, nullptr);
        if (active) FrameSendMsg(window, UI_FRAME_QUEUE_MSG_ACTIVATED, nullptr, nullptr);
        FrameLayoutRun();
    }
    ~Blurb() { FrameDestroy(queue); }
    std::vector<uint32_t> Rows() const {
        std::vector<uint32_t> out;
        const uint32_t list = FrameGetChild(window, GM_BLURB_CHILD_LIST);
        for (uint32_t c = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); c;
             c = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, c))
            out.push_back(c);
        return out;
    }
    static bool Bullet(uint32_t row) {
        const uint32_t bullet = FrameGetChild(row, GM_BLURB_ROW_CHILD_BULLET);
        return bullet && FrameIsShown(bullet);
    }
    void Add(const char16_t* text, uint32_t flags) {
        g_fakeGmEffect.blurbs.emplace_back(text, flags);
        GmBlurbEntry entry = {text, flags};
        FrameBroadcastMsg(IGmEffect::UI_MSG_BLURB_ADDED, &entry, nullptr);
    }
    void Advance(float seconds) {
        for (float done = 0.0f; done < seconds - 1e-4f; done += 0.5f) {
            IFrame::FrameTimersAdvance(0.5f);
            FrameContentUpdate(0.5f);
        }
    }
    uint32_t Sounds() const {
        uint32_t n = 0;
        for (const std::string& c : g_fakeGmEffect.calls) n += c == "NoticeSound()";
        return n;
    }
};

}  // namespace

// One entry shows without a bullet; a second gives both bullets; a heading never has one.
TEST(GmBlurb, BulletsOnlyWithTwoEntries) {
    Blurb b({{u"First", 0}});
    EXPECT_FALSE(Blurb::Bullet(b.Rows().at(0)));
    b.Add(u"Second", 0);
    EXPECT_TRUE(Blurb::Bullet(b.Rows().at(0)));
    EXPECT_TRUE(Blurb::Bullet(b.Rows().at(1)));
    b.Add(u"Heading", GM_BLURB_FLAG_HEADING);
    EXPECT_FALSE(FrameGetChild(b.Rows().at(2), GM_BLURB_ROW_CHILD_BULLET));
}

// The sound plays on the first show; an entry with the replace bit clears the rows and plays it
// again; so does the first entry after the list was cleared.
TEST(GmBlurb, ReplaceClearsAndReplaysTheSound) {
    Blurb b({{u"First", 0}, {u"Second", 0}});
    EXPECT_EQ(b.Sounds(), 1u);
    b.Add(u"Fresh", GM_BLURB_FLAG_REPLACE);
    EXPECT_EQ(b.Rows().size(), 1u);
    EXPECT_EQ(b.Sounds(), 2u);
    b.Add(u"More", 0);
    EXPECT_EQ(b.Sounds(), 2u);
    FrameBroadcastMsg(IGmEffect::UI_MSG_BLURB_CLEARED, nullptr, nullptr);
    EXPECT_EQ(b.Rows().size(), 2u);  // still shown while fading
    b.Add(u"After", 0);
    EXPECT_EQ(b.Rows().size(), 1u);
    EXPECT_EQ(b.Sounds(), 3u);
}

// Not the active entry: a new entry asks to be queued again and shows nothing; the sound waits
// for the activation.
TEST(GmBlurb, InactiveWindowWaitsForTheQueue) {
    Blurb b({}, false);
    EXPECT_EQ(s_told, (std::vector<uint32_t>{UI_FRAME_QUEUE_NOTIFY_LEAVE}));  // nothing to show
    s_told.clear();
    b.Add(u"News", 0);
    EXPECT_EQ(s_told, (std::vector<uint32_t>{UI_FRAME_QUEUE_NOTIFY_REENQUEUE}));
    EXPECT_EQ(b.Sounds(), 0u);
    EXPECT_FLOAT_EQ(FrameGetOpacity(b.window), 0.0f);
    FrameSendMsg(b.window, UI_FRAME_QUEUE_MSG_ACTIVATED, nullptr, nullptr);
    EXPECT_EQ(b.Sounds(), 1u);
}

// Shown for 21 s, then fading out for 1 s; the queue hears of both.
TEST(GmBlurb, ShowsTwentyOneSecondsThenFades) {
    Blurb b({{u"News", 0}});
    b.Advance(20.5f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(b.window), 1.0f);
    EXPECT_TRUE(s_told.empty());
    b.Advance(0.5f);
    EXPECT_EQ(s_told, (std::vector<uint32_t>{UI_FRAME_QUEUE_NOTIFY_LEAVE_SHOWN}));
    b.Advance(1.0f);
    EXPECT_EQ(s_told, (std::vector<uint32_t>{UI_FRAME_QUEUE_NOTIFY_LEAVE_SHOWN, UI_FRAME_QUEUE_NOTIFY_HIDE}));
    EXPECT_FLOAT_EQ(FrameGetOpacity(b.window), 0.0f);
}

// A single click does nothing; a double click with the left button dismisses at once.
TEST(GmBlurb, DoubleClickDismissesWithoutAFade) {
    Blurb b({{u"News", 0}});
    b.Advance(1.0f);
    FrameMouseMsg m = {};
    m.button = FRAME_BUTTON_LEFT;
    m.buttonState = 1;
    IFrame::FrameSendRecord(IFrame::FrameFromId(b.window), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
    EXPECT_TRUE(s_told.empty());
    m.source = FRAME_POINTER_DOUBLE_CLICK;
    IFrame::FrameSendRecord(IFrame::FrameFromId(b.window), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
    EXPECT_EQ(s_told, (std::vector<uint32_t>{UI_FRAME_QUEUE_NOTIFY_LEAVE}));
    EXPECT_FLOAT_EQ(FrameGetOpacity(b.window), 0.0f);
}

// The server's text is shown as it stands: markup in it (a name, say) is not read.
TEST(GmBlurb, ServerTextIsShownPlain) {
    const char16_t* text = u"<c=#ff0000>Guild</c> [Tag]";
    Blurb b({{text, 0}});
    Array<char16_t> shown;
    FrameSendMsg(FrameGetChild(b.Rows().at(0), GM_BLURB_ROW_CHILD_TEXT), CTL_TEXTML_MSG_GET_TEXT, nullptr, &shown);
    EXPECT_EQ(std::u16string(shown.Ptr()), std::u16string(text));
}
