// What the tournament windows read of the mission client, in one place (AtnReads.cpp), so the
// windows' rules can be tried over a tournament table of a test's choosing. The mission
// client keeps the server's records field by field; the reads give those fields the meaning
// the windows use. Interactive thread.
#pragma once

#include <cstdint>

namespace IAtn {

// A tournament as the windows use it. Times are server seconds since 2001-01-01 UTC.
struct Tourn {
    uint32_t id;
    uint32_t type;  // 0 or 1; any other is shown with the generic texts
    uint32_t nameText;
    uint32_t descText;  // ATN_NO_TEXT: none
    uint32_t start, second, third;
    uint32_t period;  // 0 to 5; any other is shown with the generic texts
    uint32_t progressLimit, progressValue;
    uint32_t instances;
    uint32_t numberA, numberB;
    uint32_t furtherCount;
    uint32_t ticketCount, ticketType;
};

// One party of an instance, in index order.
struct Party {
    const char16_t* name;
    const char16_t* tag;  // empty: none
    int32_t opponent;     // index in the same instance, -1 none
    uint32_t results[2][6];
    uint32_t seed;  // 0 none
    bool active;
    uint32_t rank;  // 0 none
    uint32_t status;
};

bool ReadTourn(uint32_t id, Tourn* out);       // false when the table no longer holds it
bool EnumTourn(uint32_t* cursor, Tourn* out);  // in table order; false at the end
uint32_t ReadTournCount();
uint32_t ReadPartyCount(uint32_t tournId, uint32_t instance);                     // 0 when unknown
bool ReadParty(uint32_t tournId, uint32_t instance, uint32_t index, Party* out);  // false past the end
uint32_t ReadRegisteredInstance(uint32_t tournId);                                // 0 for none
// Asks the server for an instance's parties (the mission client limits how often).
void RequestInstance(uint32_t tournId, uint32_t instance);
// A valid agent's name, else null.
const char16_t* AgentName(uint32_t agent);

}  // namespace IAtn

#include <vector>

#include "Base/Rtl/Array.h"

namespace IAtn {

// 0 before the tournament has phases (period kind 1), 1 not started, 2 running, 3 done.
uint32_t Phase(const Tourn& tourn);

// Where the parties of an instance go in one category, in order: all parties alone, or the
// match pairs first (slots 0/1 and 2/3 alternating) and then the parties left alone. Category
// 1 leaves out inactive parties.
struct PlacedRow {
    uint32_t index;
    uint32_t slot;
};
std::vector<PlacedRow> PlaceParties(uint32_t tournId, uint32_t instance, uint32_t category, bool pairings);

// Coded texts of a tournament: its name with its start date (the list's line and the pane's
// heading), and its description.
const char16_t* NameLine(const Tourn& tourn, Array<char16_t>* out);
const char16_t* Description(const Tourn& tourn, Array<char16_t>* out);
// A server time as a file time.
uint64_t FileTime(uint32_t serverSeconds);

}  // namespace IAtn

#include "Base/Rtl/Math.h"
#include "Engine/Frame/FramePlace.h"

namespace IAtn {

// Places a child, or measures it when `occupied` is given (the windows lay out and measure by
// the same steps).
inline void Place(uint32_t frame, uint32_t flags, MathRect* margins, FrameMarginsParams* params, MathVec2* occupied) {
    if (occupied) FrameMeasureMargins(frame, flags, margins, occupied, params);
    else FrameSetMargins(frame, flags, margins, params);
}
inline void Inset(float inset, uint32_t edge, MathRect* margins, MathVec2* occupied) {
    if (occupied) FrameInsetMarginsMeasure(inset, edge, margins, occupied);
    else FrameInsetMargins(inset, edge, margins);
}

}  // namespace IAtn
