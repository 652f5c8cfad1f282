// The creation context's flow, its requests to the game server and their pacing, and the
// starting-equipment slots. The choice mapping and the random appearance are in CrChoice.cpp,
// the record and the look (word, properties, sex) in CrContextLook.cpp.
#include "Game/Ui/Game/CharCreate/CrContext.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Rand.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/CharCreate/CrContextInt.h"
#include "Game/Ui/UiIcon.h"

namespace {

// Creation slot -> item equipment slot (9 none).
constexpr uint32_t SLOT_EQUIP[EQUIPMENT_SLOTS] = {4, 2, 3, 6, 5, 0, 1, 9, 9};
// One past the last profession marks that no wish is held. Zero could not serve, as
// CrContextRequestProfession accepts it.
constexpr uint32_t NO_PROFESSION = CHAR_PROFESSIONS;
// Creation slots 7 and 8 carry this value, so code that searches or sends by equipment slot has to
// rule it out first.
constexpr uint32_t NO_SLOT = 9;
// Flag preferences creation sets (their meaning lies with their other readers).
constexpr uint32_t PREF_FLAG_CREATE_13 = 13;
constexpr uint32_t PREF_FLAG_CREATE_PVP = 14;
constexpr uint32_t PREF_FLAG_CREATE_15 = 15;
constexpr uint32_t PREF_FLAG_CREATE_16 = 16;
constexpr int32_t MUSIC_MODE_PROFESSION = 4;
constexpr uint32_t PROFESSION_MUSIC[CHAR_PROFESSIONS] = {0,          0xBD8403A2, 0xBFC032E8, 0x84342CB6,
                                                         0x4362D1C8, 0xC7B94686, 0x57339EEC, 0xA068CDB1,
                                                         0xD22A5138, 0xBD6A64DC, 0xBEC4444D};

void Broadcast(uint32_t code, uintptr_t p1 = 0) { FrameBroadcastMsg(code, (void*)p1, nullptr); }

// The limit itself counts as elapsed: for 500 ms, 499 is too early and 500 is enough.
bool Elapsed(uint32_t since, uint32_t ms) { return TimeGetMs() - since >= ms; }

// The reference points into the record, so writing through it changes the stored word. It stays on
// the old word if race, sex or profession change afterwards; take it again then.
uint32_t& CurrentWord(CrContext* c) { return c->m_appearance[c->m_race][c->m_sex][c->m_profession]; }

void SetProfessionMusic(const CrContext* c) {
    // The music follows the profession only while its page is showing, so both a page change and a
    // confirmed profession call this.
    if (c->m_state == CREATE_STATE_PROFESSION && c->m_profession < CHAR_PROFESSIONS)
        SndSetMusicMode(MUSIC_MODE_PROFESSION, (int32_t)PROFESSION_MUSIC[c->m_profession]);
}

// Runs `change` and tells the pages when it turned the Create answer.
template <typename Change>
void ChangeCanCreate(CrContext* c, Change change) {
    // The answer is compared around the whole change, so a change of several fields sends at most
    // one message. Clearing one of two held slots leaves Create off and sends nothing. Code that
    // alters a field read by CrContextCanCreate must go through here, or the pages miss the turn.
    bool before = CrContextCanCreate(c);
    change();
    if (CrContextCanCreate(c) != before) Broadcast(CR_MSG_CAN_CREATE);
}

void BeginRequest(CrContext* c, uint32_t kind) {
    // One outstanding request is the rule that lets an answer be matched without an id, so callers
    // must check m_netRequestPending first.
    ASSERT_TEXT(!c->m_netRequestPending, "!m_netRequestPending");
    ChangeCanCreate(c, [c] { c->m_netRequestPending = true; });
    c->m_requestKind = kind;
    c->m_requestSentMs = TimeGetMs();
}

void EndRequest(CrContext* c) {
    // Ends whichever request is outstanding. With none outstanding it changes nothing and
    // announces nothing, so a notification that came unasked can call it too.
    ChangeCanCreate(c, [c] { c->m_netRequestPending = false; });
    c->m_requestKind = CR_REQUEST_NONE;
}

void SendColour(CrContext* c, uint32_t slot) {
    // The bit keeps the slot busy until an item notification for it arrives, and tells
    // MendLostAnswer which colour to ask for again.
    c->m_inFlightMask |= 1u << slot;
    c->m_lastColourRequestMs = TimeGetMs();
    BeginRequest(c, CR_REQUEST_COLOUR);
    ItemCliSendEquipColor(SLOT_EQUIP[slot], c->m_slotColour[slot].colour);
    c->m_slotColour[slot].changed = 0;
}

void SendProfession(CrContext* c, uint32_t profession) {
    // Begun before the held wish clears, so that Create is not seen allowed in between.
    BeginRequest(c, CR_REQUEST_PROFESSION);
    c->m_pendingProfession = NO_PROFESSION;
    c->m_lastProfessionRequestMs = TimeGetMs();
    c->m_requestedProfession = profession;
    // A PvP character is requested with chapter 0, whatever chapter is chosen on the pages.
    CharCliRequestProfession(CrContextIsPvp(c) ? 0 : c->m_chapter, profession);
    // The stored colours of slots 0..6 follow the profession at once. They are covered by the
    // profession's request: no in-flight bit is set and no request of their own begins.
    for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
        if (SLOT_EQUIP[slot] != NO_SLOT) ItemCliSendEquipColor(SLOT_EQUIP[slot], c->m_slotColour[slot].colour);
    }
}

