// What the mercenary roster reads of the character client and asks of it: a mercenary hero's
// look and name, the own character's name, and the two changes. In a file of its own so
// tests of the windows replace it with knobs (support/fakes/FakeGmMercenaryReads.h).
// Interactive thread only.
#pragma once

#include <cstdint>

namespace IGmMercenary {

constexpr uint32_t LOOK_WORDS = 5;
constexpr uint32_t NAME_UNITS = 21;  // a hero's name and its terminator

// A mercenary hero's look: appearance 0 is an empty slot. Each word holds a model id in its
// low 16 bits and a flag in the high 16.
struct Look {
    uint32_t appearance;
    uint32_t words[LOOK_WORDS];
    uint32_t dyes[LOOK_WORDS];
    char16_t name[NAME_UNITS];
};

// False, with an empty look, when the hero has no record.
bool ReadLook(uint32_t hero, Look* out);
// The current character's name as a mercenary keeps it; never null.
const char16_t* ReadOwnName();
// The hero takes the current character's look and sends the chatter; the hero's look is
// cleared. Both record the change locally before the server hears of it.
void SendSet(uint32_t hero, uint32_t chatter);
void SendClear(uint32_t hero);

}  // namespace IGmMercenary
