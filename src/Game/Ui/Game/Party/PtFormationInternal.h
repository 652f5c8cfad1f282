// The formation panel's start button without its frame: the busy state that keeps one request
// out at a time, the small-party confirmation and the start request held until the party
// enters. Game thread.
#pragma once

#include <cstdint>

namespace IPtFormation {

constexpr uint32_t BUSY_MISSION_CHOICE = 0x1;  // waiting for the player's mission choice
constexpr uint32_t BUSY_REQUEST = 0x2;         // waiting for the party client's answer

enum Click : uint32_t {
    CLICK_ACTED,    // the request went to the party client
    CLICK_CONFIRM,  // the party is smaller than the mission wants: ask first (message box 11)
};

class CStart {
public:
    bool Enabled() const { return !m_busy; }
    uint32_t Busy() const { return m_busy; }

    Click OnClick();
    // The confirmed or plain start with its value (1 after a click, 0 after message box 10).
    void Act(uint32_t value);
    // The game view's mission choice: a mission (below MISSIONS, fatal otherwise), or a cancel.
    void OnMissionChosen(uint32_t missionId, uint32_t value);
    void OnMissionChoiceBusy(bool busy);
    // The party client's answers.
    void OnChoiceOffered() { m_busy = BUSY_MISSION_CHOICE; }
    void OnAnswered() { m_busy &= ~BUSY_REQUEST; }
    void OnFailed() { m_busy &= ~BUSY_REQUEST, m_pending = 0; }
    // 0x10000118: the held start goes out now; true when there was none and the party
    // started entering (the battle guide opens).
    bool OnEntering(bool on);
    // The mission status window's start: sent at once by a ready party, else held and the
    // start button clicked (true: click it).
    bool OnStatusStart(uint32_t value);

private:
    uint32_t m_busy = 0;
    uint32_t m_pending = 0;
};

// The leader may invite more: the membership is open and the party below the mission's limits.
bool CanInviteMore();

}  // namespace IPtFormation
