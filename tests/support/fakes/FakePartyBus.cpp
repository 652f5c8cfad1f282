// The party client's notices (FakePartyNeighbours.h), apart from its other neighbours so that
// a test on the real frame system can leave them out.
#include <cstdio>
#include <string>

#include "Engine/Frame/Frame.h"
#include "Game/Party/Cli/PartyCli.h"
#include "support/CallLog.h"
#include "support/fakes/FakePartyNeighbours.h"

namespace {

// Payload shapes: words, or a party id and a row pointer, or the records of requests, texts
// and search entries.
enum Shape { NONE, WORDS1, WORDS2, WORDS3, WORDS4, ROW, RESULT, REQUEST, TEXT, DETAIL, SEARCH, SEARCH_MASK, TEXT_PTR };

// Tells FrameBroadcastMsg how to read the payload behind a notice code. The payload is cast on the
// strength of this answer, so a code listed under the wrong shape would make the log read memory
// that is not there.
Shape FakePartyShape(uint32_t code) {
    switch (code) {
        case 0x1000011d:
        case 0x1000012a:
        case 0x10000118:
        case 0x1000011a:
        case 0x10000120:
        case 0x10000121:
        case 0x10000130:
        case 0x10000134:
        case 0x10000135:
        case 0x10000137:
        case 0x10000138:
        case 0x10000139: return WORDS1;
        case 0x10000131: return WORDS2;
        case 0x10000117:
        case 0x10000119:
        case 0x1000012c: return RESULT;
        case 0x1000013a: return REQUEST;
        case 0x1000012d: return TEXT;
        case 0x1000013e: return DETAIL;
        case 0x10000133: return SEARCH;
        case 0x10000136: return SEARCH_MASK;
        case 0x100000aa: return TEXT_PTR;
        case 0x10000114:
        case 0x1000011c:
        case 0x10000128:
        case 0x10000132:
        case 0x1000013c: return WORDS2;
        case 0x10000115: return WORDS3;
        case 0x1000011f: return WORDS4;
        case 0x1000011b:
        case 0x1000011e:
        case 0x10000123:
        case 0x10000124:
        case 0x10000125:
        case 0x10000126:
        case 0x10000127:
        case 0x10000129:
        case 0x1000013b: return ROW;
        // A code not listed is logged by its number alone, with its payload left unread.
        default: return NONE;
    }
}

}  // namespace

// Writes one log line for each notice: the code, then the fields its shape calls for, then the
// closing bracket. The frame's last argument plays no part.
void FrameBroadcastMsg(uint32_t msgId, void* payload, void*) {
    char text[32];
    // The # flag adds the 0x prefix. The longest result, "Note(0xffffffff", takes 16 bytes with
    // its terminator and fits the buffer.
    snprintf(text, sizeof(text), "Note(%#x", msgId);
    std::string line = text;
    Shape shape = FakePartyShape(msgId);
    const uint32_t* words = (const uint32_t*)payload;
    // The row's address would differ from run to run, so the fixed word "row" stands for it and
    // log lines stay comparable.
    if (shape == ROW) line += "," + std::to_string(words[0]) + ",row";
    // The shapes WORDS1 to WORDS4 have the enum values 1 to 4, so the shape itself is the word
    // count; reordering the enum would break this. Code 0x10000115 with the words 5, 2 and 1 gives
    // "Note(0x10000115,5,2,1)".
    for (int i = 0; shape >= WORDS1 && shape <= WORDS4 && i < (int)shape; ++i) line += "," + std::to_string(words[i]);
    // A null text shows as "null", which keeps it apart from an empty one, shown as nothing after
    // the comma.
    auto utf8 = [](const char16_t* value) { return value ? CallLogUtf8(value) : std::string("null"); };
    switch (shape) {
        case RESULT: {
            const PartyCliResultNote* note = (const PartyCliResultNote*)payload;
            line += "," + std::to_string(note->code) + "," + utf8(note->text);
            break;
        }
        case REQUEST: {
            const PartyCliRequestNote* note = (const PartyCliRequestNote*)payload;
            line += "," + std::to_string(note->code) + "," + std::to_string(note->detail) + "," + utf8(note->text);
            break;
        }
        case TEXT: {
            const PartyCliTextNote* note = (const PartyCliTextNote*)payload;
            line += "," + utf8(note->text) + "," + std::to_string(note->flag) + "," + std::to_string(note->id);
            break;
        }
        case DETAIL: {
            const PartyCliDetailNote* note = (const PartyCliDetailNote*)payload;
            line += "," + std::to_string(note->detail) + "," + utf8(note->text);
            break;
        }
        // Here the payload is the search entry itself, while SEARCH_MASK carries a record that
        // points to its entry.
        case SEARCH: line += "," + std::to_string(((const PartyCliSearchParty*)payload)->searchId); break;
        case SEARCH_MASK: {
            const PartyCliSearchNote* note = (const PartyCliSearchNote*)payload;
            line += "," + std::to_string(note->entry->searchId) + "," + std::to_string(note->mask);
            break;
        }
        // The payload is the address of a text pointer, not the text, hence the extra dereference.
        case TEXT_PTR: line += "," + utf8(*(const char16_t* const*)payload); break;
        default: break;
    }
    CallLogAdd(line + ")");
    // Runs after the line is logged, so notices that the test's callback sets off appear below the
    // one that caused them. The payload is still the sender's own and can be read here.
    if (g_fakePartyNeighbours.onNote) g_fakePartyNeighbours.onNote(msgId, payload);
}
