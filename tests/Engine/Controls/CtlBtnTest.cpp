#include "Engine/Controls/CtlBtn.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "support/CallLog.h"

using namespace FrameKit;

namespace {

constexpr int PARENT = 0;
constexpr int ON_TOP = 1;

void Send(uint32_t frameId, uint32_t msgId, void* p1) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msgId, p1, nullptr);
}

void Mouse(uint32_t frameId, uint32_t msgId, uint32_t over, uint32_t buttonState, uint32_t modifiers = 0) {
    FrameMouseMsg msg = {};
    msg.button = msgId == FRAME_MSG_MOUSE_MOVE ? FRAME_BUTTON_NONE : FRAME_BUTTON_LEFT;
    msg.over = over;
    msg.buttonState = buttonState;
    msg.modifiers = modifiers;
    Send(frameId, msgId, &msg);
}
void Press(uint32_t frameId) { Mouse(frameId, FRAME_MSG_MOUSE_DOWN, 1, 1); }
void Release(uint32_t frameId, uint32_t over = 1) { Mouse(frameId, FRAME_MSG_MOUSE_UP, over, 0); }

// Buttons under a parent that logs their notifications as "<name>:<id>".
struct Buttons {
    CFrameDriverHarness h;
    uint32_t parent = 0;
    std::string heard;
    std::map<uint32_t, std::string> names;

    Buttons() {
        PlaceRoot();
        h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId >= FRAME_NOTIFY_EX) heard += names[n->frameId] + ":" + std::to_string(n->notifyId) + " ";
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(PARENT), nullptr, nullptr);
        Place(parent, {0, 0, 400, 300});
    }
    uint32_t Make(const std::string& name, uint32_t style, FrameProc proc = CtlBtnProc) {
        uint32_t f = FrameCreate(parent, style, 0, proc, nullptr, nullptr);
        Place(f, {10, 10, 110, 40});
        names[f] = name;
        return f;
    }
    std::string Take() {
        std::string s = heard;
        heard.clear();
        return s;
    }
    void Key(uint32_t key, uint32_t modifiers = 0) {
        h.Post(EVENT_KEY_DOWN, {key, 0, modifiers});
        h.Post(EVENT_KEY_UP, {key, 0, modifiers});
    }
};

}  // namespace

// A toggle flips on each click, reporting CHECKED or UNCHECKED before CLICK; setting the
// state is silent. Radio buttons uncheck the rest of their group, which runs from a
// button with the group style up to the next one.
TEST(CtlBtn, TogglesAndRadioGroups) {
    Buttons b;
    uint32_t toggle = b.Make("t", CTL_BTN_STYLE_TOGGLE);
    CtlSendMsg85(toggle);
    EXPECT_EQ(b.Take(), "t:8 t:7 ");
    EXPECT_EQ(CtlGetMsg87(toggle), 1u);
    CtlSendMsg85(toggle);
    EXPECT_EQ(b.Take(), "t:9 t:7 ");
    CtlSendMsg86(toggle, 1);
    EXPECT_EQ(b.Take(), "");
    EXPECT_EQ(CtlGetMsg87(toggle), 1u);

    uint32_t radio = CTL_BTN_STYLE_RADIO;
    uint32_t a = b.Make("a", radio | CTL_BTN_STYLE_GROUP), bb = b.Make("b", radio), c = b.Make("c", radio);
    uint32_t d = b.Make("d", radio | CTL_BTN_STYLE_GROUP), e = b.Make("e", radio);
    for (uint32_t f : {a, bb, d, e}) CtlSendMsg86(f, 1);
    CtlSendMsg85(c);
    EXPECT_EQ(b.Take(), "c:8 c:7 ");
    auto checks = [&] {
        std::string s;
        for (uint32_t f : {a, bb, c, d, e}) s += std::to_string(CtlGetMsg87(f));
        return s;
    };
    EXPECT_EQ(checks(), "00111") << "A and B unchecked, D and E in the next group untouched";
    CtlSendMsg85(c);
    EXPECT_EQ(b.Take(), "c:7 ") << "an already checked radio button only clicks";
    CtlSendMsg85(d);
    EXPECT_EQ(b.Take(), "d:7 ");
    EXPECT_EQ(checks(), "00110") << "D starts its group: E unchecked, C kept";

    // A frame that is not a button ends the group.
    uint32_t other = FrameCreate(b.parent, 0, 0, CFrameHarness::Proc(ON_TOP), nullptr, nullptr);
    uint32_t f = b.Make("f", radio);
    CtlSendMsg86(d, 1);
    CtlSendMsg86(e, 1);
    CtlSendMsg85(f);
    EXPECT_EQ(b.Take(), "f:8 f:7 ");
    EXPECT_EQ(checks(), "00111");
    EXPECT_EQ(CtlGetMsg87(f), 1u);
    (void)other;

    // Disabled buttons ignore clicks.
    FrameEnable(toggle, false);
    CtlSendMsg85(toggle);
    EXPECT_EQ(b.Take(), "");
}

