/*
 * Describes the layout of each guild message and turns received ones into changes of the guild
 * client's state. The tables at the end pair each layout with a handler, and related ids share
 * one, which tells them apart by the id at the start of the record. A handler reads the fields
 * strictly in layout order and passes them to an operation, or changes the context itself for
 * simple values. Its result reports whether the message was acceptable. Member updates are the
 * exception to one message, one change: their parts gather in a pending update until 0x12a names
 * the member.
 */
#include "Game/Guild/Cli/GuildCli.h"

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Engine/Frame/Frame.h"
#include "Game/Guild/Cli/GuildCliInt.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Msg/GameMsgReader.h"

// The guild protocol: send 0xb3-0xbf, receive 0x116-0x134. Each handler reads its message's
// fields and hands them to the guild client's operations.

namespace {

using namespace GameMsgCode;

// Fixed bytes (a GUID) of a parsed record, advancing past them.
class CGuildCliIn : public CGameMsgReader {
public:
    // The first four bytes of a record are the message id, little-endian. It is kept because the
    // shared handlers branch on it.
    explicit CGuildCliIn(const void* record) : CGameMsgReader(record), m_id(ByteLoadLe32(record)) {}
    uint32_t Id() const { return m_id; }
    // Takes the 16 bytes as four U32 reads, so the reader ends up just past them and the next read
    // gets the following field.
    void Guid(uint8_t out[16]) {
        for (uint32_t i = 0; i < 4; ++i) {
            uint32_t word = U32();
            memcpy(out + 4 * i, &word, 4);
        }
    }

private:
    uint32_t m_id;
};

// Anything but 0x117 is read as 0x116, so no other id may be paired with this handler. A removal
// always succeeds, whether or not the GUID is known.
bool GuildCliRecvAlliance(const void* record, void*) {
    CGuildCliIn in(record);
    uint8_t guid[16];
    if (in.Id() == 0x117) {
        in.Guid(guid);
        GuildCliAllianceRemove(guid);
        return true;
    }
    uint32_t guildId = in.U32();
    in.Guid(guid);
    uint32_t rank = in.U32();
    // The rank is read into a variable first because C++ does not fix the order in which arguments
    // are evaluated. At most one read may stand in a call; the other handlers keep to this too.
    return GuildCliAllianceAdd(guildId, guid, rank, in.U32());
}

bool GuildCliRecvOwn(const void* record, void*) {
    CGuildCliIn in(record);
    GuildCliContext* context = GuildCliGetContext();
    switch (in.Id()) {
        case 0x118: {
            uint32_t guildId = in.U32();
            uint8_t guid[16];
            in.Guid(guid);
            return GuildCliSetOwnGuild(guildId, guid, in.U32());
        }
        // 0x119 and 0x131 carry no fields and differ only in the flag passed on.
        case 0x119: GuildCliLeave(false); return true;
        case 0x131: GuildCliLeave(true); return true;
        case 0x11c:
            context->rosterReceived = 1;
            FrameBroadcastMsg(0x100000ce, nullptr, nullptr);
            return true;
        case 0x11d: {
            uint32_t rank = in.U32();
            // Refused before ownRank changes, so the stored rank stays within 0 to 5. The senders
            // compare against it.
            if (rank >= GUILD_RANKS) return false;
            context->ownRank = rank;
            GuildCliPost(0x100000cf, rank);
            return true;
        }
        case 0x12e:
            context->guildHallMap = in.U32();
            GuildCliPost(0x100000db, context->guildHallMap);
            return true;
        case 0x132: {
            // The cookie is read first, as R_132 has it before the code. The notification is the
            // one the senders post for a local refusal, so a window handles both alike.
            uint32_t cookie = in.U32();
            GuildCliPost2(0x100000df, cookie, in.U32());
            return true;
        }
        case 0x133: {
            uint32_t value = in.U32();
            // Keeps the largest value seen, and 0 resets it: after 5 and 3 it is 5, after 0 it is
            // 0, and a following 3 gives 3.
            context->maxValue = value == 0 ? 0 : (value > context->maxValue ? value : context->maxValue);
            return true;
        }
        case 0x134: FrameBroadcastMsg(0x100000e0, nullptr, nullptr); return true;
        // An id paired with this handler in RECV but without a case here fails its message.
        default: return false;
    }
}

// A name of `chars` units and a tag that travels in 6 and is kept in 5.
void GuildCliReadNameTag(CGuildCliIn* in, char16_t name[GUILD_NAME_CHARS], char16_t tag[GUILD_TAG_CHARS]) {
    // The full 6 units must be read to match STR(6) in the layouts. GuildCliCopy then keeps at
    // most 4 units and the terminator, so "ABCDE" becomes "ABCD".
    char16_t wideTag[6];
    in->Str(name, GUILD_NAME_CHARS);
    in->Str(wideTag, 6);
    GuildCliCopy(tag, wideTag, GUILD_TAG_CHARS);
}

// Reads both record forms. The full one has guildValue4 after the rank value and three more values
// after the faction points; the remaining fields come in the same order in both.
bool GuildCliRecvRecordMsg(const void* record, void*) {
    CGuildCliIn in(record);
    bool full = in.Id() == 0x121;
    // Zeroed so that the fields a short record lacks are 0. The `full` flag passed along tells
    // such a 0 from one that was sent.
    GuildCliRecordMsg msg = {};
    msg.guildId = in.U32();
    in.Guid(msg.guid);
    GuildCliReadNameTag(&in, msg.name, msg.tag);
    msg.rankValue = in.U32();
    if (full) msg.guildValue4 = in.U32();
    // Numeric fields are read with U32 whatever their width in the layout: these seven travel as
    // five U8, a U16 and a U8.
    for (uint32_t& value : msg.cape) value = in.U32();
    msg.faction = in.U32();
    msg.factionPoints = in.U32();
    if (full) {
        msg.guildValue1 = in.U32();
        // Value 3 comes before value 2 in the message. All three are U32, so swapping the reads
        // would go unnoticed.
        msg.guildValue3 = in.U32();
        msg.guildValue2 = in.U32();
    }
    msg.flagsByte = in.U32();
    return GuildCliRecvRecord(msg, full);
}

// The messages handled here begin with a guild id and one value, so both are read before the
// branch.
bool GuildCliRecvField(const void* record, void*) {
    CGuildCliIn in(record);
    uint32_t guildId = in.U32();
    uint32_t value = in.U32();
    switch (in.Id()) {
        case 0x11e: return GuildCliSetField(guildId, GUILD_FIELD_VALUE1, value, "GuildCliRecv11E");
        // Here the value already read is the faction and the points follow. Only 0x122 has a third
        // field, so the read must stay inside this case.
        case 0x122: return GuildCliSetFaction(guildId, value, in.U32());
        case 0x125: return GuildCliSetField(guildId, GUILD_FIELD_VALUE2, value, "GuildCliRecv125");
        case 0x126: return GuildCliSetField(guildId, GUILD_FIELD_RANK, value, "GuildCliRecv126");
        case 0x130: return GuildCliSetField(guildId, GUILD_FIELD_VALUE3, value, "GuildCliRecv130");
        default: return false;
    }
}

bool GuildCliRecvTerritory(const void* record, void*) {
    CGuildCliIn in(record);
    // Ends the list that the 0x11a rows built up; GuildCliEndTerritories gets the announced total
    // and one more value.
    if (in.Id() == 0x11b) {
        uint32_t total = in.U32();
        GuildCliEndTerritories(total, in.U32());
        return true;
    }
    GuildCliTerritory row = {};
    // The location key is first in the message though last in the struct, so the reads follow
    // R_11A and not the declaration.
    row.locationKey = in.U32();
    row.value = in.U32();
    row.faction = in.U32();
    row.amount = in.U32();
    GuildCliReadNameTag(&in, row.name, row.tag);
    for (uint32_t& value : row.cape) value = in.U32();
    return GuildCliAddTerritory(row);
}

bool GuildCliRecvInvite(const void* record, void*) {
    CGuildCliIn in(record);
    uint8_t guid[16];
    in.Guid(guid);
    // Both messages start with the GUID; in 0x124 only the kind follows.
    if (in.Id() == 0x124) return GuildCliRemoveInvite(guid, in.U32());
    char16_t name[GUILD_NAME_CHARS], tag[GUILD_TAG_CHARS], sender[GUILD_MEMBER_NAME_CHARS];
    GuildCliReadNameTag(&in, name, tag);
    // The sender is a 20-unit field in R_123, shorter than the array of 32 that GuildCliInvite
    // keeps it in.
    in.Str(sender, GUILD_MEMBER_NAME_CHARS);
    uint32_t value1 = in.U32();
    uint32_t value2 = in.U32();
    return GuildCliAddInvite(guid, name, tag, sender, value1, value2, in.U32());
}

// 0x127 brings a whole member and 0x128 removes one. 0x129, 0x12b, 0x12c and 0x12d each fill a
// part of the pending update, in any order, and 0x12a applies it. For example 0x12d with rank 3
// followed by 0x12a with a name moves just that member's rank.
bool GuildCliRecvMember(const void* record, void*) {
    CGuildCliIn in(record);
    char16_t name[GUILD_MEMBER_NAME_CHARS];
    switch (in.Id()) {
        case 0x127: {
            char16_t name2[GUILD_MEMBER_NAME_CHARS], name3[GUILD_MEMBER_NAME_CHARS], text[GUILD_MEMBER_TEXT_CHARS];
            in.Str(name, GUILD_MEMBER_NAME_CHARS);
            in.Str(name2, GUILD_MEMBER_NAME_CHARS);
            in.Str(name3, GUILD_MEMBER_NAME_CHARS);
            in.Str(text, GUILD_MEMBER_TEXT_CHARS);
            // The read has to stay: without it the status would get this field and each later
            // value would shift by one.
            in.U32();  // not used by the client
            uint32_t status = in.U32();
            uint32_t value1 = in.U32();
            uint32_t value2 = in.U32();
            return GuildCliAddMember(name, name2, name3, text, status, value1, value2, in.U32());
        }
        case 0x128:
            in.Str(name, GUILD_MEMBER_NAME_CHARS);
            GuildCliRemoveMember(name);
            return true;
        case 0x129: {
            GuildCliPendingUpdate* update = GuildCliPending();
            // Written straight into the pending update, so a second 0x129 before the 0x12a
            // replaces the first. The flag marks the field as sent, which lets an empty string
            // count as a new value.
            in.Str(update->name2, GUILD_MEMBER_NAME_CHARS);
            update->flags |= 1;
            return true;
        }
        case 0x12a: in.Str(name, GUILD_MEMBER_NAME_CHARS); return GuildCliApplyUpdate(name);
        case 0x12b: {
            // Skips the U32 in front of the text in R_12B.
            in.U32();  // not used by the client
            GuildCliPendingUpdate* update = GuildCliPending();
            in.Str(update->text, GUILD_MEMBER_TEXT_CHARS);
            update->flags |= 2;
            return true;
        }
        case 0x12c: {
            GuildCliPendingUpdate* update = GuildCliPending();
            update->status = in.U32();
            update->memberValue2 = in.U32();
            update->flags |= 4;
            return true;
        }
        case 0x12d: {
            GuildCliPendingUpdate* update = GuildCliPending();
            // Stored unchecked. GuildCliApplyUpdate tests the range, so a bad rank fails the later
            // 0x12a and not this message.
            update->rank = in.U32();
            update->flags |= 8;
            return true;
        }
        default: return false;
    }
}

bool GuildCliRecvText(const void* record, void*) {
    CGuildCliIn in(record);
    if (in.Id() == 0x11f) {
        uint32_t value = in.U32();
        char16_t text[GUILD_MEMBER_TEXT_CHARS];
        in.Str(text, GUILD_MEMBER_TEXT_CHARS);
        return GuildCliAddEvent(value, text);
    }
    // Reached for 0x12f, whose text and author are both strings. The buffers match its STR(256)
    // and STR(20).
    char16_t text[GUILD_ANNOUNCEMENT_CHARS], author[GUILD_MEMBER_NAME_CHARS];
    in.Str(text, GUILD_ANNOUNCEMENT_CHARS);
    in.Str(author, GUILD_MEMBER_NAME_CHARS);
    GuildCliRecvAnnouncement(text, author);
    return true;
}

// clang-format off
const uint32_t S_B3[] = {0xb3, U32, STR(20)};
// Send layouts begin with the id and a U32 cookie, followed by the fields in the order the senders
// in GuCliSend.cpp list them. The STR sizes equal the limits those senders cut their text to.
const uint32_t S_B4[] = {0xb4, U32, STR(20)};
const uint32_t S_B5[] = {0xb5, U32, STR(32), U8};
const uint32_t S_B6[] = {0xb6, U32, BYTES(16), U8};
const uint32_t S_B7[] = {0xb7, U32, BYTES(16), U8};
const uint32_t S_B8[] = {0xb8, U32, STR(20)};
const uint32_t S_B9[] = {0xb9, U32, U16};
const uint32_t S_BA[] = {0xba, U32, STR(20)};
const uint32_t S_BB[] = {0xbb, U32};
const uint32_t S_BC[] = {0xbc, U32};
const uint32_t S_BD[] = {0xbd, U32, STR(20)};
const uint32_t S_BE[] = {0xbe, U32, STR(256)};
const uint32_t S_BF[] = {0xbf, U32, U8, STR(32)};

// Receive layouts must agree with the reads in their handler, field for field: adding, dropping or
// moving an entry here means the same change there.
const uint32_t R_116[] = {0x116, U16, BYTES(16), U8, U32};
const uint32_t R_117[] = {0x117, BYTES(16)};
const uint32_t R_118[] = {0x118, U16, BYTES(16), U8};
const uint32_t R_119[] = {0x119};
const uint32_t R_11A[] = {0x11a, U16, U8, U8, U32, STR(32), STR(6), U8, U8, U8, U8, U8, U16, U8};
const uint32_t R_11B[] = {0x11b, U32, U8};
const uint32_t R_11C[] = {0x11c};
const uint32_t R_11D[] = {0x11d, U8};
const uint32_t R_11E[] = {0x11e, U16, U32};
const uint32_t R_11F[] = {0x11f, U32, STR(64)};
const uint32_t R_120[] = {0x120, U16, BYTES(16), STR(32), STR(6), U8, U8, U8, U8, U8, U8, U16, U8, U8, U32, U8};
// Compared with R_120, this has one more U8 after the rank value and three more U32 after the
// faction points.
const uint32_t R_121[] = {0x121, U16, BYTES(16), STR(32), STR(6), U8, U8, U8, U8, U8, U8, U8, U16, U8, U8, U32, U32, U32, U32, U8};
const uint32_t R_122[] = {0x122, U16, U8, U32};
const uint32_t R_123[] = {0x123, BYTES(16), STR(32), STR(6), STR(20), U32, U32, U8};
const uint32_t R_124[] = {0x124, BYTES(16), U8};
const uint32_t R_125[] = {0x125, U16, U32};
const uint32_t R_126[] = {0x126, U16, U8};
const uint32_t R_127[] = {0x127, STR(20), STR(20), STR(20), STR(64), U32, U32, U32, U32, U8};
const uint32_t R_128[] = {0x128, STR(20)};
const uint32_t R_129[] = {0x129, STR(20)};
const uint32_t R_12A[] = {0x12a, STR(20)};
const uint32_t R_12B[] = {0x12b, U32, STR(64)};
const uint32_t R_12C[] = {0x12c, U32, U32};
const uint32_t R_12D[] = {0x12d, U8};
const uint32_t R_12E[] = {0x12e, U16};
const uint32_t R_12F[] = {0x12f, STR(256), STR(20)};
const uint32_t R_130[] = {0x130, U16, U32};
const uint32_t R_131[] = {0x131};
const uint32_t R_132[] = {0x132, U32, U8};
const uint32_t R_133[] = {0x133, U32};
const uint32_t R_134[] = {0x134};

// Lists every S_ layout above; a new request needs its layout, a row here and a sender.
const MsgSendDef SEND[] = {
    GAME_MSG_SEND(S_B3),
    GAME_MSG_SEND(S_B4),
    GAME_MSG_SEND(S_B5),
    GAME_MSG_SEND(S_B6),
    GAME_MSG_SEND(S_B7),
    GAME_MSG_SEND(S_B8),
    GAME_MSG_SEND(S_B9),
    GAME_MSG_SEND(S_BA),
    GAME_MSG_SEND(S_BB),
    GAME_MSG_SEND(S_BC),
    GAME_MSG_SEND(S_BD),
    GAME_MSG_SEND(S_BE),
    GAME_MSG_SEND(S_BF),
};
// Decides which handler gets a message. A new id needs its layout, a row here and a branch in the
// handler; the handlers without a default case would read it as one of their other messages.
const MsgRecvDef RECV[] = {
    GAME_MSG_RECV(R_116, GuildCliRecvAlliance),
    GAME_MSG_RECV(R_117, GuildCliRecvAlliance),
    GAME_MSG_RECV(R_118, GuildCliRecvOwn),
    GAME_MSG_RECV(R_119, GuildCliRecvOwn),
    GAME_MSG_RECV(R_11A, GuildCliRecvTerritory),
    GAME_MSG_RECV(R_11B, GuildCliRecvTerritory),
    GAME_MSG_RECV(R_11C, GuildCliRecvOwn),
    GAME_MSG_RECV(R_11D, GuildCliRecvOwn),
    GAME_MSG_RECV(R_11E, GuildCliRecvField),
    GAME_MSG_RECV(R_11F, GuildCliRecvText),
    GAME_MSG_RECV(R_120, GuildCliRecvRecordMsg),
    GAME_MSG_RECV(R_121, GuildCliRecvRecordMsg),
    GAME_MSG_RECV(R_122, GuildCliRecvField),
    GAME_MSG_RECV(R_123, GuildCliRecvInvite),
    GAME_MSG_RECV(R_124, GuildCliRecvInvite),
    GAME_MSG_RECV(R_125, GuildCliRecvField),
    GAME_MSG_RECV(R_126, GuildCliRecvField),
    GAME_MSG_RECV(R_127, GuildCliRecvMember),
    GAME_MSG_RECV(R_128, GuildCliRecvMember),
    GAME_MSG_RECV(R_129, GuildCliRecvMember),
    GAME_MSG_RECV(R_12A, GuildCliRecvMember),
    GAME_MSG_RECV(R_12B, GuildCliRecvMember),
    GAME_MSG_RECV(R_12C, GuildCliRecvMember),
    GAME_MSG_RECV(R_12D, GuildCliRecvMember),
    GAME_MSG_RECV(R_12E, GuildCliRecvOwn),
    GAME_MSG_RECV(R_12F, GuildCliRecvText),
    GAME_MSG_RECV(R_130, GuildCliRecvField),
    GAME_MSG_RECV(R_131, GuildCliRecvOwn),
    GAME_MSG_RECV(R_132, GuildCliRecvOwn),
    GAME_MSG_RECV(R_133, GuildCliRecvOwn),
    GAME_MSG_RECV(R_134, GuildCliRecvOwn),
};
// clang-format on

const GameMsgTable TABLE = {u"GuildCli", SEND, arrsize(SEND), RECV, arrsize(RECV)};

}  // namespace

// The table has static storage, so the pointer stays valid for the life of the program.
const GameMsgTable* GuildCliGetMsgTable() { return &TABLE; }
