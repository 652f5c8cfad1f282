// The character protocol's senders: each builds its message record {u32 id, fields} on the
// stack and sends it on the game-server connection. With no connection (a window acting
// after the connection closed) a sender does nothing.
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Agent/AgApi.h"
#include "Game/Char/CharMsg.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Net/Msg/Msg.h"

namespace {

// Builds outgoing character messages and passes them to the game-server connection. Each
// CharMsgSend function creates a CCharMsgOut, whose constructor writes the id, appends its fields
// in wire order and ends with Send, which hands over the bytes filled so far. Strings and counted
// fields take their full room whatever they hold, so a given id has one fixed length and each
// field one fixed offset. Counts are clamped or asserted by the senders before anything is
// written, since the writer itself only checks the size of the whole record. No state outlives a
// call.
constexpr uint32_t CHAR_MSG_RECORD_BYTES = 512;  // the largest record (0x45) is 264 bytes

// A message record as the message layer lays it out: 32-bit slots for numbers, n units for a
// string of fewer than n, a u32 count and room for the maximum for a counted field.
class CCharMsgOut {
public:
    // The id has to be the first slot, so it is written here, before a sender can append anything.
    explicit CCharMsgOut(uint32_t id) { U32(id); }

    // Stored byte by byte order, low byte first, so the record does not depend on the host's own
    // order or on the alignment of the current offset.
    void U32(uint32_t value) {
        ByteStoreLe32(Reserve(4), value);
    }
    void Float(float value) {
        uint32_t bits;
        // Copies the bit pattern; a cast to uint32_t would convert the number and lose the
        // fraction. 1.0f goes out as 0x3F800000.
        memcpy(&bits, &value, sizeof(bits));
        U32(bits);
    }
    // Takes 12 bytes: x, y and plane. An AgentPoint has a fourth member, which is not sent.
    void Point(const AgentPoint& point) {
        Float(point.x);
        Float(point.y);
        U32(point.plane);
    }
    // At most units - 1 units and a terminator.
    void Str(const char16_t* text, uint32_t units) {
        // Starts zeroed because all the units are sent, not just the text: what follows a short
        // string goes out as 0 instead of leftover stack content.
        char16_t copy[128] = {};
        // Has to come before the copy, which may write up to `units` units into the fixed array.
        // The longest string field used here is 122 units.
        ASSERT(units <= arrsize(copy));
        // A null text is sent as an empty string, so callers may pass null.
        StrCopy(copy, text ? text : u"", units);
        uint8_t* at = Reserve(2 * units);
        for (uint32_t i = 0; i < units; ++i) ByteStoreLe16(at + 2 * i, copy[i]);
    }
    // count values of `values`, in room for `max`.
    void Words(uint32_t count, const uint32_t* values, uint32_t max) {
        U32(count);
        uint8_t* at = Reserve(4 * max);
        for (uint32_t i = 0; i < count; ++i) ByteStoreLe32(at + 4 * i, values[i]);
    }
    // The byte form of Words, with the same rule that count is at most max. No padding follows the
    // room, so a later field may start at an offset that is not a multiple of 4.
    void Octets(uint32_t count, const uint8_t* values, uint32_t max) {
        U32(count);
        uint8_t* at = Reserve(max);
        // An empty list may come with a null pointer, which memcpy must not be given even for 0
        // bytes.
        if (count) memcpy(at, values, count);
    }

    // The connection is looked up at each send and not kept, so a closed one is noticed here. Only
    // the m_bytes filled bytes are handed over, not the whole buffer.
    void Send() {
        if (MsgConn* conn = GcSrvGetConn()) MsgSend(conn, m_bytes, m_record);
    }

private:
    // Hands out the next `bytes` bytes of the record and moves the end past them. The field
    // writers all go through here, so this is the one place that keeps the record within its
    // buffer.
    uint8_t* Reserve(uint32_t bytes) {
        ASSERT(m_bytes + bytes <= sizeof(m_record));
        uint8_t* at = m_record + m_bytes;
        // The buffer is not initialised as a whole, so the room is cleared here; the unused tail
        // of a counted field depends on it.
        memset(at, 0, bytes);
        m_bytes += bytes;
        return at;
    }