// A press pushes the button; the release clicks it when over it. Leaving and coming back
// while held clicks once; a release outside does not click. With the click-on-press style
// the click comes at the press and the release adds nothing.
TEST(CtlBtn, ClicksOnReleaseOrOnPress) {
    Buttons b;
    uint32_t push = b.Make("p", 0);
    Press(push);
    EXPECT_EQ(CtlGetMsg88(push), 1u);
    EXPECT_EQ(b.Take(), "");
    Mouse(push, FRAME_MSG_MOUSE_MOVE, 0, 1);
    EXPECT_EQ(CtlGetMsg88(push), 0u) << "the pointer left";
    Mouse(push, FRAME_MSG_MOUSE_MOVE, 1, 1);
    EXPECT_EQ(CtlGetMsg88(push), 1u);
    Release(push);
    EXPECT_EQ(b.Take(), "p:7 ");
    EXPECT_EQ(CtlGetMsg88(push), 0u);

    Press(push);
    Mouse(push, FRAME_MSG_MOUSE_MOVE, 0, 1);
    Release(push, 0);
    EXPECT_EQ(b.Take(), "") << "released outside";
    Release(push, 1);
    EXPECT_EQ(b.Take(), "") << "a release without a press on the button";

    uint32_t early = b.Make("e", CTL_BTN_STYLE_CLICK_ON_PRESS);
    Press(early);
    EXPECT_EQ(b.Take(), "e:7 ");
    Release(early);
    EXPECT_EQ(b.Take(), "");

    // While pushed, message 85 does nothing.
    Press(push);
    CtlSendMsg85(push);
    EXPECT_EQ(b.Take(), "");
    Release(push);
    EXPECT_EQ(b.Take(), "p:7 ");
}

// The character after the first '_' is the mnemonic: 'Sa_ve' answers V alone and with Alt;
// labels without a usable character register nothing; a new label drops the old key.
// Activation keys follow the style.
TEST(CtlBtn, MnemonicsAndActivationKeys) {
    Buttons b;
    uint32_t save = b.Make("s", 0);
    CtlBtnSetLiteralText(save, u"Sa_ve");
    b.Key(OS_INPUT_KEY_A + ('V' - 'A'));
    EXPECT_EQ(b.Take(), "s:7 ");
    b.Key(OS_INPUT_KEY_A + ('V' - 'A'), EVENT_MOD_ALT);
    EXPECT_EQ(b.Take(), "s:7 ");
    b.Key(OS_INPUT_KEY_A + ('S' - 'A'));
    EXPECT_EQ(b.Take(), "");

    struct Case {
        const char16_t* label;
        uint32_t key;  // 0: none may click
    } cases[] = {
        {u"_1 One", OS_INPUT_KEY_0 + 1},
        {u"Save", 0},
        {u"x_", 0},
        {u"a_-b", 0},
        {u"_open", OS_INPUT_KEY_A + ('O' - 'A')},
    };
    for (const Case& c : cases) {
        CtlBtnSetLiteralText(save, c.label);
        b.Key(OS_INPUT_KEY_A + ('V' - 'A'));
        if (c.key) b.Key(c.key);
        EXPECT_EQ(b.Take(), c.key ? "s:7 " : "") << CallLogUtf8(c.label);
    }

    struct Keys {
        uint32_t style;
        uint32_t key;
        bool clicks;
    } keys[] = {
        {CTL_BTN_STYLE_DEFAULT, OS_INPUT_KEY_RETURN, true},
        {CTL_BTN_STYLE_DEFAULT, OS_INPUT_KEY_PAD_ENTER, true},
        {CTL_BTN_STYLE_DEFAULT, OS_INPUT_KEY_SPACE, true},
        {CTL_BTN_STYLE_CANCEL, OS_INPUT_KEY_ESCAPE, true},
        {CTL_BTN_STYLE_CANCEL, OS_INPUT_KEY_RETURN, false},
        {CTL_BTN_STYLE_ACTIVATE_KEYS, OS_INPUT_KEY_SPACE, true},
        {0, OS_INPUT_KEY_RETURN, false},
    };
    for (const Keys& k : keys) {
        uint32_t f = b.Make("k", k.style);
        b.Key(k.key);
        EXPECT_EQ(b.Take(), k.clicks ? "k:7 " : "") << std::hex << k.style << " key " << std::dec << k.key;
        FrameDestroy(f);
    }
    // With the key focus every key clicks, except those that only steer.
    uint32_t focused = b.Make("f", 0);
    FrameSetKeyFocus(focused);
    b.Key(OS_INPUT_KEY_A);
    EXPECT_EQ(b.Take(), "f:7 ");
    b.Key(OS_INPUT_KEY_SHIFT);
    b.Key(OS_INPUT_KEY_TAB);
    EXPECT_EQ(b.Take(), "");
}

