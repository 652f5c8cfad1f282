// The observer's team focus: while the player watches a match, the teams are ranked by how
// much of their action lies near the followed agent or map marker, when the focus changes,
// when the observer window asks, and every 5 s on the observer's own timer.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharPool.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliQuest.h"

namespace {

// Scores each team by how close its characters are to a focus point, broadcasts the team tokens
// best first, and repeats by re-arming a timer. The follow and get functions share one
// CharCliObserver, created on first use and held by the context; each ends in Update. Update
// rebuilds the team list, finds the focus, adds up the scores, sorts by score for the broadcast
// and then back by token. With no focus it stops the timer, which stays off until a later call
// finds one.
constexpr uint32_t CHAR_NOTIFY_OBSERVED_TEAMS = 0x1000010e;
constexpr uint32_t CHAR_OBSERVER_PERIOD_MS = 5000;
constexpr uint32_t CHAR_OBSERVER_TIMER_ARMED = 0x1;
// Both limits are squared so that Update can compare squared distances without taking a root.
constexpr float CHAR_OBSERVER_NEAR_SQ = 1250.0f * 1250.0f;
constexpr float CHAR_OBSERVER_MID_SQ = 2000.0f * 2000.0f;
// Worth as much as a hundred characters within the near limit, so the followed or selected
// character's team normally ranks first.
constexpr float CHAR_OBSERVER_FOCUS_SCORE = 100.0f;
// Characters whose flags put them in the match; players count whatever their flags.
constexpr uint32_t CHAR_OBSERVER_CHAR_FLAGS = CharCliChar::FLAG_NPC_10 | CharCliChar::FLAG_NPC_20 |
                                             CharCliChar::FLAG_DISPLAYED;

struct CharCliTeamScore {
    float score;
    uint32_t token;
};

}  // namespace

class CharCliObserver : public AgentTimerNode {
public:
    void OnTimer() override {
        ASSERT_TEXT(IsLinked(), "IsLinked()");
        uint32_t now = GetTargetMs();
        // The armed bit is cleared before Update because Update sets it again with a new deadline;
        // clearing it afterwards would cancel the next run.
        if ((m_timerBits & CHAR_OBSERVER_TIMER_ARMED) && m_deadline == now) {
            m_timerBits &= ~CHAR_OBSERVER_TIMER_ARMED;
            Update();
        }
        Schedule();
        // The signed difference keeps this check right when the 32-bit clock wraps: from
        // 0xFFFFFFF0 to 0x00001378 is +5000, not a step back.
        ASSERT_TEXT(!IsLinked() || (int32_t)(GetTargetMs() - now) >= 0,
                    "!IsLinked() || ((int)(GetTargetMs() - currTime) >= 0)");
    }

    // 1 when a focus was set and the ranking posted, 0 (the timer stopped) when none is.
    uint32_t Update();
    void Clear() {
        // The bits go to zero before Schedule, so it is called with nothing armed. The object
        // itself stays and can be given a new focus.
        m_timerBits = 0;
        Schedule();
        m_scores.Free();
        m_deadline = m_agent = m_marker = 0;
    }

    // At most one of these two is non-zero, because the follow functions set one and zero the
    // other. Both zero means no focus.
    uint32_t m_agent = 0;
    uint32_t m_marker = 0;

private:
    void Schedule() { CharAgentTimerSchedule(this, m_timerBits, 1, &m_deadline); }
    bool FocusPoint(float* x, float* y) const;
    void ListTeams(CharCliContext* context);
    CharCliTeamScore* Team(uint32_t token) {
        return CharCliSortedGet(m_scores, &CharCliTeamScore::token, token);
    }

    Array<CharCliTeamScore> m_scores{32};  // sorted by team token between updates
    uint32_t m_timerBits = 0;
    uint32_t m_deadline = 0;
};

bool CharCliObserver::FocusPoint(float* x, float* y) const {
    // A followed agent that is no longer valid falls through to the marker, which is zero in that
    // case, so the result is false and x and y stay unwritten.
    if (m_agent && AgentIsValid(m_agent)) {
        AgentGetPosition2d(x, y, m_agent);
        return true;
    }
    if (!m_marker) return false;
    CharCliMarker marker;
    // The server may have taken the followed marker away since: then nothing is followed.
    if (!CharCliMarkerGet(m_marker, &marker)) return false;
    *x = marker.x;
    *y = marker.y;
    return true;
}