    uint8_t m_record[CHAR_MSG_RECORD_BYTES];
    // Bytes filled so far, and so the offset of the next field. The initialiser runs before the
    // constructor's body, which is why the id lands at offset 0.
    uint32_t m_bytes = 0;
};

// Shared by the four messages that consist of a position alone: 0x1b, 0x3e, 0x47 and 0x48. The
// record is 16 bytes.
void CharMsgSendPoint(uint32_t id, const AgentPoint& position) {
    CCharMsgOut m(id);
    m.Point(position);
    m.Send();
}

// One flag byte per item: the low byte of its flag, or 1 for every item of a side that
// has none while the other side has.
void CharMsgAddFlags(CCharMsgOut* m, uint32_t count, const uint32_t* flags) {
    uint8_t bytes[CHAR_MAX_TRANSACT_ITEM_COUNT];
    // Just the low byte survives, so a flag of 0x100 would go out as 0.
    for (uint32_t i = 0; i < count; ++i) bytes[i] = flags ? (uint8_t)flags[i] : 1;
    m->Octets(count, bytes, CHAR_MAX_TRANSACT_ITEM_COUNT);
}

}  // namespace

// From here to 0xc1 the senders append their arguments in parameter order, one 32-bit slot each.
// That order is the wire order, and as the parameters share one type, the compiler does not notice
// two that are swapped. Ids that need more than this, such as 0x10 or 0x2b, come after the run.
void CharMsgSend0E(uint32_t v1, uint32_t v2, uint32_t v3) {
    CCharMsgOut m(0x0e);
    m.U32(v1);
    m.U32(v2);
    m.U32(v3);
    m.Send();
}

void CharMsgSend0F(uint32_t v1, uint32_t v2, uint32_t v3) {
    CCharMsgOut m(0x0f);
    m.U32(v1);
    m.U32(v2);
    m.U32(v3);
    m.Send();
}

void CharMsgSend11(uint32_t v1) {
    CCharMsgOut m(0x11);
    m.U32(v1);
    m.Send();
}

void CharMsgSend12(uint32_t v1) {
    CCharMsgOut m(0x12);
    m.U32(v1);
    m.Send();
}

// A message without fields is still a record: the id alone, 4 bytes.
void CharMsgSend13() {
    CCharMsgOut m(0x13);
    m.Send();
}

void CharMsgSend14(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x14);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend15(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x15);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend16(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x16);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend17(uint32_t v1) {
    CCharMsgOut m(0x17);
    m.U32(v1);
    m.Send();
}

void CharMsgSend19(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x19);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend1C(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
    CCharMsgOut m(0x1c);
    m.U32(v1);
    m.U32(v2);
    m.U32(v3);
    m.U32(v4);
    m.Send();
}

void CharMsgSend1D(uint32_t v1, uint32_t v2, uint32_t v3) {
    CCharMsgOut m(0x1d);
    m.U32(v1);
    m.U32(v2);
    m.U32(v3);
    m.Send();
}

void CharMsgSend1E(uint32_t v1) {
    CCharMsgOut m(0x1e);
    m.U32(v1);
    m.Send();
}

void CharMsgSend1F(uint32_t v1) {
    CCharMsgOut m(0x1f);
    m.U32(v1);
    m.Send();
}

void CharMsgSend20(uint32_t v1) {
    CCharMsgOut m(0x20);
    m.U32(v1);
    m.Send();
}

void CharMsgSend21(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x21);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend22(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x22);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend23(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x23);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend24(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x24);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend25(uint32_t v1, uint32_t v2, uint32_t v3) {
    CCharMsgOut m(0x25);
    m.U32(v1);
    m.U32(v2);
    m.U32(v3);
    m.Send();
}

void CharMsgSend26(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x26);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend27(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
    CCharMsgOut m(0x27);
    m.U32(v1);
    m.U32(v2);
    m.U32(v3);
    m.U32(v4);
    m.Send();
}

void CharMsgSend28() {
    CCharMsgOut m(0x28);
    m.Send();
}

void CharMsgSend29(uint32_t v1) {
    CCharMsgOut m(0x29);
    m.U32(v1);
    m.Send();
}

void CharMsgSend2C(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x2c);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend2E() {
    CCharMsgOut m(0x2e);
    m.Send();
}

