// The match introduction. Team names come from the server and are shown as the coded texts
// the mission client keeps, never as markup; a team the client cannot name a party for is
// left out (and logged) rather than stopping the game.
#include "Game/Ui/Game/GmMatch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstColor.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/UiTeamType.h"

namespace {

// Shows the teams of a match around a circle and takes the whole display away again. GmMatchEnter
// creates the match frame, whose OnCreate sorts the teams and creates a card for each, passing the
// key and a delay through a parameter read only during creation. From then on the cards run by
// themselves: each starts transparent, its show timer starts the fade in and sets the hide timer,
// and that one starts a fade out that destroys the card. The match frame watches its children's
// destroy notifications and ends when only the leaving card remains.
constexpr uint32_t CARD_STYLE = 256;
constexpr uint32_t NAME_STYLE = 256, SIDE_STYLE = 0x80100, RATING_STYLE = 256, DOLL_STYLE = 0xF100;
constexpr uint32_t NAME_TEXT_STYLE = 8, SIDE_TEXT_STYLE = 7, RATING_TEXT_STYLE = 0;
constexpr uint32_t TEXT_RATING = 531, TEXT_RATING_RATED_KIND = 61746, TEXT_NUMBER = 4, TEXT_UNRATED = 537;
constexpr uint32_t KIND_RATED = 16, STANDING_NONE = 1000;
constexpr uint32_t DOLL_HIDDEN_PARTS = (uint32_t)-129;
constexpr float DOLL_SIDE = 96.0f, TEXT_LEFT = 100.0f, TEXT_GAP = 4.0f;
constexpr float FIRST_DELAY = 2.0f, DELAY_STEP = 0.2f, FADE_IN = 1.0f, FADE_OUT = 0.5f;
enum : uint32_t { TIMER_SHOW = 0, TIMER_HIDE = 1 };

class CCard : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        const GmMatchCardParam* param = p1 ? *(const GmMatchCardParam* const*)p1 : nullptr;
        ASSERT_TEXT(param, "data.createParam");
        const uint32_t f = m_frameId;
        FramePushClass(f, UiCtlTipProc, 0);
        const uint32_t name = FrameCreate(f, NAME_STYLE, GM_MATCH_CARD_CHILD_NAME, CtlTextProc, nullptr, nullptr);
        FrameSetTextStyle(name, NAME_TEXT_STYLE);
        const uint32_t side = FrameCreate(f, SIDE_STYLE, GM_MATCH_CARD_CHILD_SIDE, CtlTextProc, nullptr, nullptr);
        FrameSetTextStyle(side, SIDE_TEXT_STYLE);
        const uint32_t rating = FrameCreate(f, RATING_STYLE, GM_MATCH_CARD_CHILD_RATING, CtlTextProc, nullptr, nullptr);
        FrameSetTextStyle(rating, RATING_TEXT_STYLE);
        const uint32_t doll = FrameCreate(f, DOLL_STYLE, GM_MATCH_CARD_CHILD_DOLL, GmDollProc, nullptr, nullptr);
        FramePushClass(doll, UiCtlFrameArtProc, UI_CTL_FRAME_ART_OVERLAY);
        FrameSetMouseFlags(doll, 0, 0xFFFFFFFF);
        Fill(param->teamKey, name, side, rating, doll);
        FrameSetOpacity(f, 0.0f);
        FrameSubscribeMsg(f, FRAME_MSG_TICK);
        FrameSetTimer(f, TIMER_SHOW, param->delay);
    }

    // The figure fades with its card.
    void OnTick(void*) override {
        // FrameFadeOpacity runs on the card, while the doll is given its opacity by message, so
        // the value is copied over on each tick.
        float opacity = FrameGetOpacity(m_frameId);
        FrameSendMsg(FrameGetChild(m_frameId, GM_MATCH_CARD_CHILD_DOLL), DOLL_MSG_SET_OPACITY, &opacity, nullptr);
    }

    void OnTimer(void* p1) override {
        const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
        if (!t) return;
        if (t->timerId == TIMER_SHOW) {
            FrameFadeOpacity(m_frameId, 0.0f, 1.0f, FADE_IN, 0);
            // Counted from the start of the fade in, so of the 10 seconds 9 are at full opacity. A
            // card with a delay of 2.0 starts to go at 12.0 and is gone at 12.5.
            FrameSetTimer(m_frameId, TIMER_HIDE, GM_MATCH_CARD_SHOWN_SECONDS);
        } else if (t->timerId == TIMER_HIDE) {
            FrameFadeOpacity(m_frameId, 1.0f, 0.0f, FADE_OUT, FRAME_FADE_DESTROY);
        }
    }

    // The figure at the left; the name, capped at two lines, ends at the figure's top, the side
    // and the rating below it.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const uint32_t f = m_frameId;
        const MathVec2 origin = {0.0f, 0.0f}, dollSize = {DOLL_SIDE, DOLL_SIDE};
        FrameSetRect(FrameGetChild(f, GM_MATCH_CARD_CHILD_DOLL), &origin, &dollSize);
        const MathVec2 max = {std::max(m->clientW - TEXT_LEFT, 0.0f), m->clientH};
        // y is the upper edge of the free space and moves down from the figure's top. With a name
        // 20 high and a side and rating of 16 each, the rows stand at 76, 56 and 36: 96 - 20, then
        // 16 + 4 less each time.
        float y = DOLL_SIDE;
        for (uint32_t code : {GM_MATCH_CARD_CHILD_NAME, GM_MATCH_CARD_CHILD_SIDE, GM_MATCH_CARD_CHILD_RATING}) {
            const uint32_t child = FrameGetChild(f, code);
            if (!child || !FrameIsShown(child)) continue;
            MathVec2 size{};
            FrameGetDesiredSize(&size, child, &max);
            // A name that wraps to three lines of 14 asks for 42 and gets 28.
            if (code == GM_MATCH_CARD_CHILD_NAME) size.y = std::min(size.y, 2.0f * FrameGetFontHeight(child));
            y -= size.y + (code == GM_MATCH_CARD_CHILD_NAME ? 0.0f : TEXT_GAP);
            const MathVec2 at = {TEXT_LEFT, y};
            FrameSetRect(child, &at, &size);
        }
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = {GM_MATCH_CARD_W, GM_MATCH_CARD_H};
    }