void RequestColour(CrContext* c, uint32_t slot) {
    // An empty PvP slot has no item to dye, so a held wish is dropped. The colour stays in
    // m_slotColour and goes out with the next SendProfession.
    if (!c->m_slotItem[slot] && CrContextIsPvp(c)) {
        ChangeCanCreate(c, [c, slot] { c->m_pendingMask &= ~(1u << slot); });
        return;
    }
    // Only the slot's bit is held, not the colour, which SendColour reads when it sends; of
    // several quick changes the last one counts.
    if (c->m_created || c->m_netRequestPending || !Elapsed(c->m_lastColourRequestMs, CR_COLOUR_INTERVAL_MS)) {
        ChangeCanCreate(c, [c, slot] { c->m_pendingMask |= 1u << slot; });
        // Each held change restarts the wait. After a colour sent at 0 ms, changes at 200 and 400
        // ms go out as one request from 900 ms on, once the first is answered.
        c->m_lastColourRequestMs = TimeGetMs();
        return;
    }
    SendColour(c, slot);
}

// The outstanding request's answer never came: hold its wish again so that the next ticks
// send it anew, and let Create be judged without it.
void MendLostAnswer(CrContext* c) {
    LogMsgA(LOG_ERROR, "Character creation: no answer to request %u after %u ms; sending it again",
            c->m_requestKind, CR_REQUEST_TIMEOUT_MS);
    uint32_t inFlight = c->m_inFlightMask;
    uint32_t kind = c->m_requestKind;
    // All fields turn in one change, so the pages never see Create allowed between the end of the
    // request and the renewed wish.
    ChangeCanCreate(c, [c, inFlight, kind] {
        c->m_netRequestPending = false;
        c->m_inFlightMask = 0;
        c->m_pendingMask |= inFlight;
        // A profession chosen while the lost request was out is newer and is kept; the lost one
        // returns only if nothing is held.
        if (kind == CR_REQUEST_PROFESSION && c->m_pendingProfession == NO_PROFESSION)
            c->m_pendingProfession = c->m_requestedProfession;
    });
    // With no kind outstanding, a late confirmation is ignored by CrContextSetProfession until the
    // request is sent again.
    c->m_requestKind = CR_REQUEST_NONE;
    // The held wishes go at once: their waits have long passed.
    c->m_lastProfessionRequestMs = TimeGetMs() - CR_PROFESSION_INTERVAL_MS;
    c->m_lastColourRequestMs = TimeGetMs() - CR_COLOUR_INTERVAL_MS;
}

}  // namespace

// --- Construction and flow ---------------------------------------------------------------------

