/*
 * Turns lists of values into message bytes and back, following the field codes held by the message
 * channel, and runs a message connection without a socket. FakeGameFormats copies the codes of
 * both directions; Encode uses the receive formats and Decode the send formats, since the test
 * stands at the other end. FakeGameConn encrypts what Encode made and hands it to the connection,
 * then decodes what the connection left pending. Encoder and Decoder walk the same kinds of code,
 * so a change to one needs its match in the other.
 */
#include "support/FakeGameMsg.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>

#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgInternal.h"
#include "Net/Msg/MsgTestHooks.h"

namespace {

// The key both ends of a FakeGameConn start from.
const uint8_t FAKE_GAME_KEY[20] = {0x47, 0x61, 0x6D, 0x65, 0x21, 0x13, 0x37, 0x42, 0x99, 0x01,
                                   0xFE, 0x10, 0x2A, 0x7C, 0x55, 0x08, 0xC3, 0x6B, 0x1D, 0xE0};

// Writes the low byte first: 0x1234 in 2 bytes gives 34 12. bytes must not pass 4, as shifting a
// 32-bit value by 32 or more is undefined.
void PutLe(std::string* out, uint32_t value, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) *out += (char)(value >> (8 * i));
}

uint32_t GetLe(const std::string& bytes) {
    uint32_t value = 0;
    // Short input reads as if padded with zeros, and bytes past the fourth are ignored. The cast
    // to uint8_t keeps a byte such as 0x80 from spreading its sign upwards.
    for (size_t i = 0; i < bytes.size() && i < 4; ++i) value |= (uint32_t)(uint8_t)bytes[i] << (8 * i);
    return value;
}

// The numbers a word field takes: 1, or 2 and 3 for the position types.
uint32_t Words(uint32_t code) {
    switch (MSG_FIELD_TYPE_GET(code)) {
        case MSG_FIELD_WORD2: return 2;
        case MSG_FIELD_WORD3: return 3;
        default: return 1;
    }
}

bool IsWordType(uint32_t type) {
    return type == MSG_FIELD_WORD || type == MSG_FIELD_WORD_ALT || type == MSG_FIELD_WORD2 || type == MSG_FIELD_WORD3;
}

std::string Hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

// --- Encoding --------------------------------------------------------------------------------

class Encoder {
public:
    Encoder(std::string* wire, std::string* error) : m_wire(wire), m_error(error) {}

    // Encodes values[*next..] by the codes [cmd, end).
    bool Codes(const uint32_t* cmd, const uint32_t* end, const FakeGameFields& values, size_t* next) {
        // Values are taken in order through next, which the caller compares with the list's size
        // afterwards to find any left over. On false the wire may already hold the earlier fields.
        for (; cmd < end; ++cmd) {
            uint32_t type = MSG_FIELD_TYPE_GET(*cmd);
            uint32_t count = MSG_FIELD_COUNT_GET(*cmd);
            uint32_t shift = MSG_FIELD_INDEX_GET(*cmd);
            if (type == MSG_FIELD_VAR_BYTES || type == MSG_FIELD_VAR_BYTES_ALT) continue;  // with its count
            const FakeGameValue* value = Take(values, next, *cmd);
            if (!value) return false;
            if (IsWordType(type) || type == MSG_FIELD_INT || type == MSG_FIELD_INT_ALT) {
                uint32_t numbers = IsWordType(type) ? Words(*cmd) : 1;
                uint32_t bytes = IsWordType(type) ? 4 : count;
                for (uint32_t n = 0; n < numbers; ++n) {
                    if (n) value = Take(values, next, *cmd);
                    if (!value || !Want(*value, FakeGameValue::NUMBER, *cmd)) return false;
                    PutLe(m_wire, value->number, bytes);
                }
            } else if (type == MSG_FIELD_BYTES || type == MSG_FIELD_BYTES_ALT) {
                if (!Want(*value, FakeGameValue::BYTES, *cmd)) return false;
                if (value->bytes.size() != count)
                    return Fail("fixed bytes of " + std::to_string(count) + " given " +
                                std::to_string(value->bytes.size()));
                *m_wire += value->bytes;
            } else if (type == MSG_FIELD_VAR_COUNT) {
                if (!Want(*value, FakeGameValue::BYTES, *cmd)) return false;
                // Elements are 1 << shift bytes wide. With a shift of 2, 12 bytes are written as
                // the count 3 and then the data, while 6 bytes are refused. Both parts are written
                // here, which is why the separate data code is skipped above.
                if (value->bytes.size() % (1u << shift)) return Fail("a counted field given part of an element");
                PutLe(m_wire, (uint32_t)(value->bytes.size() >> shift), 2);
                *m_wire += value->bytes;
            } else if (type == MSG_FIELD_STRING) {
                if (!Want(*value, FakeGameValue::TEXT, *cmd)) return false;
                // The count is in 16-bit units, not bytes, and no terminator is written. Two bytes
                // hold it, so at most 65535 units fit.
                PutLe(m_wire, (uint32_t)value->text.size(), 2);
                for (char16_t unit : value->text) PutLe(m_wire, unit, 2);
            } else if (type == MSG_FIELD_STRUCT) {
                if (!Want(*value, FakeGameValue::ITEMS, *cmd)) return false;
                // One byte holds the item count, so at most 255 fit. The codes after this one
                // describe a single element and are walked again for each item, so the array is
                // the last field of its format. Two items of one word each give 02 and then 8
                // bytes.
                PutLe(m_wire, (uint32_t)value->items.size(), 1);
                for (const FakeGameFields& item : value->items) {
                    size_t itemNext = 0;
                    if (!Codes(cmd + 1, end, item, &itemNext)) return false;
                    if (itemNext != item.size()) return Fail("an array element with values to spare");
                }
                return true;
            } else {
                return Fail("unknown field code " + Hex(*cmd));
            }
        }
        return true;
    }