private:
    // Puts the team's data into the children OnCreate has just made. GmMatchOrder already drops
    // teams without a party, so the first check matters when a party goes between the two reads or
    // a card is created on its own; the texts then stay unset.
    void Fill(uint32_t teamKey, uint32_t name, uint32_t side, uint32_t rating, uint32_t doll) {
        const uint32_t party = IGmMatch::ReadTeamParty(teamKey);
        if (!party) {
            LogMsgA(LOG_ERROR, "GmMatch: team %u has no party; its card stays empty", teamKey);
            return;
        }
        CtlTextSetCodedText(name, IGmMatch::ReadPartyName(party));
        CtlTextSetCodedText(side, TextCode(UiGetTeamTypeText((int32_t)IGmMatch::ReadPartyTeamType(party))));
        const uint32_t value = IGmMatch::ReadPartyRating(party), standing = IGmMatch::ReadPartyStanding(party);
        // The number or the unrated text is itself coded text, nested in the line below as its
        // coded parameter, so the buffer has to live until that format is done.
        Array<char16_t> ratingText;
        if (value) TextCodeFormatToBuffer(&ratingText, TEXT_NUMBER, TEXT_PARAM_NUM1, value, TEXT_PARAM_END);
        else TextCodeToBuffer(&ratingText, TEXT_UNRATED);
        const uint32_t line = IGmMatch::ReadMissionKind() == KIND_RATED ? TEXT_RATING_RATED_KIND : TEXT_RATING;
        // A standing of 0 is shown as 1000.
        CtlTextSetCodedText(rating, TextCodeFormat(line, TEXT_PARAM_CODED1, ratingText.Ptr(), TEXT_PARAM_NUM1,
                                                   standing ? standing : STANDING_NONE, TEXT_PARAM_END));
        FrameSendMsg(doll, DOLL_MSG_SET_PART_MASK, (void*)(uintptr_t)DOLL_HIDDEN_PARTS, nullptr);
        const uint32_t colorId = IGmMatch::ReadPartyTeamColor(party);
        // Team colour 0 means no tint, but the doll is still told the 0 below.
        if (colorId) {
            uint32_t color = 0;
            ConstColorGetTeam(&color, colorId);
            GmDollTintMsg tint = {color, 1};
            FrameSendMsg(doll, DOLL_MSG_SET_TINT, &tint, nullptr);
        }
        FrameSendMsg(doll, DOLL_MSG_SET_COLORS, (void*)IGmMatch::ReadPartyCape(party), nullptr);
        FrameSendMsg(doll, DOLL_MSG_SET_TEAM_COLOR, (void*)(uintptr_t)colorId, nullptr);
        GmDollPoseMsg pose = {1, 1};
        FrameSendMsg(doll, DOLL_MSG_POSE, &pose, nullptr);
        float transparent = 0.0f;
        FrameSendMsg(doll, DOLL_MSG_SET_OPACITY, &transparent, nullptr);
    }
};