// Only players bring a team into the list, so a team without a valid player agent is not ranked.
// Token 0 is left out, which also makes Team return null for characters without a team.
void CharCliObserver::ListTeams(CharCliContext* context) {
    m_scores.SetCount(0);
    for (uint32_t i = 0; i < context->players.Count(); ++i) {
        uint32_t agent = context->players[i]->agent;
        if (!agent || !AgentIsValid(agent)) continue;
        uint32_t token = AgentGetTeamToken(agent);
        if (token && !Team(token)) CharCliSortedInsert(m_scores, &CharCliTeamScore::token, token);
    }
}

uint32_t CharCliObserver::Update() {
    CharCliContext* context = CharCliGetContext();
    ListTeams(context);
    float focusX = 0, focusY = 0;
    if (!FocusPoint(&focusX, &focusY)) {
        m_timerBits = 0;
        Schedule();
        return 0;
    }
    // Scores do not carry over between runs; the rows are reset here before the loop adds to them.
    for (uint32_t i = 0; i < m_scores.Count(); ++i) m_scores[i].score = 0;
    uint32_t selected = AvSelectGetManual();
    for (CharCliChar* node = context->charHead; node; node = node->m_next) {
        bool counts = (node->Flags() & CHAR_OBSERVER_CHAR_FLAGS) ||
                      (node->Class() & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_PLAYER_BASE;
        uint32_t agent = node->Agent();
        if (!counts || !AgentIsValid(agent)) continue;
        // This lookup needs m_scores in token order, so sorting by score has to wait until the
        // loop is over.
        CharCliTeamScore* team = Team(AgentGetTeamToken(agent));
        if (!team) continue;
        if (agent == m_agent || agent == selected) {
            team->score += CHAR_OBSERVER_FOCUS_SCORE;
            continue;
        }
        float x, y;
        AgentGetPosition2d(&x, &y, agent);
        float d2 = (x - focusX) * (x - focusX) + (y - focusY) * (y - focusY);
        // A character 900 and 1200 units away on the two axes has d2 = 2250000, which is above
        // 1562500 and below 4000000, so it adds 0.5.
        team->score += d2 <= CHAR_OBSERVER_NEAR_SQ ? 1.0f : d2 <= CHAR_OBSERVER_MID_SQ ? 0.5f : 0.25f;
    }
    CharCliTeamScore* begin = m_scores.Ptr();
    CharCliTeamScore* end = begin + m_scores.Count();
    // Being stable, the sort leaves equal teams in token order: tokens 3, 5, 9 with scores 1.5,
    // 101, 1.5 go out as 5, 3, 9.
    std::stable_sort(begin, end, [](const CharCliTeamScore& a, const CharCliTeamScore& b) { return a.score > b.score; });
    Array<uint32_t> tokens;
    for (const CharCliTeamScore* team = begin; team != end; ++team) tokens.Add(team->token);
    struct {
        uint32_t count;
        const uint32_t* tokens;
    } note = {tokens.Count(), tokens.Ptr()};
    FrameBroadcastMsg(CHAR_NOTIFY_OBSERVED_TEAMS, &note, nullptr);
    std::sort(begin, end, [](const CharCliTeamScore& a, const CharCliTeamScore& b) { return a.token < b.token; });
    m_timerBits |= CHAR_OBSERVER_TIMER_ARMED;
    // Each successful Update restarts the period, whoever asked for it: after a run at 10000 and a
    // request at 12000, the next timed run is due at 17000, not 15000.
    m_deadline = AgentGetTime() + CHAR_OBSERVER_PERIOD_MS;
    Schedule();
    return 1;
}

namespace {

CharCliObserver* CharCliObserverOf(CharCliContext* context) {
    if (!context->observer) context->observer = new CharCliObserver;
    return context->observer;
}

}  // namespace

void CharCliObserverFollowAgent(uint32_t agent) {
    CharCliObserver* observer = CharCliObserverOf(CharCliGetContext());
    observer->m_agent = agent;
    observer->m_marker = 0;
    AvSetFocus(agent);
    observer->Update();
}

void CharCliObserverFollowMarker(uint32_t marker) {
    CharCliObserver* observer = CharCliObserverOf(CharCliGetContext());
    observer->m_agent = 0;
    observer->m_marker = marker;
    AvObserveMarker(marker);
    observer->Update();
}

// Asking also recomputes and broadcasts; the result is 0 when nothing is followed.
uint32_t CharCliObserverGet() { return CharCliObserverOf(CharCliGetContext())->Update(); }

void CharCliObserverClear(CharCliContext* context) {
    if (context->observer) context->observer->Clear();
}

void CharCliObserverFree(CharCliContext* context) {
    delete context->observer;
    // The null lets CharCliObserverOf create a new observer if one is needed later.
    context->observer = nullptr;
}