    bool Fail(const std::string& reason) {
        *m_error = reason;
        return false;
    }

private:
    const FakeGameValue* Take(const FakeGameFields& values, size_t* next, uint32_t code) {
        if (*next == values.size()) {
            Fail("no value for field code " + Hex(code));
            return nullptr;
        }
        return &values[(*next)++];
    }

    bool Want(const FakeGameValue& value, FakeGameValue::Kind kind, uint32_t code) {
        static const char* const KINDS[] = {"a number", "text", "bytes", "items"};
        if (value.kind == kind) return true;
        return Fail("field code " + Hex(code) + " wants " + KINDS[kind] + ", given " + value.Describe());
    }

    std::string* m_wire;
    std::string* m_error;
};

// --- Decoding --------------------------------------------------------------------------------

class Decoder {
public:
    Decoder(const FakeGameFormats::Reader& read, std::string* wire) : m_read(read), m_wire(wire) {}

    bool Read(size_t bytes, std::string* out) {
        // An empty field is answered without asking the reader, so it cannot fail at the end of
        // the input.
        if (!bytes) {
            out->clear();
            return true;
        }
        if (!m_read(bytes, out)) return false;
        *m_wire += *out;
        return true;
    }

    bool Codes(const uint32_t* cmd, const uint32_t* end, FakeGameFields* values) {
        std::string field;
        // Carries the byte length from a count code to the data code after it: a count of 3 with a
        // shift of 2 makes 12 bytes. The count itself is not pushed as a value; only the data is.
        uint32_t varBytes = 0;
        for (; cmd < end; ++cmd) {
            uint32_t type = MSG_FIELD_TYPE_GET(*cmd);
            uint32_t count = MSG_FIELD_COUNT_GET(*cmd);
            if (IsWordType(type) || type == MSG_FIELD_INT || type == MSG_FIELD_INT_ALT) {
                uint32_t numbers = IsWordType(type) ? Words(*cmd) : 1;
                for (uint32_t n = 0; n < numbers; ++n) {
                    if (!Read(IsWordType(type) ? 4 : count, &field)) return false;
                    values->push_back(GetLe(field));
                }
            } else if (type == MSG_FIELD_BYTES || type == MSG_FIELD_BYTES_ALT) {
                if (!Read(count, &field)) return false;
                values->push_back(FakeGameBytes(field));
            } else if (type == MSG_FIELD_VAR_COUNT) {
                if (!Read(2, &field)) return false;
                varBytes = GetLe(field) << MSG_FIELD_INDEX_GET(*cmd);
            } else if (type == MSG_FIELD_VAR_BYTES || type == MSG_FIELD_VAR_BYTES_ALT) {
                if (!Read(varBytes, &field)) return false;
                values->push_back(FakeGameBytes(field));
            } else if (type == MSG_FIELD_STRING) {
                if (!Read(2, &field)) return false;
                uint32_t units = GetLe(field);
                if (!Read(2 * units, &field)) return false;
                std::u16string text;
                for (uint32_t i = 0; i < units; ++i)
                    text += (char16_t)((uint8_t)field[2 * i] | (uint8_t)field[2 * i + 1] << 8);
                values->push_back(text);
            } else if (type == MSG_FIELD_STRUCT) {
                if (!Read(1, &field)) return false;
                std::vector<FakeGameFields> items(GetLe(field));
                for (FakeGameFields& item : items)
                    if (!Codes(cmd + 1, end, &item)) return false;
                values->push_back(FakeGameItems(items));
                return true;
            } else {
                return false;
            }
        }
        return true;
    }

private:
    const FakeGameFormats::Reader& m_read;
    std::string* m_wire;
};

}  // namespace

