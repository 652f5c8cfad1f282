// The context of slot 11: its creation, the reset at the end of every game-server connection
// and its destruction.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"

namespace {

void CharCliStopSounds(CharCliContext* context) {
    // Each sound is told to fade out and its handle is closed before the array goes, since the
    // array holds the handles needed for both calls.
    for (uint32_t i = 0; i < context->sounds.Count(); ++i) {
        SndStop(context->sounds[i], CHAR_CLI_SOUND_FADE_MS);
        HandleClose(HandleOf(context->sounds[i]));
    }
    context->sounds.Free();
}

// What the server told the interface during the connection.
void CharCliFreeConnectionTables(CharCliContext* context) {
    // The tables that messages fill piece by piece are freed together with their overflow flags
    // and sizes.
    context->codedTextAccum.Free();
    context->dialogTextAccum.Free();
    context->codedTextOverflow = context->dialogTextOverflow = false;
    context->accumIntList[0].Free();
    context->accumIntList[1].Free();
    // Must go with the lists: CharCliListAppend refuses every batch while this flag is set, so a
    // leftover would cost the next connection its first lists.
    context->accumIntOverflow = false;
    context->accumMapInitData.Free();
    context->accumMapInitDims[0] = context->accumMapInitDims[1] = 0;
    context->accumMapInitOffset = 0;
    context->accumMapInitPending = false;
    context->eventRows.Free();
    context->eventRowOverflow = false;
    context->scoreWords.Free();
    context->scoreWordOverflow = false;
    context->bundleTexts.Free();
    context->activeChallenge = 0;
    context->challengeSortArray.Free();
    context->requestedFiles.Free();
    context->questList.Free();
    context->keyedValues.Free();
    context->markers.Free();
    context->namedRows.Free();
}

// What describes the account and the character, freed only with the record.
void CharCliFreeAccountTables(CharCliContext* context) {
    context->challengeBits.Free();
    context->mapBits.Free();
    context->mapDims[0] = context->mapDims[1] = 0;
    for (BitArray& bits : context->missionBits) bits.Free();
    context->titles.Free();
    context->unlockBits.Free();
    for (Array<uint32_t>& series : context->score.series) series.Free();
    context->score.m_timeSliceCount = 0;
}

}  // namespace

// Asserts that the record is there, so callers use the result without a null check. Code that may
// run after the record is gone, such as the character's destructor, reads the slot itself.
CharCliContext* CharCliGetContext() {
    CharCliContext* context = (CharCliContext*)PropGetSlot(PROP_SLOT_CHARACTER);
    ASSERT_TEXT(context, "context");
    return context;
}

// Runs for a new record as well as at a connection's end. It works on the record passed in and
// does not look it up in the slot, as CharCliCreate has not yet handed the new one to its caller.
void CharCliResetPerConnection(CharCliContext* context) {
    context->vitals.Free();
    context->mapOrigin[0] = context->mapOrigin[1] = AGENT_INFINITY;
    context->mapOriginWords[0] = context->mapOriginWords[1] = 0;
    context->clientFlags = 0;
    for (uint32_t& value : context->pendingDamage) value = 0;
    context->pendingFloat = 0;
    context->pendingStat = 0;
    // With id 0 a newly created player character is not taken as the controlled one; a control
    // message has to name it first.
    context->controlledPlayerId = 0;
    // Just the pointer is dropped. The character list is left alone, since the objects unlink
    // themselves when they are destroyed.
    context->playerControlledChar = nullptr;
    context->ownByteValue = context->ownWordValue = context->ownValue3 = 0;
    context->reportedStop = AGENT_INVALID_POSITION;
    context->markedAgent = 0;
    context->playerTeamToken = 0;
    CharCliStopSounds(context);
    for (CharCliStat& stat : context->stat) stat = {};
    // The fourth maximum (stat 5) belongs to the account.
    for (uint32_t i = 0; i + 1 < CHAR_FACTION_MAXIMUMS; ++i) context->factionMax[i] = 0;
    context->visibilityFlags = 0;
    context->pairedValue[0] = context->pairedValue[1] = 0;
    CharCliFreePlayerTables(context);
    CharCliStoresFree(&context->stores);
    context->displayed.Free();
    CharCliObserverClear(context);
    CharCliFreeConnectionTables(context);
}

CharCliContext* CharCliCreate() {
    CharCliContext* context = new CharCliContext();  // zeroed, the kept members included
    // Zeroing is not enough: the map origin and the reported stop have unset values of their own,
    // which the reset writes.
    CharCliResetPerConnection(context);
    // From here on the engine can build character objects. Their constructor asserts on the slot,
    // so the caller must store the record there before the first such agent is created.
    AgentRegisterDef(TV_AGENTDEF_CHAR, CharCliCharFactory);
    return context;
}

void CharCliReset() { CharCliResetPerConnection(CharCliGetContext()); }

// Accepts null. Unlike the reset, it frees the account tables as well.
void CharCliDestroy(CharCliContext* context) {
    if (!context) return;
    CharCliStopSounds(context);
    CharCliFreePlayerTables(context);
    CharCliStoresFree(&context->stores);
    CharCliFreeConnectionTables(context);
    CharCliFreeAccountTables(context);
    CharCliObserverFree(context);
    // Character objects outlive the record only as agents the engine still holds; they
    // must not reach it again.
    for (CharCliChar* node = context->charHead; node;) {
        // Read before the links are cleared, or the walk would end at the first node. An object
        // without links that is not the list's head skips the unlinking in its destructor.
        CharCliChar* next = node->m_next;
        node->m_prev = node->m_next = nullptr;
        node = next;
    }
    // Comes last, because the walk above starts from the record's own list head.
    delete context;
}

// Null while no character is under control.
CharCliChar* CharCliGetControlledChar() { return CharCliGetContext()->playerControlledChar; }

// After a reset this yields AGENT_INVALID_POSITION until a stop is recorded.
void CharCliGetReportedStop(AgentPoint* out) { *out = CharCliGetContext()->reportedStop; }