// One frame of the blink: the timers advance and the content is rebuilt (no layout pass,
// which would re-place the directly placed button).
void Frame20ms() {
    IFrame::FrameTimersAdvance(0.02f);
    Draw(0.02f);
}

// A blinking label hides and shows every period; stopping shows it again whichever phase
// the blink was in.
TEST(CtlBtn, BlinkingStopsWithTheLabelShown) {
    Buttons b;
    uint32_t f = b.Make("b", 0);
    FramePushClass(f, CFrameHarness::Proc(ON_TOP), 0);
    std::string hidden;
    b.h.Frames().On(ON_TOP, CTL_BTN_MSG_DRAW_TEXT, [&hidden](const FrameMsgHdr* hdr, void* p1, void* p2) {
        hidden += ((const CtlBtnDrawTextMsg*)p1)->hidden ? "h" : "s";
        FrameDefProc(hdr, p1, p2);
    });
    CtlBtnSetLiteralText(f, u"Go");
    Draw(0.016f);
    EXPECT_EQ(hidden, "s");
    float period = 0.5f;
    CtlSendMsg92(f, (uintptr_t)&period);
    hidden.clear();
    for (int i = 0; i < 70; ++i) {  // 1.4 s in 20 ms frames
        Frame20ms();
    }
    EXPECT_EQ(hidden, "hsh") << "one change at the start and one every 0.5 s";

    // Stopped while hidden (an odd number of flips so far): shown, and it stays so.
    ASSERT_EQ(hidden.back(), 'h');
    CtlSendMsg92(f, 0);
    hidden.clear();
    for (int i = 0; i < 80; ++i) {
        Frame20ms();
    }
    EXPECT_EQ(hidden, "s");
    // And stopped while shown it stays shown too.
    CtlSendMsg92(f, (uintptr_t)&period);
    for (int i = 0; i < 30; ++i) Frame20ms();  // 0.6 s: hidden, then shown
    CtlSendMsg92(f, 0);
    hidden.clear();
    Draw(0.02f);
    EXPECT_EQ(hidden, "s");
    float zero = 0.0f;
    CtlSendMsg92(f, (uintptr_t)&zero);
    hidden.clear();
    for (int i = 0; i < 10; ++i) Frame20ms();
    EXPECT_EQ(hidden, "s") << "a period of 0 does not blink";
}

