// Automatic observing's choice of the next match: games not yet watched come first, in random
// order; once every visible game has been watched it walks back through the watched ones,
// never picking the same game twice in a row while another one is free, and reshuffles them
// when the walk wraps. Games in collapsed categories are never picked. One picker serves the
// whole program, so it outlives the selection window. Interactive thread only.
#pragma once

#include <cstdint>
#include <vector>

struct ObAutoPicker {
    std::vector<uint32_t> candidates;  // not yet watched, in random order
    std::vector<uint32_t> watched;     // in the order picked (until reshuffled)
    uint32_t cursor = 0;               // index into watched
    std::vector<uint32_t> excluded;    // sorted ascending
    uint32_t lastPick = 0;
};

// The program's picker.
ObAutoPicker* ObAutoPickerGet();
// The games in collapsed categories (any order).
void ObAutoPickerSetExcluded(ObAutoPicker* picker, const uint32_t* keys, uint32_t count);
// The games now visible: others are forgotten, new ones become candidates, and the
// candidates are shuffled (RandUnsigned).
void ObAutoPickerUpdate(ObAutoPicker* picker, const uint32_t* visible, uint32_t count);
// The next game to watch, 0 when none can be picked.
uint32_t ObAutoPickerPick(ObAutoPicker* picker);
