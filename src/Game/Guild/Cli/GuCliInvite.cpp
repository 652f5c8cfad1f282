// The guild invitations by slot, with per-kind counts.
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/Frame.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Guild/Cli/GuildCliInt.h"

bool GuildCliAddInvite(const uint8_t guid[16], const char16_t* name, const char16_t* tag, const char16_t* sender,
                       uint32_t value1, uint32_t value2, uint32_t kind) {
    GuildCliContext* context = GuildCliGetContext();
    // The live total is the sum of the kinds, not invites.Count(), which also counts the reserved
    // slot 0 and freed slots.
    uint32_t count = context->kindCounts[0] + context->kindCounts[1] + context->kindCounts[2];
    // The kind indexes kindCounts below, so 0 to 2 pass and 3 is refused before anything is
    // allocated or counted.
    if (kind >= GUILD_INVITE_KINDS || count >= GUILD_INVITES_MAX) {
        LogMsg(LOG_ERROR, u"GuildCliRecv123: invitation of kind %u after %u", kind, count);
        return false;
    }
    GuildCliInvite* invite = new GuildCliInvite{};
    GuildCliCopy(invite->guildName, name, GUILD_NAME_CHARS);
    GuildCliCopy(invite->guildTag, tag, GUILD_TAG_CHARS);
    GuildCliCopy(invite->sender, sender, GUILD_NAME_CHARS);
    invite->value1 = value1;
    invite->value2 = value2;
    invite->time = TimeGetMs();
    invite->kind = kind;
    memcpy(invite->guid, guid, 16);
    // With slots 2 and then 5 freed, this invitation gets 5 and the next one 2; only then does the
    // array grow.
    invite->slot = GuildCliTakeSlot(&context->invites, &context->inviteFreeSlots);
    context->invites[invite->slot] = invite;
    ++context->kindCounts[kind];
    FrameBroadcastMsg(0x100000d5, invite, nullptr);
    return true;
}

// Undoes GuildCliAddInvite. The array never shrinks here, so the other invitations keep their slot
// numbers.
static void GuildCliFreeInvite(GuildCliContext* context, GuildCliInvite* invite, bool notify) {
    // Read before the delete, because the free list and the notification still need the number.
    uint32_t slot = invite->slot;
    context->invites[slot] = nullptr;
    --context->kindCounts[invite->kind];
    delete invite;
    context->inviteFreeSlots.Add(slot);
    if (notify) GuildCliPost(0x100000d6, slot);
}

// Removes the first invitation that matches both GUID and kind. Finding none still returns true,
// so the handler does not fail on it.
bool GuildCliRemoveInvite(const uint8_t guid[16], uint32_t kind) {
    GuildCliContext* context = GuildCliGetContext();
    for (uint32_t slot = 1; slot < context->invites.Count(); ++slot) {
        GuildCliInvite* invite = context->invites[slot];
        if (invite && invite->kind == kind && memcmp(invite->guid, guid, 16) == 0) {
            GuildCliFreeInvite(context, invite, true);
            break;
        }
    }
    return true;
}

void GuildCliDropInvites(GuildCliContext* context, uint32_t kind, bool notify) {
    for (uint32_t slot = 1; slot < context->invites.Count(); ++slot) {
        GuildCliInvite* invite = context->invites[slot];
        // Freeing inside the loop does not disturb it: the slot only turns null and Count stays
        // the same.
        if (invite && invite->kind == kind) GuildCliFreeInvite(context, invite, notify);
    }
}

void GuildCliClearInvites(GuildCliContext* context) {
    for (uint32_t i = 0; i < context->invites.Count(); ++i) delete context->invites[i];
    context->invites.Free();
    // Restores the reserved slot 0. Without it GuildCliTakeSlot would hand out 0, which the loops
    // starting at 1 skip. The free list must go too, since its numbers refer to the old array.
    context->invites.Add(nullptr);
    context->inviteFreeSlots.Free();
    for (uint32_t& count : context->kindCounts) count = 0;
}

const GuildCliInvite* GuildCliGetInvite(uint32_t slot) {
    GuildCliContext* context = GuildCliGetContext();
    return slot < context->invites.Count() ? context->invites[slot] : nullptr;
}

const uint8_t* GuildCliGetInviteGuid(uint32_t slot) {
    const GuildCliInvite* invite = GuildCliGetInvite(slot);
    return invite ? invite->guid : nullptr;
}

// The iterator is the next slot to look at, starting at 0. With invitations in slots 2 and 5, the
// calls leave it at 3, then 6, then at Count with a null result.
const GuildCliInvite* GuildCliEnumInvites(uint32_t* iterator) {
    GuildCliContext* context = GuildCliGetContext();
    for (uint32_t slot = *iterator; slot < context->invites.Count(); ++slot) {
        if (context->invites[slot]) {
            *iterator = slot + 1;
            return context->invites[slot];
        }
    }
    *iterator = context->invites.Count();
    return nullptr;
}

uint32_t GuildCliGetInviteCount(uint32_t kind) {
    return kind < GUILD_INVITE_KINDS ? GuildCliGetContext()->kindCounts[kind] : 0;
}

