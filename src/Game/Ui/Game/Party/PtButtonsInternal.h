// The rules of the party buttons and the invite box that need no frame. Game thread.
#pragma once

#include <cstdint>

#include "Game/Ui/Game/Party/PtUtil.h"

namespace IPtButtons {

// The remove button is enabled while the membership is open and the selection may be removed.
bool RemoveEnabled(const PtSelection& selection);
// Its tooltip text: what it would remove, or why it cannot.
uint32_t RemoveTooltip(bool enabled, const PtSelection& selection);
// The leave button is shown in a party of two or more while the membership is open.
bool LeaveShown();

// The mode button's image in its art: 1 while the party plays its mode, else 2 while the
// player cannot change it (not the leader, or the membership locked), else 0; the hard
// button's images follow the normal one's three.
uint32_t ModeButtonImage(uint32_t buttonMode, bool partyHard, bool leader, bool locked);

constexpr uint32_t INVITE_TARGET_NONE = 0, INVITE_TARGET_AGENT = 1, INVITE_TARGET_PLAYER = 2;
constexpr uint32_t INVITE_INTERVAL_MS = 1000;  // a click within this of the last send does nothing
constexpr uint32_t INVITE_NAME_UNITS = 20;     // the name read from the edit box, terminator included

// The invite box's state between clicks.
class CInvite {
public:
    // A target resets the send time, so a new target can be invited at once.
    void SetTarget(uint32_t type, uint32_t id);
    // The add button at `nowMs` with the edit box's text: a typed name is invited by name,
    // else the target; false when nothing was sent (too soon, or nothing to invite).
    bool Click(uint32_t nowMs, const char16_t* text);

private:
    uint32_t m_type = INVITE_TARGET_NONE;
    uint32_t m_agentId = 0;
    uint32_t m_playerId = 0;
    uint32_t m_lastSendMs = 0;
};

}  // namespace IPtButtons