// --- Values ----------------------------------------------------------------------------------

FakeGameValue::FakeGameValue(float value) : kind(NUMBER), number(std::bit_cast<uint32_t>(value)) {}

// Compares only the member that kind selects. Numbers compare as bits, so the floats 0 and -0
// differ, while a NaN equals one with the same bits.
bool FakeGameValue::operator==(const FakeGameValue& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case NUMBER: return number == other.number;
        case TEXT: return text == other.text;
        case BYTES: return bytes == other.bytes;
        case ITEMS: return items == other.items;
    }
    return false;
}

std::string FakeGameValue::Describe() const {
    switch (kind) {
        case NUMBER: return std::to_string(number);
        case TEXT: {
            std::string out = "u\"";
            for (char16_t unit : text) out += unit < 0x80 && unit >= 0x20 ? (char)unit : '?';
            return out + "\"";
        }
        case BYTES: {
            std::string out = "[";
            for (unsigned char byte : bytes) {
                char digits[4];
                snprintf(digits, sizeof(digits), "%02x", byte);
                out += digits;
            }
            return out + "]";
        }
        case ITEMS: {
            std::string out = "{";
            for (const FakeGameFields& item : items) out += "{" + FakeGameDescribe(item) + "}";
            return out + "}";
        }
    }
    return "?";
}

std::string FakeGameDescribe(const FakeGameFields& fields) {
    std::string out;
    for (const FakeGameValue& value : fields) out += (out.empty() ? "" : ", ") + value.Describe();
    return out;
}

FakeGameValue FakeGameBytes(std::string bytes) {
    FakeGameValue value(0u);
    value.kind = FakeGameValue::BYTES;
    value.bytes = std::move(bytes);
    return value;
}

FakeGameValue FakeGameWords(std::initializer_list<uint32_t> words) {
    std::string bytes;
    // The words 1 and 2 become 01 00 00 00 02 00 00 00, so a bytes field can be given as an array
    // of words.
    for (uint32_t word : words) PutLe(&bytes, word, 4);
    return FakeGameBytes(bytes);
}

FakeGameValue FakeGameHalves(std::initializer_list<uint16_t> halves) {
    std::string bytes;
    for (uint16_t half : halves) PutLe(&bytes, half, 2);
    return FakeGameBytes(bytes);
}

FakeGameValue FakeGameItems(std::vector<FakeGameFields> items) {
    FakeGameValue value(0u);
    value.kind = FakeGameValue::ITEMS;
    value.items = std::move(items);
    return value;
}

FakeGameValue FakeGameFloatBits(uint32_t bits) { return FakeGameValue(bits); }

float FakeGameFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

uint32_t FakeGameMessage::U32(size_t field) const {
    // A field past the end or of another kind gives 0xDEADBEEF, so a wrong index shows up as a
    // mismatch in the test and not as a read out of bounds.
    return field < fields.size() && fields[field].kind == FakeGameValue::NUMBER ? fields[field].number : 0xDEADBEEF;
}

float FakeGameMessage::Float(size_t field) const { return FakeGameFloat(U32(field)); }