void CrContextInit(CrContext* c, uint32_t pregameFrame) {
    std::memset(c, 0, sizeof(*c));
    c->m_pregameFrame = pregameFrame;
    // Zero would already mean the chapter page, and the first start would then announce no state
    // change.
    c->m_state = CREATE_STATES;
    PrSetFlag(PREF_FLAG_CREATE_13, 1);
    PrSetFlag(PREF_FLAG_CREATE_15, 0);
    PrSetFlag(PREF_FLAG_CREATE_16, 0);
    c->m_profession = 1;
    // The cleared value 0 would count as a held wish, keeping Create off and making the first tick
    // send profession 0.
    c->m_pendingProfession = NO_PROFESSION;
    c->m_requestKind = CR_REQUEST_NONE;
    c->m_sex = RandUnsigned() & 1;
    // Texts of creation speak of the character in the word forms of its sex.
    TextSetFeminine(c->m_sex);
    for (uint32_t race = 0; race < CR_RACES; ++race) {
        for (uint32_t sex = 0; sex < CR_SEXES; ++sex) {
            for (uint32_t profession = 0; profession < CHAR_PROFESSIONS; ++profession)
                c->m_appearance[race][sex][profession] = CrContextRandomAppearance(race, sex, profession);
        }
    }
    // One draw serves all nine slots, so the starting pieces match.
    uint32_t colour = CrItemColorRandom();
    for (CrSlotColour& slot : c->m_slotColour) slot.colour = colour;
}

static void CrContextStart(CrContext* c, bool pvp) {
    if (pvp) {
        CrContextClearFlags(c, CR_FLAG_MODE_ICON0 | CR_FLAG_MODE_ICON3 | CR_FLAG_SELF_FOUND);
        CrContextSetFlags(c, CR_FLAG_PVP);
    } else {
        CrContextClearFlags(c, CR_FLAG_PVP);
    }
    PrSetFlag(PREF_FLAG_CREATE_PVP, pvp);
    // Starting again from the chapter page sends no state message; the flags above announce their
    // own changes.
    if (c->m_state != CREATE_STATE_CHAPTER_SELECTION) {
        c->m_state = CREATE_STATE_CHAPTER_SELECTION;
        Broadcast(CR_MSG_STATE);
    }
}

void CrContextStartPve(CrContext* context) { CrContextStart(context, false); }
void CrContextStartPvp(CrContext* context) { CrContextStart(context, true); }

void CrContextSetState(CrContext* c, uint32_t state) {
    ASSERT_TEXT(state < CREATE_STATES, "state < CREATE_STATES");
    if (state == c->m_state) return;
    // Stored before the broadcast, so that a page reading the state in its handler finds the new
    // one.
    c->m_state = state;
    Broadcast(CR_MSG_STATE);
    SetProfessionMusic(c);
}

void CrContextTick(CrContext* c) {
    // Once created, nothing more is sent: wishes can still be held, but they stay held.
    if (c->m_created) return;
    if (c->m_netRequestPending) {
        if (!Elapsed(c->m_requestSentMs, CR_REQUEST_TIMEOUT_MS)) return;
        MendLostAnswer(c);
    }
    // The profession goes before the colours, as it sends them all along with it. The else keeps
    // it to one request per tick; a colour may still go first while the profession's wait is
    // running.
    if (c->m_pendingProfession != NO_PROFESSION && Elapsed(c->m_lastProfessionRequestMs, CR_PROFESSION_INTERVAL_MS)) {
        SendProfession(c, c->m_pendingProfession);
    } else if (c->m_pendingMask && Elapsed(c->m_lastColourRequestMs, CR_COLOUR_INTERVAL_MS)) {
        // Takes the lowest held slot: mask 0x14 (slots 2 and 4) gives 2. The mask must not be 0
        // here, as the builtin is undefined for it.
        uint32_t slot = (uint32_t)__builtin_ctz(c->m_pendingMask);
        // Sent before the held bit clears, so that the outstanding request already keeps Create
        // off when the last bit goes.
        SendColour(c, slot);
        ChangeCanCreate(c, [c, slot] { c->m_pendingMask &= ~(1u << slot); });
    }
}