void CharMsgSend2F(uint32_t v1) {
    CCharMsgOut m(0x2f);
    m.U32(v1);
    m.Send();
}

void CharMsgSend30(uint32_t v1) {
    CCharMsgOut m(0x30);
    m.U32(v1);
    m.Send();
}

void CharMsgSend31(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x31);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend32(uint32_t v1) {
    CCharMsgOut m(0x32);
    m.U32(v1);
    m.Send();
}

void CharMsgSend33(uint32_t v1) {
    CCharMsgOut m(0x33);
    m.U32(v1);
    m.Send();
}

void CharMsgSend35(uint32_t v1, uint32_t v2, uint32_t v3) {
    CCharMsgOut m(0x35);
    m.U32(v1);
    m.U32(v2);
    m.U32(v3);
    m.Send();
}

void CharMsgSend39(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x39);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend3B(uint32_t v1) {
    CCharMsgOut m(0x3b);
    m.U32(v1);
    m.Send();
}

void CharMsgSend3C(uint32_t v1) {
    CCharMsgOut m(0x3c);
    m.U32(v1);
    m.Send();
}

void CharMsgSend3F(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x3f);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend41(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x41);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend42(uint32_t v1) {
    CCharMsgOut m(0x42);
    m.U32(v1);
    m.Send();
}

void CharMsgSend43(uint32_t v1) {
    CCharMsgOut m(0x43);
    m.U32(v1);
    m.Send();
}

void CharMsgSend44(uint32_t v1) {
    CCharMsgOut m(0x44);
    m.U32(v1);
    m.Send();
}

void CharMsgSend46(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
    CCharMsgOut m(0x46);
    m.U32(v1);
    m.U32(v2);
    m.U32(v3);
    m.U32(v4);
    m.Send();
}

void CharMsgSend49(uint32_t v1) {
    CCharMsgOut m(0x49);
    m.U32(v1);
    m.Send();
}

void CharMsgSend4B(uint32_t v1) {
    CCharMsgOut m(0x4b);
    m.U32(v1);
    m.Send();
}

void CharMsgSend4F(uint32_t v1, uint32_t v2, uint32_t v3) {
    CCharMsgOut m(0x4f);
    m.U32(v1);
    m.U32(v2);
    m.U32(v3);
    m.Send();
}

void CharMsgSend50(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
    CCharMsgOut m(0x50);
    m.U32(v1);
    m.U32(v2);
    m.U32(v3);
    m.U32(v4);
    m.Send();
}

void CharMsgSend51(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x51);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend52(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x52);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend53(uint32_t v1) {
    CCharMsgOut m(0x53);
    m.U32(v1);
    m.Send();
}

void CharMsgSend55(uint32_t v1) {
    CCharMsgOut m(0x55);
    m.U32(v1);
    m.Send();
}

void CharMsgSend56(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x56);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend57(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x57);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend58(uint32_t v1) {
    CCharMsgOut m(0x58);
    m.U32(v1);
    m.Send();
}

// Sent and received ids are numbered apart: this 0x59 has no fields, while the 0x59 that
// CharMsgRecv59 reads carries several and a name.
void CharMsgSend59() {
    CCharMsgOut m(0x59);
    m.Send();
}

void CharMsgSend5A() {
    CCharMsgOut m(0x5a);
    m.Send();
}

void CharMsgSend5B(uint32_t v1) {
    CCharMsgOut m(0x5b);
    m.U32(v1);
    m.Send();
}

void CharMsgSend5C(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
    CCharMsgOut m(0x5c);
    m.U32(v1);
    m.U32(v2);
    m.U32(v3);
    m.U32(v4);
    m.Send();
}

// The longest of the plain records: the id and five values, 24 bytes.
void CharMsgSend5E(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5) {
    CCharMsgOut m(0x5e);
    m.U32(v1);
    m.U32(v2);
    m.U32(v3);
    m.U32(v4);
    m.U32(v5);
    m.Send();
}

void CharMsgSend5F(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
    CCharMsgOut m(0x5f);
    m.U32(v1);
    m.U32(v2);
    m.U32(v3);
    m.U32(v4);
    m.Send();
}

void CharMsgSend60(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0x60);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSendC1(uint32_t v1, uint32_t v2) {
    CCharMsgOut m(0xc1);
    m.U32(v1);
    m.U32(v2);
    m.Send();
}

