#include "Game/Ui/Game/GmEffectIcon.h"

#include <gtest/gtest.h>

#include <bit>

#include "Engine/Controls/CtlImageList.h"
#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/Text.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTip.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmEffect.h"
#include "Game/Ui/Game/GmEffectFloater.h"
#include "GmEffectKit.h"

using namespace GmEffectKit;

// The effect icons inside a monitor: instances per skill, the pop-in, the duration's blinking,
// the morale text, tooltips by preference and the clicks.

namespace {

constexpr uint32_t SKILL = 100;

struct Icons : Screen {
    uint32_t monitor = 0;
    explicit Icons(uint32_t style = 0) {
        g_fakeGmEffect.skills[SKILL] = {5, 9000};
        monitor = FrameCreate(0, style, 77, GmEffectProc, nullptr, u"Effects");
        const MathVec2 at = {0.0f, 600.0f}, size = {520.0f, 52.0f};
        FrameSetRect(monitor, &at, &size);
        FrameLayoutRun();
        FrameSendMsg(monitor, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    }
    ~Icons() { FrameDestroy(monitor); }
    uint32_t Icon(uint32_t code) const { return FrameGetChild(monitor, code); }
    uint32_t SkillIcon() const { return Icon(CTL_EFFECT_SKILL_FIRST + SKILL); }
    GmEffectSkillIconState State() const {
        GmEffectSkillIconState s;
        GmEffectSkillIconGetState(SkillIcon(), &s);
        return s;
    }
    float ImageOpacity() const { return FrameGetOpacity(FrameGetChild(SkillIcon(), GM_EFFECT_SKILL_ICON_CHILD_IMAGE)); }
    void Click(uint32_t frame, bool twice = false) {
        FrameMouseMsg m = {};
        m.button = FRAME_BUTTON_LEFT;
        m.source = twice ? FRAME_POINTER_DOUBLE_CLICK : 0;
        IFrame::FrameSendRecord(IFrame::FrameFromId(frame), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
    }
};

GmEffectFloaterState Floater(uint32_t icon, uint32_t code = GM_EFFECT_SKILL_ICON_CHILD_FLOATER) {
    GmEffectFloaterState s;
    GmEffectFloaterGetState(FrameGetChild(icon, code), &s);
    return s;
}

}  // namespace

// One skill put on by two casters is one icon of two instances; the shown level is the
// highest; removing one keeps the icon, removing the last makes the monitor destroy it.
TEST(GmEffectIcon, TwoCastersMakeOneIconOfTwoInstances) {
    Icons t;
    PostBuffAdded(AGENT, Buff(SKILL, 1, CASTER_A, 7));
    PostBuffAdded(AGENT, Buff(SKILL, 2, CASTER_B, 112));
    ASSERT_TRUE(t.SkillIcon());
    EXPECT_EQ(t.State().instances, 2u);
    EXPECT_EQ(t.State().shownLevel, 12u);
    EXPECT_EQ(g_fakeGmEffect.skillTips[t.SkillIcon()], 12u);
    PostBuffRemoved(2);
    EXPECT_EQ(t.State().instances, 1u);
    EXPECT_EQ(t.State().shownLevel, 7u);
    PostBuffRemoved(1);
    EXPECT_FALSE(t.SkillIcon());
}

// The pop-in grows from a quarter of the icon to four times it in 0.2 s, then settles at the
// icon's size by 0.5 s, when the floater goes and the icon's own image shows; a compact
// monitor's icons peak at 1.6.
TEST(GmEffectIcon, PopInSizesOverHalfASecond) {
    for (bool compact : {false, true}) {
        Icons t(compact ? GM_EFFECT_STYLE_COMPACT : 0);
        PostBuffAdded(AGENT, Buff(SKILL, 1, CASTER_A));
        const uint32_t icon = t.SkillIcon();
        ASSERT_TRUE(FrameGetChild(icon, GM_EFFECT_SKILL_ICON_CHILD_FLOATER));
        EXPECT_FALSE(FrameIsShown(FrameGetChild(icon, GM_EFFECT_SKILL_ICON_CHILD_IMAGE)));
        EXPECT_FLOAT_EQ(Floater(icon).scale, 0.25f);
        EXPECT_FLOAT_EQ(Floater(icon).opacity, 0.0f);
        Tick(0.2f);
        EXPECT_NEAR(Floater(icon).scale, compact ? 1.6f : 4.0f, 1e-4f);
        EXPECT_NEAR(Floater(icon).opacity, 1.0f, 1e-4f);
        EXPECT_NEAR(Floater(icon).duration, 0.5f, 1e-6f);
        FrameLayoutRun();
        FrameContentUpdate(0.0f);  // the floater draws its model at the peak
        Tick(0.2f);
        EXPECT_TRUE(FrameGetChild(icon, GM_EFFECT_SKILL_ICON_CHILD_FLOATER));
        Tick(0.1f);
        EXPECT_FALSE(FrameGetChild(icon, GM_EFFECT_SKILL_ICON_CHILD_FLOATER));
        EXPECT_TRUE(FrameIsShown(FrameGetChild(icon, GM_EFFECT_SKILL_ICON_CHILD_IMAGE)));
    }
}

// The special icons pop in as well: their class image grows over the hidden image and text,
// which show (and still read right) once the floater is gone.
TEST(GmEffectIcon, SpecialIconsPopInBeforeTheirContentShows) {
    Icons t;
    g_fakeGmEffect.morale[AGENT] = 90;
    PostWords(IGmEffect::UI_MSG_AGENT_MORALE_CHANGED, {AGENT, 90});
    const uint32_t icon = t.Icon(GM_EFFECT_CHILD_MORALE);
    ASSERT_TRUE(icon);
    const uint32_t image = FrameGetChild(icon, GM_EFFECT_SPECIAL_ICON_CHILD_IMAGE),
                   text = FrameGetChild(icon, GM_EFFECT_SPECIAL_ICON_CHILD_TEXT);
    ASSERT_TRUE(FrameGetChild(icon, GM_EFFECT_SPECIAL_ICON_CHILD_FLOATER));
    EXPECT_FLOAT_EQ(Floater(icon, GM_EFFECT_SPECIAL_ICON_CHILD_FLOATER).scale, 0.25f);
    EXPECT_FALSE(FrameIsShown(image));
    EXPECT_FALSE(FrameIsShown(text));
    Tick(0.2f);
    EXPECT_NEAR(Floater(icon, GM_EFFECT_SPECIAL_ICON_CHILD_FLOATER).scale, 4.0f, 1e-4f);
    Tick(0.2f);
    EXPECT_TRUE(FrameGetChild(icon, GM_EFFECT_SPECIAL_ICON_CHILD_FLOATER));
    Tick(0.1f);
    EXPECT_FALSE(FrameGetChild(icon, GM_EFFECT_SPECIAL_ICON_CHILD_FLOATER));
    EXPECT_TRUE(FrameIsShown(image));
    EXPECT_TRUE(FrameIsShown(text));
    EXPECT_EQ(PlainText(text), "-10%");
    EXPECT_EQ(CtlImageListGetIndex(image), 1u);
}

// A fifth of the duration, kept between 2 and 4 seconds, before the end the image starts to
// blink; past the end it stays dim.
TEST(GmEffectIcon, BlinkingStartsBeforeTheEnd) {
    struct Case {
        float seconds, blinkAt;
    } cases[] = {{10.0f, 8.0f}, {30.0f, 26.0f}, {5.0f, 3.0f}};
    for (const Case& c : cases) {
        Icons t;
        PostBuffAdded(AGENT, Buff(SKILL, 1, CASTER_A, 5, c.seconds));
        EXPECT_FLOAT_EQ(t.State().nextBlink, c.blinkAt) << c.seconds;
        RunFor(c.blinkAt - 0.2f);
        EXPECT_FLOAT_EQ(t.ImageOpacity(), 1.0f) << c.seconds;
        RunFor(0.3f);
        EXPECT_FLOAT_EQ(t.ImageOpacity(), 0.25f) << c.seconds;
        RunFor(c.seconds - c.blinkAt + 0.2f);
        EXPECT_FLOAT_EQ(t.ImageOpacity(), 0.25f) << c.seconds;
    }
}

// An effect that started before the icon saw it counts only what is left; a renewal longer
// than what is left restarts the duration at the new level.
TEST(GmEffectIcon, RemainingTimeAndRenewal) {
    Icons t;
    CharCliBuffTarget buff = Buff(SKILL, 1, CASTER_A, 5, 10.0f);
    buff.startTime -= 4000;
    PostBuffAdded(AGENT, buff);
    EXPECT_FLOAT_EQ(t.State().duration, 6.0f);
    RunFor(1.0f);
    PostWords(IGmEffect::UI_MSG_BUFF_RENEWED, {1, 9, std::bit_cast<uint32_t>(20.0f)});
    EXPECT_FLOAT_EQ(t.State().duration, 20.0f);
    EXPECT_FLOAT_EQ(t.State().longest, 20.0f);
    EXPECT_FLOAT_EQ(t.State().elapsed, 0.0f);
    EXPECT_EQ(t.State().shownLevel, 9u);
}

// Morale below 100 shows the loss with image 1, above it the gain with image 0; back at 100
// the icon goes.
TEST(GmEffectIcon, MoraleTextImageAndRemoval) {
    Icons t;
    struct Case {
        int32_t morale;
        const char* text;
        uint32_t image;
    } cases[] = {{85, "-15%", 1}, {110, "+10%", 0}};
    for (const Case& c : cases) {
        g_fakeGmEffect.morale[AGENT] = c.morale;
        PostWords(IGmEffect::UI_MSG_AGENT_MORALE_CHANGED, {AGENT, (uint32_t)c.morale});
        const uint32_t icon = t.Icon(GM_EFFECT_CHILD_MORALE);
        ASSERT_TRUE(icon) << c.morale;
        EXPECT_EQ(PlainText(FrameGetChild(icon, GM_EFFECT_SPECIAL_ICON_CHILD_TEXT)), c.text);
        EXPECT_EQ(CtlImageListGetIndex(FrameGetChild(icon, GM_EFFECT_SPECIAL_ICON_CHILD_IMAGE)), c.image);
    }
    g_fakeGmEffect.morale[AGENT] = 100;
    PostWords(IGmEffect::UI_MSG_AGENT_MORALE_CHANGED, {AGENT, 100});
    EXPECT_FALSE(t.Icon(GM_EFFECT_CHILD_MORALE));
}

// The mission status icon: done (image 1) unless the mission is completable and not yet
// complete, or counts values still open; the server's count as text while A is open; the bar
// shows B of A + B; the tooltip by how the mission stands.
TEST(GmEffectIcon, MissionIconShowsHowTheMissionStands) {
    const struct Case {
        const char* name;
        IGmEffect::MissionStatus status;
        uint32_t image;
        const char* text;  // "" hidden; else shown with B
        uint32_t barMax;   // 0 hidden
        uint32_t tip;
    } CASES[] = {
        {"not completable", {0, 0, false, false, false, false}, 1, "", 0, 64878},
        {"complete", {0, 0, false, true, true, false}, 1, "", 0, 64875},
        {"medals missing", {0, 0, false, true, false, true}, 0, "", 0, 64876},
        {"not complete", {0, 0, false, true, false, false}, 0, "", 0, 64877},
        {"counting, open", {2, 1, true, false, false, false}, 0, "1", 3, 64880},
        {"counted", {0, 4, true, false, false, false}, 1, "", 4, 64879},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Icons t;
        g_fakeGmEffect.skills[GM_EFFECT_SKILL_MISSION_STATUS] = {5, 9001};
        g_fakeGmEffect.mission = c.status;
        PostBuffAdded(AGENT, Buff(GM_EFFECT_SKILL_MISSION_STATUS, 1, CASTER_A));
        const uint32_t icon = t.Icon(GM_EFFECT_CHILD_MISSION);
        ASSERT_TRUE(icon);
        RunFor(0.6f);  // past the pop-in
        EXPECT_FALSE(FrameGetChild(icon, GM_EFFECT_SPECIAL_ICON_CHILD_FLOATER));
        EXPECT_EQ(CtlImageListGetIndex(FrameGetChild(icon, GM_EFFECT_SPECIAL_ICON_CHILD_IMAGE)), c.image);
        const uint32_t text = FrameGetChild(icon, GM_EFFECT_MISSION_ICON_CHILD_TEXT);
        EXPECT_EQ(FrameIsShown(text), *c.text != 0);
        if (*c.text) {
            Array<char16_t> coded;
            CtlTextGetCodedText(text, &coded);
            const std::u16string want = TextCodeFormat(4, TEXT_PARAM_NUM1, c.status.valueB, TEXT_PARAM_END);
            EXPECT_TRUE(coded.Ptr() && want == coded.Ptr());
        }
        const uint32_t bar = FrameGetChild(icon, GM_EFFECT_MISSION_ICON_CHILD_PROGRESS);
        EXPECT_EQ(FrameIsShown(bar), c.barMax != 0);
        if (c.barMax) {
            uint32_t max = 0, current = 0;
            FrameSendMsg(bar, CTL_PROGRESS_MSG_GET_MAX, nullptr, &max);
            FrameSendMsg(bar, CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &current);
            EXPECT_EQ(max, c.barMax);
            EXPECT_EQ(current, c.status.valueB);
        }
        const std::u16string want = c.status.counted
                                        ? TextCodeFormat(c.tip, TEXT_PARAM_NUM1, c.status.valueB, TEXT_PARAM_END)
                                        : TextCode(c.tip);
        EXPECT_TRUE(g_fakeGmEffect.textTips[icon] == want);
    }
}

// Flag preference 51 takes every icon's tooltip away; clearing it brings them back at once.
TEST(GmEffectIcon, PreferenceRemovesTooltips) {
    Icons t;
    g_fakeGmEffect.counters[AGENT] = 2;
    PostWords(IGmEffect::UI_MSG_AGENT_COUNTER_CHANGED, {AGENT, 2});
    PostBuffAdded(AGENT, Buff(SKILL, 1, CASTER_A));
    const uint32_t icons[] = {t.SkillIcon(), t.Icon(GM_EFFECT_CHILD_COUNTER)};
    for (uint32_t icon : icons) EXPECT_TRUE(FrameIsTipActive(icon));
    for (bool on : {true, false}) {
        if (on) g_fakeGmEffect.prefFlags.insert(GM_EFFECT_PREF_FLAG_NO_TIPS);
        else g_fakeGmEffect.prefFlags.clear();
        PrNotify note = {GM_EFFECT_PREF_FLAG_NO_TIPS, on ? 1u : 0u};
        FrameBroadcastMsg(UI_MSG_PREF_FLAG_CHANGED, &note, nullptr);
        for (uint32_t icon : icons) EXPECT_EQ(FrameIsTipActive(icon), !on);
    }
}

// A click selects the latest caster with a view; with the announce key held the effect is
// announced (skill 2854 by announcement kind 8). On an upkeep a double click ends it.
TEST(GmEffectIcon, ClicksSelectAndAnnounce) {
    Icons t;
    g_fakeGmEffect.views = {CASTER_A};
    g_fakeGmEffect.skills[GM_EFFECT_SKILL_ANNOUNCED_BY_KIND] = {5, 9001};
    PostBuffAdded(AGENT, Buff(SKILL, 1, CASTER_A));
    PostBuffAdded(AGENT, Buff(SKILL, 2, CASTER_B));
    PostBuffAdded(AGENT, Buff(GM_EFFECT_SKILL_ANNOUNCED_BY_KIND, 3, CASTER_B));
    uint32_t selected[2] = {};
    const uint32_t sink = FrameCreate(0, FRAME_STYLE_HIDDEN, 9, [](const FrameMsgHdr* hdr, void* p1, void* p2) {
        if (hdr->msgId == IGmEffect::UI_MSG_GAME_SELECT) {
            uint32_t* out = (uint32_t*)FrameGetUserData(hdr->frameId);
            out[0] = ((const uint32_t*)p1)[0], out[1] = ((const uint32_t*)p1)[1];
        }
        FrameDefProc(hdr, p1, p2);
    }, nullptr, nullptr);
    FrameSetUserData(sink, (uintptr_t)selected);
    FrameSubscribeMsg(sink, IGmEffect::UI_MSG_GAME_SELECT);
    g_fakeGmEffect.calls.clear();
    t.Click(t.SkillIcon(), true);
    EXPECT_EQ(selected[0], 7u);
    EXPECT_EQ(selected[1], CASTER_A);
    g_fakeGmEffect.announceHeld = true;
    t.Click(t.SkillIcon());
    EXPECT_EQ(selected[0], 6u);
    t.Click(t.Icon(CTL_EFFECT_SKILL_FIRST + GM_EFFECT_SKILL_ANNOUNCED_BY_KIND));
    EXPECT_EQ(g_fakeGmEffect.calls, (std::vector<std::string>{"AnnounceEffect(40,100)", "Announce(8,40)"}));
    FrameDestroy(sink);

    const uint32_t upkeep = FrameCreate(0, GM_EFFECT_STYLE_UPKEEP, 114, GmEffectProc, nullptr, u"SkillUpkeep");
    FrameSendMsg(upkeep, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    g_fakeGmEffect.views = {OTHER_AGENT};
    PostUpkeepAdded(AGENT, CharCliBuffSource{SKILL, 1, 77, OTHER_AGENT});
    g_fakeGmEffect.calls.clear();
    t.Click(FrameGetChild(upkeep, CTL_EFFECT_UPKEEP_FIRST + 77));
    t.Click(FrameGetChild(upkeep, CTL_EFFECT_UPKEEP_FIRST + 77), true);
    EXPECT_EQ(g_fakeGmEffect.calls,
              (std::vector<std::string>{"Select(41)", "AnnounceUpkeep(40,77)", "DropUpkeep(77)"}));
    FrameDestroy(upkeep);
}
