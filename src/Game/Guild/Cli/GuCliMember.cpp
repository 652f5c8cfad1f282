// The guild roster: members by slot and by name, the per-rank counts and the three-step
// member update.
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/Frame.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Guild/Cli/GuildCliInt.h"

bool GuildCliAddMember(const char16_t* name, const char16_t* name2, const char16_t* name3, const char16_t* text,
                       uint32_t status, uint32_t value1, uint32_t value2, uint32_t rank) {
    GuildCliContext* context = GuildCliGetContext();
    // Checked before the removal below, so a bad rank leaves an existing member of that name in
    // place.
    if (rank >= GUILD_RANKS) {
        LogMsg(LOG_ERROR, u"GuildCliRecv127: member %s has rank %u", name, rank);
        return false;
    }
    // A member sent again replaces the old entry. Removing first also lets that work on a full
    // roster: 4096 drops to 4095 and the check below passes. The name must not point into the
    // stored member, which is deleted here.
    GuildCliRemoveMember(name);
    if (context->memberCount >= GUILD_MEMBERS_MAX) {
        LogMsg(LOG_ERROR, u"GuildCliRecv127: member %s past %u members", name, GUILD_MEMBERS_MAX);
        return false;
    }
    GuildCliMember* member = new GuildCliMember{};
    GuildCliCopy(member->name, name, GUILD_MEMBER_NAME_CHARS);
    GuildCliCopy(member->name2, name2 && *name2 ? name2 : name, GUILD_MEMBER_NAME_CHARS);
    GuildCliCopy(member->name3, name3, GUILD_MEMBER_NAME_CHARS);
    GuildCliCopy(member->text, text, GUILD_MEMBER_TEXT_CHARS);
    member->status = status;
    member->statusTime = TimeGetMs();
    member->memberValue1 = value1;
    member->memberValue2 = value2;
    member->rank = rank;
    member->slot = GuildCliTakeSlot(&context->members, &context->memberFreeSlots);
    context->members[member->slot] = member;
    // The key is a copy of the stored name, cut to 19 units, so lookups need a name cut the same
    // way.
    context->membersByName[member->name] = member;
    ++context->memberCount;
    ++context->rankCounts[rank];
    FrameBroadcastMsg(0x100000d8, member->name, nullptr);
    return true;
}

void GuildCliRemoveMember(const char16_t* name) {
    GuildCliContext* context = GuildCliGetContext();
    auto found = context->membersByName.find(name);
    if (found == context->membersByName.end()) return;
    GuildCliMember* member = found->second;
    // The slot is read while the member still exists; the notification after the delete needs it.
    uint32_t slot = member->slot;
    context->memberFreeSlots.Add(slot);
    context->members[slot] = nullptr;
    --context->memberCount;
    // Relies on member->rank being the rank last counted, which GuildCliApplyUpdate maintains when
    // it changes a rank.
    --context->rankCounts[member->rank];
    context->membersByName.erase(found);
    delete member;
    GuildCliPost(0x100000d9, slot);
}

// Made on first use and shared by the messages that each bring a part of one update.
// GuildCliApplyUpdate frees it once applied, so the pointer must not be kept across messages.
GuildCliPendingUpdate* GuildCliPending() {
    GuildCliContext* context = GuildCliGetContext();
    if (!context->memberUpdate) context->memberUpdate = new GuildCliPendingUpdate;
    return context->memberUpdate;
}

bool GuildCliApplyUpdate(const char16_t* name) {
    GuildCliContext* context = GuildCliGetContext();
    auto found = context->membersByName.find(name);
    // An unknown name keeps the pending values for the next member named.
    if (found == context->membersByName.end()) return true;
    GuildCliPendingUpdate* update = context->memberUpdate;
    if (!update) {
        LogMsg(LOG_ERROR, u"GuildCliRecv12A: member %s without a pending update", name);
        return false;
    }
    // The rank counts only when bit 3 is set. Testing it before any field is written keeps a
    // refused update from being half applied.
    if ((update->flags & 8) && update->rank >= GUILD_RANKS) {
        LogMsg(LOG_ERROR, u"GuildCliRecv12A: member %s to rank %u", name, update->rank);
        return false;
    }
    GuildCliMember* member = found->second;
    // Saves the old status time and value before they are overwritten, for the notification. The
    // name points into the member, which outlives the broadcast call.
    GuildCliMemberNote note = {member->name, member->statusTime, member->memberValue2};
    if (update->flags & 1) GuildCliCopy(member->name2, update->name2, GUILD_MEMBER_NAME_CHARS);
    if (update->flags & 2) GuildCliCopy(member->text, update->text, GUILD_MEMBER_TEXT_CHARS);
    if (update->flags & 4) {
        member->status = update->status;
        // The time restarts whenever a status arrives, even one equal to the old status.
        member->statusTime = TimeGetMs();
        member->memberValue2 = update->memberValue2;
    }
    if (update->flags & 8) {
        // The old rank's count must drop before member->rank changes. Going from rank 2 to 4
        // lowers rankCounts[2] and raises rankCounts[4]; memberCount stays.
        --context->rankCounts[member->rank];
        ++context->rankCounts[update->rank];
        member->rank = update->rank;
    }
    FrameBroadcastMsg(0x100000da, &note, nullptr);
    // The next update then starts with flags 0, so no field of this one reaches another member.
    delete update;
    context->memberUpdate = nullptr;
    return true;
}

void GuildCliClearMembers(GuildCliContext* context) {
    for (uint32_t i = 0; i < context->members.Count(); ++i) delete context->members[i];
    context->members.Free();
    // Slot 0 is put back first, so the next member taken gets slot 1 and 0 never names a member.
    context->members.Add(nullptr);
    context->memberFreeSlots.Free();
    context->membersByName.clear();
    context->memberCount = 0;
    for (uint32_t& count : context->rankCounts) count = 0;
}

const GuildCliMember* GuildCliGetMemberBySlot(uint32_t slot) {
    GuildCliContext* context = GuildCliGetContext();
    return slot < context->members.Count() ? context->members[slot] : nullptr;
}

// Slots never move when a member is removed, so removing the one just returned does not make the
// walk skip another. A member added in a slot already passed is not seen.
const GuildCliMember* GuildCliMemberEnum(uint32_t* cursor) {
    GuildCliContext* context = GuildCliGetContext();
    for (uint32_t slot = *cursor; slot < context->members.Count(); ++slot) {
        if (context->members[slot]) {
            *cursor = slot + 1;
            return context->members[slot];
        }
    }
    *cursor = context->members.Count();
    return nullptr;
}

uint32_t GuildCliCountOfficers() {
    const uint32_t* counts = GuildCliGetContext()->rankCounts;
    return counts[3] + counts[4] + counts[5];
}

uint32_t GuildCliGetMemberCount() { return GuildCliGetContext()->memberCount; }