class CMatch : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        const GmMatchTeams* teams = p1 ? *(const GmMatchTeams* const*)p1 : nullptr;
        ASSERT_TEXT(teams, "data.createParam");
        ASSERT_TEXT(teams->count, "teamCount");
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
        // The order may hold fewer keys than were given, so the circle and the delays go by its
        // size and leave no gap for a dropped team.
        const std::vector<uint32_t> order = GmMatchOrder(teams->keys, teams->count);
        m_count = (uint32_t)order.size();
        for (uint32_t i = 0; i < m_count; ++i) {
            // A local is enough, as the card reads it while FrameCreate runs. The team key serves
            // as child code, so the keys have to be distinct; ReadTeamKeys sees to that.
            const GmMatchCardParam param = {order[i], GmMatchDelay(i, m_count)};
            FrameCreate(m_frameId, CARD_STYLE, order[i], GmMatchCardProc, (void*)&param, nullptr);
        }
    }

    // Card i (in child order) centred on the circle, the first straight below the middle, the
    // rest going round (frames stand on their bottom-left corner: down is less y).
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        // No cards means nothing to place, and the step would divide by 0.
        if (!m || !m_count) return;
        // Four cards stand 90 degrees apart at radius 200: below, right, above, then left of the
        // middle.
        const float step = 2.0f * std::numbers::pi_v<float> / (float)m_count, radius = GmMatchRadius(m_count);
        const MathVec2 max = {m->clientW, m->clientH};
        uint32_t i = 0;
        for (uint32_t child = FrameGetRelated(m_frameId, FRAME_RELATION_CHILD_FIRST, 0); child;
             child = FrameGetRelated(m_frameId, FRAME_RELATION_CHILD_NEXT, child), ++i) {
            MathVec2 size{};
            FrameGetDesiredSize(&size, child, &max);
            const MathVec2 at = {m->clientW / 2.0f + std::sin((float)i * step) * radius - size.x / 2.0f,
                                 m->clientH / 2.0f - std::cos((float)i * step) * radius - size.y / 2.0f};
            FrameSetRect(child, &at, &size);
        }
    }

    // The last card going ends the introduction.
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n || n->notifyId != FRAME_NOTIFY_DESTROYING) return;
        const uint32_t first = FrameGetRelated(m_frameId, FRAME_RELATION_CHILD_FIRST, 0);
        // A card still counts as a child while it announces its end, so one child without a next
        // is the last. The fade of length 0 does nothing but carry the destroy flag.
        if (first && !FrameGetRelated(m_frameId, FRAME_RELATION_CHILD_NEXT, first)) FrameFadeOpacity(m_frameId, 0.0f, 0.0f, 0.0f, FRAME_FADE_DESTROY);
    }

private:
    uint32_t m_count = 0;
};

}  // namespace

float GmMatchRadius(uint32_t teamCount) { return teamCount <= 2 ? 100.0f : teamCount <= 4 ? 200.0f : 240.0f; }

// Two teams appear together at 2.0 seconds; with four they follow at 2.0, 2.2, 2.4 and 2.6.
float GmMatchDelay(uint32_t index, uint32_t teamCount) {
    return teamCount <= 2 ? FIRST_DELAY : FIRST_DELAY + DELAY_STEP * (float)index;
}

// Reads each rating once before sorting, so the comparison works on fixed values. Ratings 1200, 0
// and 900 give the order 900, 1200, unrated. The result can be empty.
std::vector<uint32_t> GmMatchOrder(const uint32_t* keys, uint32_t count) {
    struct Team {
        uint32_t key, rating;
    };
    std::vector<Team> teams;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t party = IGmMatch::ReadTeamParty(keys[i]);
        if (!party) {
            LogMsgA(LOG_ERROR, "GmMatch: team %u has no party; no card", keys[i]);
            continue;
        }
        const uint32_t rating = IGmMatch::ReadPartyRating(party);
        // Unrated teams compare as the largest unsigned value.
        teams.push_back({keys[i], rating ? rating : 0xFFFFFFFF});
    }
    // Stable, because teams of equal rating, the unrated ones among them, keep the order given.
    std::stable_sort(teams.begin(), teams.end(), [](const Team& a, const Team& b) { return a.rating < b.rating; });
    std::vector<uint32_t> order;
    for (const Team& t : teams) order.push_back(t.key);
    return order;
}

// Does nothing outside a match or with fewer than two teams. teams points into keys, so the
// pointer holds only until this returns; CMatch takes what it needs in its OnCreate.
void GmMatchEnter(uint32_t view) {
    if (!IGmMatch::ReadIsMatch()) return;
    const std::vector<uint32_t> keys = IGmMatch::ReadTeamKeys();
    if (keys.size() < 2) return;
    const GmMatchTeams teams = {(uint32_t)keys.size(), keys.data()};
    FrameCreate(view, GM_MATCH_STYLE, GM_MATCH_CHILD, GmMatchProc, (void*)&teams, nullptr);
}

void GmMatchProc(const FrameMsgHdr* hdr, void* p1, void* p2) { UiCtlInstance<CMatch>(hdr, p1, p2); }

void GmMatchCardProc(const FrameMsgHdr* hdr, void* p1, void* p2) { UiCtlInstance<CCard>(hdr, p1, p2); }
