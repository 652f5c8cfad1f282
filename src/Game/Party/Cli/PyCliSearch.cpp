// Party search: the listings the server shows by search id, the own listing and the relations
// between it and the others, and the search requests.
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Party/Cli/PartyCliInt.h"

namespace {

PartyCliSearchTable& PartyCliSearch() { return PartyCliGetContext()->search; }

// The payload is a local, so its address is good only until this function returns; a receiver has
// to copy what it wants to keep. The mask names the changed fields and is 0 after a whole entry
// was replaced.
void PartyCliPostSearch(const PartyCliSearchParty* entry, uint32_t mask) {
    PartyCliSearchNote payload = {entry, mask};
    FrameBroadcastMsg(0x10000136, &payload, nullptr);
}

}  // namespace

// A bit past the end reads as clear, so callers need not size the set first. Bit 37 is bit 5 of
// word 1.
bool PartyCliBits::Has(uint32_t bit) const { return bit / 32 < words.Count() && (words[bit / 32] >> (bit % 32) & 1); }

void PartyCliBits::Set(uint32_t bit) {
    words.GrowCount(bit / 32, true);
    words[bit / 32] |= 1u << (bit % 32);
}

void PartyCliBits::Clear(uint32_t bit) {
    if (bit / 32 >= words.Count()) return;
    words[bit / 32] &= ~(1u << (bit % 32));
    // Trailing zero words are cut off: clearing bit 66 in {1, 0, 4} leaves {1, 0, 0}, which
    // shrinks to one word.
    uint32_t count = words.Count();
    while (count && !words[count - 1]) --count;
    words.SetCount(count);
}

void PartyCliSetOwnSearch(uint32_t searchId) {
    PartyCliSearchTable& search = PartyCliSearch();
    search.ownSearchId = searchId;
    // Both sets hold relations to the own listing, so they lose their meaning with a new own id
    // and are emptied before listeners hear of it.
    search.sentTo.words.Free();
    search.receivedFrom.words.Free();
    PartyCliPostWords(0x10000134, {searchId});
}

void PartyCliStoreSearch(const PartyCliSearchParty& entry) {
    Array<PartyCliSearchParty*>& entries = PartyCliSearch().entries;
    entries.GrowCount(entry.searchId, true);
    PartyCliSearchParty*& slot = entries[entry.searchId];
    // The first store allocates; later ones overwrite in place, so pointers that PartyCliSearchGet
    // gave out stay valid until the listing is removed.
    if (!slot) {
        slot = new PartyCliSearchParty(entry);
        FrameBroadcastMsg(0x10000133, slot, nullptr);
        return;
    }
    *slot = entry;
    PartyCliPostSearch(slot, 0);
}

bool PartyCliUpdateSearch(uint32_t msgId, uint32_t searchId, uint32_t a, uint32_t b) {
    Array<PartyCliSearchParty*>& entries = PartyCliSearch().entries;
    PartyCliSearchParty* entry = searchId < entries.Count() ? entries[searchId] : nullptr;
    if (msgId == 0x1e1) {
        // Only message 0x1e1 reports an id outside the table; an empty slot is passed over for
        // either kind.
        if (searchId >= entries.Count())
            return PartyCliBroken("PartyCliRecv1E1", "a search id outside the table", 0, searchId);
        if (!entry) return true;
        entry->value3 = a;
        entry->value4 = b;
        PartyCliPostSearch(entry, 1);
        return true;
    }
    if (!entry) return true;
    // A change in value5 alone gives 4, in value6 alone 2, in both 6; with 0 nothing is posted.
    uint32_t mask = (entry->value5 != a ? 4 : 0) + (entry->value6 != b ? 2 : 0);
    entry->value5 = a;
    entry->value6 = b;
    if (mask) PartyCliPostSearch(entry, mask);
    return true;
}

bool PartyCliRemoveSearch(uint32_t searchId) {
    PartyCliSearchTable& search = PartyCliSearch();
    if (searchId >= search.entries.Count() || !search.entries[searchId])
        return PartyCliBroken("PartyCliRecv1E0", "an empty search slot", 0, searchId);
    // Relations go first, while the listing can still be looked up; 0x10000135 follows once the
    // slot is empty.
    if (search.sentTo.Has(searchId) || search.receivedFrom.Has(searchId)) {
        search.sentTo.Clear(searchId);
        search.receivedFrom.Clear(searchId);
        PartyCliPostWords(0x10000138, {searchId});
    }
    delete search.entries[searchId];
    search.entries[searchId] = nullptr;
    PartyCliPostWords(0x10000135, {searchId});
    return true;
}

void PartyCliSearchRelation(uint32_t msgId, uint32_t from, uint32_t to) {
    PartyCliSearchTable& search = PartyCliSearch();
    if (!PartyCliSearchGet(from) || !PartyCliSearchGet(to)) return;
    // 0x1dc adds a relation and any other id takes it away. Relations between two foreign listings
    // are not kept.
    bool added = msgId == 0x1dc;
    if (from == search.ownSearchId) {
        if (added) search.sentTo.Set(to);
        else search.sentTo.Clear(to);
        PartyCliPostWords(added ? 0x10000139 : 0x10000138, {to});
    } else if (to == search.ownSearchId) {
        if (added) search.receivedFrom.Set(from);
        else search.receivedFrom.Clear(from);
        PartyCliPostWords(added ? 0x10000137 : 0x10000138, {from});
    }
}

const PartyCliSearchParty* PartyCliSearchGet(uint32_t searchId) {
    const Array<PartyCliSearchParty*>& entries = PartyCliSearch().entries;
    return searchId < entries.Count() ? entries[searchId] : nullptr;
}

uint32_t PartyCliSearchGetOwnId() { return PartyCliSearch().ownSearchId; }

// Start with the iterator at 0. With listings in slots 2 and 5 the calls leave it at 3, then at 6,
// then return null with it at the table's size.
const PartyCliSearchParty* PartyCliSearchEnum(uint32_t* iterator) {
    const Array<PartyCliSearchParty*>& entries = PartyCliSearch().entries;
    for (uint32_t i = *iterator; i < entries.Count(); ++i) {
        if (entries[i]) {
            *iterator = i + 1;
            return entries[i];
        }
    }
    *iterator = entries.Count();
    return nullptr;
}

bool PartyCliSearchHasReceived(uint32_t searchId) { return PartyCliSearch().receivedFrom.Has(searchId); }
bool PartyCliSearchHasSent(uint32_t searchId) { return PartyCliSearch().sentTo.Has(searchId); }

void PartyCliSearchRequestA(uint32_t searchId) {
    if (PartyCliSearchGet(searchId)) PartyCliSend({0xac, searchId});
}

void PartyCliSearchRequestB(uint32_t searchId) {
    if (PartyCliSearchGet(searchId)) PartyCliSend({0xad, searchId});
}

void PartyCliSearchUpdateOwn(uint32_t value) {
    if (PartyCliSearch().ownSearchId) PartyCliSend({0xae, value});
}

void PartyCliSearchPost(uint32_t value, const char16_t* text, uint32_t searchId) {
    if (!PartyCliIsLeader()) return;
    // The message carries the address of this buffer, which lasts only until the function returns.
    char16_t copy[PARTY_SEARCH_TEXT_UNITS];
    StrCopy(copy, text ? text : u"", PARTY_SEARCH_TEXT_UNITS);
    PartyCliSend({0xaa, value, (uintptr_t)copy, PartyCliSearchGet(searchId) ? searchId : 0u});
}

void PartyCliSearchToggle() {
    if (PartyCliIsLeader()) PartyCliSend({0xab});
}