void CrContextSetCreated(CrContext* context) { context->m_created = true; }

bool CrContextCanCreate(const CrContext* c) {
    return c->m_nameValid && !c->m_netRequestPending && c->m_pendingMask == 0 && c->m_pendingProfession == NO_PROFESSION;
}

void CrContextSetNameValid(CrContext* c, bool valid) {
    ChangeCanCreate(c, [c, valid] { c->m_nameValid = valid; });
}

uint32_t CrContextGetPregameFrame(const CrContext* context) { return context->m_pregameFrame; }

void CrContextSetChapter(CrContext* c, uint32_t chapter) {
    ASSERT_TEXT(chapter != 4, "chapter != CHAPTER_4");
    ASSERT(chapter >= 1 && chapter <= CR_RACES);
    c->m_chapter = chapter;
    if (chapter != 1) c->m_flags &= ~CR_FLAG_MODE_ICON3;  // no broadcast: the name page rebuilds anyway
    // Chapters 1..3 stand for races 0..2. The race is set before CurrentWord, which must pick the
    // new race's word.
    c->m_race = chapter - 1;
    uint32_t& word = CurrentWord(c);
    word = CrAppearanceSetField(word, CHAR_APPEARANCE_RACE, c->m_race);
    uint32_t professionChapter = ConstCharGetProfessionChapter(c->m_profession);
    uint32_t profession = professionChapter == 1 || professionChapter == chapter ? c->m_profession : 1;
    // Unlike CrContextRequestProfession this does not wait out the interval: only an outstanding
    // request or a finished creation holds the chapter's request back.
    if (c->m_created || c->m_netRequestPending) {
        ChangeCanCreate(c, [c, profession] { c->m_pendingProfession = profession; });
        c->m_lastProfessionRequestMs = TimeGetMs();
    } else {
        SendProfession(c, profession);
    }
    Broadcast(CR_MSG_CHAPTER, c->m_chapter);
}

void CrContextRequestProfession(CrContext* c, uint32_t profession) {
    ASSERT(profession < CHAR_PROFESSIONS);
    if (c->m_created || c->m_netRequestPending ||
        !Elapsed(c->m_lastProfessionRequestMs, CR_PROFESSION_INTERVAL_MS)) {
        ChangeCanCreate(c, [c, profession] { c->m_pendingProfession = profession; });
        // Each held choice restarts the wait and replaces the one before. After a request at 0 ms,
        // choices at 20 and 40 ms leave only the second, sent from 90 ms on if the answer has
        // come.
        c->m_lastProfessionRequestMs = TimeGetMs();
        return;
    }
    SendProfession(c, profession);
}

void CrContextSetProfession(CrContext* c, uint32_t profession) {
    if (profession == 0 || profession >= CHAR_PROFESSIONS) {
        LogMsgA(LOG_ERROR, "Character creation: profession %u confirmed, which does not exist; ignored", profession);
        return;
    }
    if (c->m_requestKind != CR_REQUEST_PROFESSION) {
        LogMsgA(LOG_ERROR, "Character creation: profession %u confirmed with no profession request outstanding; ignored",
                profession);
        return;
    }
    // m_profession changes only here after the start, on the confirmation, and with it the word
    // that CurrentWord picks. Handlers of the two messages therefore read the new profession's
    // look, while the request still counts as outstanding.
    c->m_profession = profession;
    Broadcast(CR_MSG_PROFESSION);
    Broadcast(CR_MSG_APPEARANCE, CHAR_APPEARANCE_PROFESSION);
    EndRequest(c);
    SetProfessionMusic(c);
}

// --- Flags -------------------------------------------------------------------------------------

void CrContextSetFlags(CrContext* c, uint32_t bits) {
    uint32_t flags = c->m_flags | bits;
    // Setting bits that are already set sends no message, so callers need not test first.
    if (flags == c->m_flags) return;
    c->m_flags = flags;
    Broadcast(CR_MSG_FLAGS);
}

