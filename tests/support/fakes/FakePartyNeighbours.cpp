// Fakes of the party client's other neighbours (FakePartyNeighbours.h).
#include "support/fakes/FakePartyNeighbours.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Comm/CommCli.h"
#include "Game/Const/ConstMission.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Party/Cli/PartyCliMission.h"
#include "support/CallLog.h"

FakePartyNeighbourKnobs g_fakePartyNeighbours;

namespace {

// Payload shapes: words, or a party id and a row pointer, or the records of requests, texts
// and search entries.
enum Shape { NONE, WORDS1, WORDS2, WORDS3, WORDS4, ROW, RESULT, REQUEST, TEXT, DETAIL, SEARCH, SEARCH_MASK, TEXT_PTR };

std::u16string s_text;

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
        default: return NONE;
    }
}

}  // namespace

uint32_t CharCliPlayerGetAgentId(uint32_t playerId) {
    auto found = g_fakePartyNeighbours.playerAgents.find(playerId);
    return found == g_fakePartyNeighbours.playerAgents.end() ? 0 : found->second;
}

void FrameBroadcastMsg(uint32_t msgId, void* payload, void*) {
    char text[32];
    snprintf(text, sizeof(text), "Note(%#x", msgId);
    std::string line = text;
    Shape shape = FakePartyShape(msgId);
    const uint32_t* words = (const uint32_t*)payload;
    if (shape == ROW) line += "," + std::to_string(words[0]) + ",row";
    for (int i = 0; shape >= WORDS1 && shape <= WORDS4 && i < (int)shape; ++i) line += "," + std::to_string(words[i]);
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
        case SEARCH: line += "," + std::to_string(((const PartyCliSearchParty*)payload)->searchId); break;
        case SEARCH_MASK: {
            const PartyCliSearchNote* note = (const PartyCliSearchNote*)payload;
            line += "," + std::to_string(note->entry->searchId) + "," + std::to_string(note->mask);
            break;
        }
        case TEXT_PTR: line += "," + utf8(*(const char16_t* const*)payload); break;
        default: break;
    }
    CallLogAdd(line + ")");
    if (g_fakePartyNeighbours.onNote) g_fakePartyNeighbours.onNote(msgId, payload);
}

MsgConn* GcSrvGetConn() { return g_fakePartyNeighbours.gameConn; }

void CommCliShowCodedMessage(uint32_t commType, const char16_t* codedText) {
    CallLogAdd("Chat(" + std::to_string(commType) + "," + CallLogUtf8(codedText) + ")");
}

// Texts read as "text:<id>", with the numbers of a formatted one after it.
const char16_t* TextCode(uint32_t textId) {
    std::string text = "text:" + std::to_string(textId);
    s_text.assign(text.begin(), text.end());
    return s_text.c_str();
}

const char16_t* TextCodeFormat(uint32_t textId, ...) {
    std::string text = "text:" + std::to_string(textId);
    va_list args;
    va_start(args, textId);
    for (uint32_t type = va_arg(args, uint32_t); type != TEXT_PARAM_END; type = va_arg(args, uint32_t)) {
        if (type <= TEXT_PARAM_NUM6) text += " " + std::to_string(va_arg(args, uint32_t));
        else text += " " + CallLogUtf8(va_arg(args, const char16_t*));
    }
    va_end(args);
    s_text.assign(text.begin(), text.end());
    return s_text.c_str();
}

const char16_t* TextCodeToBuffer(Array<char16_t>* buffer, uint32_t textId) {
    std::u16string text = TextCode(textId);
    buffer->Copy(text.c_str(), (uint32_t)text.size() + 1);
    return buffer->Ptr();
}

const ConstMissionClientData* ConstMissionGetClientData(uint32_t) { return &g_fakePartyNeighbours.missionRow; }

const MissionCliTourn* MissionCliTournGet(uint32_t index) {
    return g_fakePartyNeighbours.tournaments.count(index) ? (const MissionCliTourn*)&g_fakePartyNeighbours : nullptr;
}

uint32_t MissionCliTicketGetValue(uint32_t key) {
    auto found = g_fakePartyNeighbours.tickets.find(key);
    return found == g_fakePartyNeighbours.tickets.end() ? 0 : found->second;
}

void MissionCliTournRefreshNotice() { CallLogAdd("MissionCliTournRefreshNotice()"); }

uint32_t MissionCliGetMissionId() { return g_fakePartyNeighbours.missionId; }
