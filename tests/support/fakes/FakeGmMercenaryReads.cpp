/*
 * Keeps the mercenary looks in a map that the reads and the sends share, so a set or clear is
 * visible to the next read at once. The own look and own name are held apart and joined when a set
 * is sent.
 */
#include "support/fakes/FakeGmMercenaryReads.h"

#include <algorithm>

#include "support/CallLog.h"

FakeGmMercenaryKnobs g_fakeGmMercenary;

IGmMercenary::Look FakeGmMercenaryLook(uint32_t appearance, const char16_t* name,
                                       std::initializer_list<uint32_t> words) {
    IGmMercenary::Look look = {};
    look.appearance = appearance;
    std::copy_n(words.begin(), std::min<size_t>(words.size(), IGmMercenary::LOOK_WORDS), look.words);
    // Stopping one unit before the end leaves a terminator from the zeroed look. Longer names are
    // cut, and a null name stays empty.
    for (uint32_t i = 0; name && name[i] && i + 1 < IGmMercenary::NAME_UNITS; ++i) look.name[i] = name[i];
    return look;
}

namespace IGmMercenary {

// A hero without a record blanks the output as well as returning false.
bool ReadLook(uint32_t hero, Look* out) {
    auto found = g_fakeGmMercenary.looks.find(hero);
    *out = found == g_fakeGmMercenary.looks.end() ? Look{} : found->second;
    return found != g_fakeGmMercenary.looks.end();
}

const char16_t* ReadOwnName() { return g_fakeGmMercenary.ownName.c_str(); }

void SendSet(uint32_t hero, uint32_t chatter) {
    Look look = g_fakeGmMercenary.ownLook;
    const std::u16string& name = g_fakeGmMercenary.ownName;
    // The whole name is zeroed first, so a shorter own name leaves no tail from the look's
    // previous one and stays terminated.
    std::fill(std::begin(look.name), std::end(look.name), u'\0');
    std::copy_n(name.begin(), std::min<size_t>(name.size(), NAME_UNITS - 1), look.name);
    g_fakeGmMercenary.looks[hero] = look;
    CallLogAdd("MercenarySet(" + std::to_string(hero) + ", " + std::to_string(chatter) + ")");
}

void SendClear(uint32_t hero) {
    // The record is emptied, not erased, so ReadLook still returns true for this hero.
    g_fakeGmMercenary.looks[hero] = Look{};
    CallLogAdd("MercenaryClear(" + std::to_string(hero) + ")");
}

}  // namespace IGmMercenary