void CrContextClearFlags(CrContext* c, uint32_t bits) {
    uint32_t flags = c->m_flags & ~bits;
    if (flags == c->m_flags) return;
    c->m_flags = flags;
    Broadcast(CR_MSG_FLAGS);
}

uint32_t CrContextTestFlags(const CrContext* c, uint32_t bits) { return c->m_flags & bits; }

// --- Starting-equipment slots ------------------------------------------------------------------

uint32_t CrSlotGetEquipSlot(uint32_t slot) {
    ASSERT_TEXT(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
    return SLOT_EQUIP[slot];
}

uint32_t CrSlotGetItem(uint32_t slot) {
    ASSERT_TEXT(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
    // Asks the live inventory, where CrContextGetSlotItem gives what the notifications recorded.
    // Slots without an equipment slot, and a player without an inventory yet, give 0.
    if (SLOT_EQUIP[slot] == NO_SLOT || !ItemCliHasOwnInventory()) return 0;
    uint32_t state = 0;
    uint32_t item = ItemCliInventoryGetEquipped(ItemCliGetInventoryOwner(), SLOT_EQUIP[slot], &state);
    return state ? item : 0;
}

uint32_t CrContextGetSlotItem(const CrContext* c, uint32_t slot) {
    ASSERT_TEXT(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
    return c->m_slotItem[slot];
}

bool CrContextIsSlotBusy(const CrContext* c, uint32_t slot) {
    ASSERT_TEXT(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
    // Busy covers both stages: a colour held back and one sent but not yet answered.
    return ((c->m_pendingMask | c->m_inFlightMask) >> slot) & 1;
}

void CrContextSetSlotColour(CrContext* c, uint32_t slot, uint32_t colour) {
    ASSERT_TEXT(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
    if (c->m_slotColour[slot].colour == colour) return;
    c->m_slotColour[slot].changed = 1;
    // Must be stored before RequestColour, which may send at once and reads the colour from here.
    c->m_slotColour[slot].colour = colour;
    RequestColour(c, slot);
}

void CrContextOnItemAdded(CrContext* c, uint32_t item) {
    if (!ItemCliValidate(item)) {
        LogMsgA(LOG_ERROR, "Character creation: item %u added, which the item client does not know; dropped", item);
        // Still the answer to the request: the next one may go.
        EndRequest(c);
        return;
    }
    UiIconDropItem(item);
    uint32_t equipSlot = ItemCliGetEquipSlot(item);
    if (equipSlot >= NO_SLOT)
        LogMsgA(LOG_ERROR, "Character creation: item %u added in equipment slot %u, which no slot shows", item, equipSlot);
    // The bound on equipSlot keeps 9 from matching creation slot 7, whose entry means none.
    // Equipment slot 6, for example, is found at creation slot 3.
    for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS && equipSlot < NO_SLOT; ++slot) {
        if (SLOT_EQUIP[slot] != equipSlot) continue;
        c->m_slotItem[slot] = item;
        c->m_inFlightMask &= ~(1u << slot);
        Broadcast(CR_MSG_SLOT_ITEM, slot);
        break;
    }
    // An item notification counts as the answer whatever kind of request is outstanding, even when
    // no slot shows the item.
    EndRequest(c);
}

void CrContextOnItemRemoved(CrContext* c, uint32_t item) {
    if (item) UiIconDropItem(item);
    // Item 0 must not be searched for: it would match the first empty slot and announce a change
    // there. The request still ends below.
    for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS && item; ++slot) {
        if (c->m_slotItem[slot] != item) continue;
        c->m_slotItem[slot] = 0;
        c->m_inFlightMask &= ~(1u << slot);
        Broadcast(CR_MSG_SLOT_ITEM, slot);
        break;
    }
    EndRequest(c);
}

void CrContextOnItemChanged(CrContext* c, uint32_t item) {
    // Removal empties the slot and ends the request before the item is entered again, so the pages
    // get two slot messages. If the item client does not know the item, the slot stays empty.
    CrContextOnItemRemoved(c, item);
    CrContextOnItemAdded(c, item);
}