const std::u16string& FakeGameMessage::Text(size_t field) const {
    static const std::u16string s_none = u"(no text field)";
    return field < fields.size() && fields[field].kind == FakeGameValue::TEXT ? fields[field].text : s_none;
}

// --- Formats ---------------------------------------------------------------------------------

FakeGameFormats::FakeGameFormats(uint32_t channel) {
    MsgChannel* found = MsgChannelAcquire(channel, nullptr, nullptr);
    if (!found) return;
    // The codes are copied so that they stay usable after the channel is released below. Each id
    // keeps its own place, and an id without a format gets an empty list, which Send and Recv
    // report as null.
    auto copy = [](const auto& defs, std::vector<std::vector<uint32_t>>* out) {
        out->resize(defs.Count());
        for (uint32_t id = 0; id < defs.Count(); ++id)
            if (defs[id].count) out->at(id).assign(defs[id].format, defs[id].format + defs[id].count);
    };
    copy(found->m_sendMsgs, &m_send);
    copy(found->m_recvMsgs, &m_recv);
    MsgChannelRelease(found);
}

const std::vector<uint32_t>* FakeGameFormats::Send(uint32_t id) const {
    return id < m_send.size() && !m_send[id].empty() ? &m_send[id] : nullptr;
}

const std::vector<uint32_t>* FakeGameFormats::Recv(uint32_t id) const {
    return id < m_recv.size() && !m_recv[id].empty() ? &m_recv[id] : nullptr;
}

std::vector<uint32_t> FakeGameFormats::SendIds() const {
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id < m_send.size(); ++id)
        if (!m_send[id].empty()) ids.push_back(id);
    return ids;
}

std::vector<uint32_t> FakeGameFormats::RecvIds() const {
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id < m_recv.size(); ++id)
        if (!m_recv[id].empty()) ids.push_back(id);
    return ids;
}

bool FakeGameFormats::Encode(uint32_t id, const FakeGameFields& fields, std::string* wire, std::string* error) const {
    const std::vector<uint32_t>* format = Recv(id);
    if (!format) {
        *error = "no receive format for id " + Hex(id);
        return false;
    }
    wire->clear();
    PutLe(wire, id, 2);
    Encoder encoder(wire, error);
    size_t next = 0;
    // The first code of a format belongs to the id, already written above, so the walk starts at
    // the second. Missing values and spare ones are both errors.
    if (!encoder.Codes(format->data() + 1, format->data() + format->size(), fields, &next)) return false;
    if (next != fields.size()) return encoder.Fail("values to spare after the last field");
    return true;
}

bool FakeGameFormats::Decode(const Reader& read, FakeGameMessage* message, std::string* error) const {
    *message = FakeGameMessage{};
    Decoder decoder(read, &message->wire);
    std::string field;
    // When the two id bytes cannot be read, error is left untouched. Sent relies on this to tell
    // the end of the input from a broken message, so it passes in an empty string each time.
    if (!decoder.Read(2, &field)) return false;
    // The flag bit is masked off because the tables are indexed by the plain id; message->wire
    // still holds the bytes as they came.
    message->id = GetLe(field) & ~MSG_WIRE_ID_FLAG;
    const std::vector<uint32_t>* format = Send(message->id);
    if (!format) {
        *error = "the client sent id " + Hex(message->id) + ", which has no send format";
        return false;
    }
    if (decoder.Codes(format->data() + 1, format->data() + format->size(), &message->fields)) return true;
    *error = "message " + Hex(message->id) + " ended early";
    return false;
}