void CharMsgSend10(uint32_t agent, uint32_t count, const uint32_t* listA, const uint32_t* listB) {
    // Extra values are dropped without notice. The clamp must precede both Words calls, which
    // trust the count to fit the room.
    if (count > CHAR_MSG_ATTRIB_MAX_VALUES) count = CHAR_MSG_ATTRIB_MAX_VALUES;
    CCharMsgOut m(0x10);
    m.U32(agent);
    // One count serves both lists, yet it is written in front of each, as each is a counted field
    // of its own. Both arrays must hold at least count values.
    m.Words(count, listA, CHAR_MSG_ATTRIB_MAX_VALUES);
    m.Words(count, listB, CHAR_MSG_ATTRIB_MAX_VALUES);
    m.Send();
}

void CharMsgSend1A(uint32_t agent, const AgentPoint& position) {
    CCharMsgOut m(0x1a);
    m.U32(agent);
    m.Point(position);
    m.Send();
}

void CharMsgSend1B(const AgentPoint& position) { CharMsgSendPoint(0x1b, position); }

void CharMsgSend2B(uint32_t value, uint32_t count, const int32_t* points) {
    // Unlike the clamped lists, too many knots is taken as a caller's error. The check protects
    // the local array as well as the field.
    ASSERT_TEXT(count <= CHAR_MSG_MAX_KNOTS, "knotCount <= arrsize(message.knotData)");
    uint32_t packed[CHAR_MSG_MAX_KNOTS];
    // Each pair goes into one word, the first coordinate in the low half: 5 and -2 give
    // 0xFFFE0005. Without the mask the sign bits of a negative first coordinate would overwrite
    // the second. Coordinates must fit in 16 signed bits, since the upper bits are lost: 40000
    // would read back as -25536.
    for (uint32_t i = 0; i < count; ++i)
        packed[i] = ((uint32_t)points[2 * i + 1] << 16) | ((uint32_t)points[2 * i] & 0xFFFF);
    CCharMsgOut m(0x2b);
    m.U32(value);
    m.Words(count, packed, CHAR_MSG_MAX_KNOTS);
    m.Send();
}

void CharMsgSend34(uint32_t byteValue, uint32_t value, uint32_t count, const uint32_t* items) {
    if (count > CHAR_MSG_34_MAX_ITEMS) count = CHAR_MSG_34_MAX_ITEMS;
    CCharMsgOut m(0x34);
    // The wire order is not the parameter order: value goes before byteValue, which fills a whole
    // 32-bit slot like other numbers.
    m.U32(value);
    m.U32(byteValue);
    m.Words(count, items, CHAR_MSG_34_MAX_ITEMS);
    m.Send();
}

void CharMsgSend36(uint32_t value, const char16_t* name, const char16_t* shortText) {
    CCharMsgOut m(0x36);
    m.U32(value);
    // Room for 32 and 6 units leaves 31 and 5 for the text itself. With the id and value the
    // record is 84 bytes.
    m.Str(name, 32);
    m.Str(shortText, 6);
    m.Send();
}

void CharMsgSend38(uint32_t value, const uint32_t record[7]) {
    CCharMsgOut m(0x38);
    m.U32(value);
    // The length is fixed, so no count goes in front. The parameter is really a pointer, so the
    // caller has to supply seven words.
    for (uint32_t i = 0; i < 7; ++i) m.U32(record[i]);
    m.Send();
}

void CharMsgSend3D(const AgentPoint& position, float x, float y, uint32_t value) {
    CCharMsgOut m(0x3d);
    m.Point(position);
    m.Float(x);
    m.Float(y);
    m.U32(value);
    m.Send();
}

void CharMsgSend3E(const AgentPoint& position) { CharMsgSendPoint(0x3e, position); }

void CharMsgSend40(float angle, float rate) {
    CCharMsgOut m(0x40);
    m.Float(angle);
    m.Float(rate);
    m.Send();
}

void CharMsgSend45(uint32_t bytes, const void* data) {
    ASSERT_TEXT(bytes <= CHAR_MSG_45_MAX_BYTES, "bytes <= sizeof(message.data)");
    CCharMsgOut m(0x45);
    // The count slot tells the receiver how much of the fixed room is data. With bytes 0, data may
    // be null.
    m.Octets(bytes, (const uint8_t*)data, CHAR_MSG_45_MAX_BYTES);
    m.Send();
}