// The wanted width is at least a multiple of the height by style; a box adds its width and
// the gap, as a derived class sets them through the metrics.
TEST(CtlBtn, MeasuresLabelWidthAndBox) {
    Buttons b;
    auto measure = [](uint32_t f) {
        MathVec2 size;
        FrameMeasureMsg msg = {1000.0f, 1000.0f, &size};
        Send(f, FRAME_MSG_MEASURE, &msg);
        return size;
    };
    uint32_t plain = b.Make("p", 0);
    CtlBtnSetLiteralText(plain, u"Ok");
    MathVec2 text;
    MathRect area = {0, 0, 1000, 1000};
    FrameMeasureText(&text, plain, u"Ok", -1, &area, FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    ASSERT_GT(text.y, 0.0f);
    struct Case {
        uint32_t style;
        float k;
    } cases[] = {{0, 1.0f}, {CTL_BTN_STYLE_WIDE_3, 3.0f}, {CTL_BTN_STYLE_WIDE_4_5, 4.5f},
                 {CTL_BTN_STYLE_WIDE_3 | CTL_BTN_STYLE_WIDE_4_5, 6.0f}};
    for (const Case& c : cases) {
        uint32_t f = b.Make("w", c.style);
        CtlBtnSetLiteralText(f, u"Ok");
        MathVec2 size = measure(f);
        EXPECT_EQ(size.x, std::max(text.x, text.y * c.k)) << c.k;
        EXPECT_EQ(size.y, text.y);
    }

    uint32_t box = FrameCreate(b.parent, CTL_BTN_STYLE_TOGGLE, 0, CtlBtnProc, nullptr, nullptr);
    FramePushClass(box, CFrameHarness::Proc(ON_TOP), 0);
    b.h.Frames().On(ON_TOP, CTL_BTN_MSG_GET_METRICS, [](const FrameMsgHdr*, void*, void* p2) {
        CtlBtnMetrics* m = (CtlBtnMetrics*)p2;
        m->boxWidth = 16, m->boxHeight = 40, m->gap = 4;
    });
    CtlBtnSetLiteralText(box, u"Ok");
    MathVec2 size = measure(box);
    FrameMeasureText(&text, box, u"Ok", -1, &area, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    EXPECT_EQ(size.x, text.x + 20.0f);
    EXPECT_EQ(size.y, 40.0f);
}

// The text button clicks on the release (or at once with its on-press style) by mouse and
// by Enter, Space and keypad Enter; in press mode by mouse it reports Alt or a double click in
// p2.
TEST(CtlTextBtn, ClicksByMouseAndKeys) {
    Buttons b;
    std::string p2s;
    b.h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [&](const FrameMsgHdr*, void* p1, void*) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId < FRAME_NOTIFY_EX) return;
        b.heard += b.names[n->frameId] + ":" + std::to_string(n->notifyId) + " ";
        if (n->notifyId == CTL_TEXT_BTN_NOTIFY_CLICK) p2s += std::to_string((uintptr_t)n->p2);
    });
    uint32_t link = b.Make("l", 0, CtlTextBtnProc);
    uint32_t now = b.Make("n", CTL_TEXT_BTN_STYLE_ON_PRESS, CtlTextBtnProc);
    struct Case {
        uint32_t frame;
        uint32_t key;
        const char* down;
        const char* up;
    } cases[] = {
        {link, OS_INPUT_KEY_RETURN, "", "l:7 "}, {link, OS_INPUT_KEY_SPACE, "", "l:7 "},
        {link, OS_INPUT_KEY_PAD_ENTER, "", "l:7 "}, {link, OS_INPUT_KEY_A, "", ""},
        {now, OS_INPUT_KEY_RETURN, "n:7 ", ""},
    };
    for (const Case& c : cases) {
        FrameKeyMsg key = {c.key, 0, 0};
        Send(c.frame, FRAME_MSG_KEY_DOWN, &key);
        EXPECT_EQ(b.Take(), c.down) << c.key;
        Send(c.frame, FRAME_MSG_KEY_UP, &key);
        EXPECT_EQ(b.Take(), c.up) << c.key;
    }
    Press(link);
    Release(link);
    Mouse(now, FRAME_MSG_MOUSE_DOWN, 1, 1, EVENT_MOD_ALT);
    Release(now);
    FrameMouseMsg twice = {};
    twice.button = FRAME_BUTTON_LEFT;
    twice.source = FRAME_POINTER_DOUBLE_CLICK;
    twice.over = 1;
    twice.buttonState = 1;
    Send(now, FRAME_MSG_MOUSE_DOWN, &twice);
    Release(now);
    EXPECT_EQ(b.Take(), "l:7 n:7 n:7 ");
    EXPECT_EQ(p2s, "0000011") << "Alt and a double click ride along only with a press-mode mouse click";

    // Texts: a range keeps at most count characters; reading back never overruns.
    CtlTextBtnSetTextRange(link, u"Hello world", 5);
    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    CtlTextBtnGetText(link, buffer, 4);
    EXPECT_EQ(std::u16string(buffer), u"Hel");
    uint32_t length = 0;
    FrameSendMsg(link, CTL_TEXT_BTN_MSG_GET_TEXT_LENGTH, &length, nullptr);
    EXPECT_EQ(length, 5u);
}
