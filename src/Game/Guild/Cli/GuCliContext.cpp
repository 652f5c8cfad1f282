// The guild client's context of slot 15: creation, the resets and destruction.
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Frame/Frame.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Guild/Cli/GuildCliInt.h"

namespace {

// Everything but the final notification (destruction runs it too).
void GuildCliEmpty(GuildCliContext* context) {
    context->ownName[0] = 0;
    context->rosterReceived = 0;
    // Cleared ahead of GuildCliAllianceClear, whose broadcast can bring handlers back to the
    // getters.
    context->ownGuildId = 0;
    context->maxValue = 0;
    context->ownRank = 0;
    context->announcement[0] = 0;
    context->announcementAuthor[0] = 0;
    memset(context->ownGuildGuid, 0, sizeof(context->ownGuildGuid));
    context->guildHallMap = GUILD_HALL_NONE;
    GuildCliAllianceClear(context);
    GuildCliClearEvents(context);
    GuildCliFreeRecords(context);
    GuildCliClearInvites(context);
    GuildCliClearMembers(context);
    delete context->memberUpdate;
    context->memberUpdate = nullptr;
}

}  // namespace

GuildCliContext* GuildCliGetContext() {
    GuildCliContext* context = (GuildCliContext*)PropGetSlot(PROP_SLOT_GUILD);
    ASSERT_TEXT(context, "context");
    return context;
}

GuildCliContext* GuildCliCreate() {
    GuildCliContext* context = new GuildCliContext;
    // Slot 0 of members and invites is filled with null, so real entries start at index 1.
    context->members.Add(nullptr);
    context->invites.Add(nullptr);
    return context;
}

void GuildCliDestroy(GuildCliContext* context) {
    if (!context) return;
    // Frees the objects held by raw pointers before the context itself goes.
    GuildCliEmpty(context);
    delete context;
}

// Empties the context but leaves it in its slot, then sends the same notice as GuildCliLeave.
void GuildCliReset() {
    GuildCliEmpty(GuildCliGetContext());
    FrameBroadcastMsg(0x100000cc, nullptr, nullptr);
}

// Drops the guild ids and the records indexed by them. The own GUID and the alliance entries stay,
// so later records can be matched to those entries by GUID.
void GuildCliForgetInstance() {
    GuildCliContext* context = GuildCliGetContext();
    context->ownGuildId = 0;
    context->ownRank = 0;
    GuildCliAllianceForget(context);
    GuildCliFreeRecords(context);
}

void GuildCliClearOwnGuild() {
    GuildCliContext* context = GuildCliGetContext();
    context->ownGuildId = 0;
    context->ownRank = 0;
}

// The length is given because a GUID may contain zero bytes, which would otherwise end the string
// early.
std::string GuildCliGuidKey(const uint8_t guid[16]) { return std::string((const char*)guid, 16); }

// Cuts the text to fit and always terminates it: "abcde" into 4 chars gives "abc". Null text gives
// an empty string. chars must be at least 1.
void GuildCliCopy(char16_t* out, const char16_t* text, uint32_t chars) {
    uint32_t i = 0;
    for (; text && text[i] && i + 1 < chars; ++i) out[i] = text[i];
    out[i] = 0;
}

// Receivers get the address of a local, so they must read the value during the call.
void GuildCliPost(uint32_t code, uint32_t value) { FrameBroadcastMsg(code, &value, nullptr); }

void GuildCliPost2(uint32_t code, uint32_t first, uint32_t second) {
    uint32_t payload[2] = {first, second};
    FrameBroadcastMsg(code, payload, nullptr);
}