void CharMsgSend47(const AgentPoint& position) { CharMsgSendPoint(0x47, position); }

void CharMsgSend48(const AgentPoint& position) { CharMsgSendPoint(0x48, position); }

void CharMsgSend4C(uint32_t byteValue, uint32_t flag, uint32_t giveValue, uint32_t giveCount, const uint32_t* giveItems,
                   uint32_t recvValue, uint32_t recvCount, const uint32_t* recvItems) {
    ASSERT_TEXT(giveCount <= CHAR_MAX_TRANSACT_ITEM_COUNT, "giveItemCount <= CHAR_MAX_TRANSACT_ITEM_COUNT");
    ASSERT_TEXT(recvCount <= CHAR_MAX_TRANSACT_ITEM_COUNT, "recvItemCount <= CHAR_MAX_TRANSACT_ITEM_COUNT");
    CCharMsgOut m(0x4c);
    m.U32(byteValue);
    // Any nonzero flag is sent as 1.
    m.U32(flag ? 1 : 0);
    m.U32(giveValue);
    m.Words(giveCount, giveItems, CHAR_MAX_TRANSACT_ITEM_COUNT);
    // The second side starts at the same offset however many items the first has, because Words
    // reserves the full room.
    m.U32(recvValue);
    m.Words(recvCount, recvItems, CHAR_MAX_TRANSACT_ITEM_COUNT);
    m.Send();
}

void CharMsgSend4D(uint32_t byteValue, uint32_t giveValue, uint32_t giveCount, const uint32_t* giveItems,
                   const uint32_t* giveFlags, uint32_t recvValue, uint32_t recvCount, const uint32_t* recvItems,
                   const uint32_t* recvFlags) {
    ASSERT_TEXT(giveCount <= CHAR_MAX_TRANSACT_ITEM_COUNT, "giveItemCount <= CHAR_MAX_TRANSACT_ITEM_COUNT");
    ASSERT_TEXT(recvCount <= CHAR_MAX_TRANSACT_ITEM_COUNT, "recvItemCount <= CHAR_MAX_TRANSACT_ITEM_COUNT");
    // Without flags on either side the exchange goes as 0x4a, which has no flag fields.
    const bool flagged = giveFlags || recvFlags;
    // The id is the first slot of the record, so the choice between the two forms has to be made
    // before any field is written.
    CCharMsgOut m(flagged ? 0x4d : 0x4a);
    m.U32(byteValue);
    m.U32(giveValue);
    m.Words(giveCount, giveItems, CHAR_MAX_TRANSACT_ITEM_COUNT);
    // In 0x4d both sides carry a flag field, each right after its items. With giveFlags {1, 0} and
    // no recvFlags for three items, the sides go out as 1, 0 and 1, 1, 1.
    if (flagged) CharMsgAddFlags(&m, giveCount, giveFlags);
    m.U32(recvValue);
    m.Words(recvCount, recvItems, CHAR_MAX_TRANSACT_ITEM_COUNT);
    if (flagged) CharMsgAddFlags(&m, recvCount, recvFlags);
    m.Send();
}

void CharMsgSend4E(uint32_t value, const char16_t* text) {
    CCharMsgOut m(0x4e);
    m.U32(value);
    // Keeps 121 units and the terminator.
    m.Str(text, 122);
    m.Send();
}

void CharMsgSend5D(uint32_t agent, uint32_t count, const uint32_t* skills) {
    // Fewer skills than slots is fine: the count says how many are given and the remaining slots
    // go out as 0.
    if (count > CHAR_MSG_SKILL_BAR_SLOTS) count = CHAR_MSG_SKILL_BAR_SLOTS;
    CCharMsgOut m(0x5d);
    m.U32(agent);
    m.Words(count, skills, CHAR_MSG_SKILL_BAR_SLOTS);
    m.Send();
}

void CharMsgSendC0(const char16_t* text, uint32_t vote) {
    CCharMsgOut m(0xc0);
    // The name-sized string comes first and takes 64 bytes, so vote sits at offset 68 however
    // short the text is.
    m.Str(text, 32);
    m.U32(vote);
    m.Send();
}