// Adds up the fixed size of the record a format describes, which is not its wire size: an integer
// takes 4 bytes however few it has on the wire, and strings and counted fields take room for their
// full count.
uint32_t FakeGameFormats::RecordBytes(const std::vector<uint32_t>& format) {
    uint32_t bytes = 4;
    for (size_t i = 1; i < format.size(); ++i) {
        uint32_t code = format[i];
        uint32_t type = MSG_FIELD_TYPE_GET(code);
        uint32_t count = MSG_FIELD_COUNT_GET(code);
        if (IsWordType(type)) {
            bytes += 4 * Words(code);
        } else if (type == MSG_FIELD_INT || type == MSG_FIELD_INT_ALT) {
            bytes += 4;
        } else if (type == MSG_FIELD_BYTES || type == MSG_FIELD_BYTES_ALT) {
            bytes += count;
        } else if (type == MSG_FIELD_VAR_COUNT) {
            // The room for the data is added here together with the count, so the data code that
            // follows matches no branch and adds nothing.
            bytes += 4 + (count << MSG_FIELD_INDEX_GET(code));
        } else if (type == MSG_FIELD_STRING) {
            bytes += 2 * count;
        } else if (type == MSG_FIELD_STRUCT) {
            // The leading 0 fills the place of the first code, which the loop skips, and the 4
            // bytes counted for it are taken off again. For three elements of one word each,
            // RecordBytes(element) is 8, so the array adds 4 + 3 * 4 = 16, and a format with
            // nothing else comes to 20.
            std::vector<uint32_t> element = {0};
            element.insert(element.end(), format.begin() + (long)i + 1, format.end());
            return bytes + 4 + count * (RecordBytes(element) - 4);
        }
    }
    return bytes;
}

// --- A connection without a socket -----------------------------------------------------------

FakeGameConn::FakeGameConn() {
    // No key record: the connection is keyed below, so the key exchange's arithmetic is skipped.
    m_conn = MsgConnCreate(nullptr, FAKE_GAME_CHANNEL, nullptr, 0, nullptr, 0, nullptr);
    if (!m_conn) return;
    // Both ends get the same key, so the connection can decrypt what m_cipher encrypts in
    // ReceiveWire.
    MsgConnTestSetKey(m_conn, sizeof(FAKE_GAME_KEY), FAKE_GAME_KEY);
    FakeCipherInit(&m_cipher, FAKE_GAME_KEY, sizeof(FAKE_GAME_KEY));
}

FakeGameConn::~FakeGameConn() {
    if (m_conn) MsgConnDestroy(m_conn, false, 0);
}

bool FakeGameConn::ReceiveWire(std::string wire) {
    if (!m_conn) return false;
    // The string was passed by value because the encryption works in place. The one m_cipher
    // serves all messages, in the order they are received.
    FakeCipherProcess(&m_cipher, (uint8_t*)wire.data(), wire.size());
    return MsgConnReceive(m_conn, wire.data(), (uint32_t)wire.size(), nullptr) == 1;
}

bool FakeGameConn::Receive(uint32_t id, const FakeGameFields& fields) {
    std::string wire, error;
    // A failure to encode is reported to the test before anything is encrypted, so the cipher does
    // not run ahead of the connection.
    if (!m_formats.Encode(id, fields, &wire, &error)) {
        ADD_FAILURE_AT(__FILE__, __LINE__) << "message " << Hex(id) << ": " << error;
        return false;
    }
    return ReceiveWire(wire);
}

// Goes round the format tables, so a test can send an unknown id or a body that does not fit its
// format.
bool FakeGameConn::ReceiveRaw(uint32_t id, const std::string& body) {
    std::string wire;
    PutLe(&wire, id, 2);
    return ReceiveWire(wire + body);
}

// Decodes the messages pending in the connection's send buffer. m_sentRead keeps the place between
// calls, so a message already returned is not returned again while the buffer only grows.
std::vector<FakeGameMessage> FakeGameConn::Sent() {
    std::vector<FakeGameMessage> sent;
    if (!m_conn) return sent;
    uint32_t pending = 0;
    const uint8_t* bytes = MsgConnTestGetPending(m_conn, &pending);
    std::string plain((const char*)bytes, pending);
    if (m_sentRead > plain.size()) m_sentRead = 0;  // the buffer went out meanwhile
    FakeGameFormats::Reader read = [&](size_t n, std::string* out) {
        if (plain.size() - m_sentRead < n) return false;
        *out = plain.substr(m_sentRead, n);
        m_sentRead += n;
        return true;
    };
    for (;;) {
        FakeGameMessage message;
        std::string error;
        if (!m_formats.Decode(read, &message, &error)) {
            // An empty error means there was no further message, the normal end. A text means an
            // id without a format or a message cut short, which fails the test.
            if (!error.empty()) ADD_FAILURE_AT(__FILE__, __LINE__) << error;
            break;
        }
        sent.push_back(message);
    }
    return sent;
}
