// Server texts: coded strings that arrive in pieces and are posted whole once the closing
// message says what they are, with players' names put in and ignored players' texts dropped;
// NPC dialog the same way; hints and other texts passed on to the windows.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharData.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Char/Cli/CharCliNotice.h"

namespace {

constexpr uint32_t CHAR_NOTIFY_PLAYER_TEXT = 0x1000007f;
constexpr uint32_t CHAR_NOTIFY_AGENT_TEXT = 0x10000080;
constexpr uint32_t CHAR_NOTIFY_NAMED_TEXT = 0x10000081;
constexpr uint32_t CHAR_NOTIFY_PLAYER_TEXT2 = 0x10000082;
constexpr uint32_t CHAR_NOTIFY_DIALOG = 0x100000a6;
constexpr uint32_t CHAR_NOTIFY_TEXT33 = 0x10000028;
constexpr uint32_t CHAR_NOTIFY_HINT = 0x100000e1;
constexpr uint32_t CHAR_NOTIFY_HINT_END = 0x100000e2;
constexpr uint32_t CHAR_NOTIFY_TEXT7E = 0x100000a3;
constexpr uint32_t CHAR_NOTIFY_TEXT9E = 0x1000000c;
constexpr uint32_t CHAR_NOTIFY_TEXTA5 = 0x10000017;
constexpr uint32_t CHAR_NOTIFY_TEXTC0 = 0x1000015d;

// Client-made hints carry this bit; the server never sends one.
constexpr uint32_t CHAR_HINT_ID_BIT_CLIENT = 0x10000000;
constexpr uint32_t CHAR_PIECE_UNITS = 122;  // a piece's maximum, terminator excluded
constexpr uint32_t CHAR_APPEARANCE_SLOT_FEMININE = 6;
constexpr uint32_t CHAR_TEXT_MASCULINE = 11;
constexpr uint32_t CHAR_TEXT_FEMININE = 10;

// Appends a piece over the accumulator's terminator; a text that would pass the limit drops
// the piece and marks the accumulator, whose closing message then posts nothing.
void CharCliTextAppend(Array<char16_t>* accum, bool* overflow, const char16_t* piece) {
    uint32_t length = 0;
    while (length < CHAR_PIECE_UNITS && piece[length]) ++length;
    const uint32_t start = accum->Count() ? accum->Count() - 1 : 0;
    if (*overflow || start + length + 1 > CHAR_CLI_TEXT_ACCUM_LIMIT) {
        *overflow = true;
        return;
    }
    accum->SetCount(start + length + 1);
    memcpy(accum->At(start), piece, length * sizeof(char16_t));
    (*accum)[start + length] = 0;
}

void CharCliTextEmpty(Array<char16_t>* accum, bool* overflow) {
    accum->SetCount(0);
    *overflow = false;
}

// The collected text, checked: null (logged, the accumulator emptied) when it is invalid or
// was cut, or when nothing was collected.
const char16_t* CharCliTextTake(CharCliContext* context) {
    Array<char16_t>* accum = &context->codedTextAccum;
    if (context->codedTextOverflow) {
        LogMsgA(LOG_ERROR, "Coded string received from server is longer than %u units; dropped",
                CHAR_CLI_TEXT_ACCUM_LIMIT);
        CharCliTextEmpty(accum, &context->codedTextOverflow);
        return nullptr;
    }
    if (!accum->Count()) return nullptr;
    if (!TextValidateCoded(accum->Ptr())) {
        LogMsgA(LOG_ERROR, "Invalid coded string received from server");
        CharCliTextEmpty(accum, &context->codedTextOverflow);
        return nullptr;
    }
    return accum->Ptr();
}

// Texts of a player the local player ignores are dropped.
bool CharCliPlayerIgnored(CharCliContext* context, uint32_t playerId) {
    if (!playerId || playerId >= context->players.Count()) return false;
    const char16_t* name = CharCliTextOrNull(context->players[playerId]->plainName);
    return name && FriendIsIgnored(name);
}

// Player parameters (13 to 15) become the players' coded names.
const char16_t* CharCliTextFilter(const char16_t* text) {
    TextFilterInfo info = {text, TEXT_PARAM_FILTER1, TEXT_PARAM_FILTER3, CharCliPlayerGetName};
    return TextFilterParams(info);
}

// The checked, filtered text of a message naming a player, or null when there is none to post.
// The accumulator is empty afterwards either way.
const char16_t* CharCliTextFromPlayer(uint32_t playerId) {
    CharCliContext* context = CharCliGetContext();
    const char16_t* text = CharCliTextTake(context);
    if (!text) return nullptr;
    const char16_t* filtered = CharCliPlayerIgnored(context, playerId) ? nullptr : CharCliTextFilter(text);
    CharCliTextEmpty(&context->codedTextAccum, &context->codedTextOverflow);
    return filtered;
}

}  // namespace

bool CharCliRecv5D(const char16_t* piece) {
    CharCliContext* context = CharCliGetContext();
    CharCliTextAppend(&context->codedTextAccum, &context->codedTextOverflow, piece);
    return true;
}

bool CharCliRecv80(const char16_t* piece) {
    CharCliContext* context = CharCliGetContext();
    CharCliTextAppend(&context->dialogTextAccum, &context->dialogTextOverflow, piece);
    return true;
}

// A player's text, with the grammatical marker of the player's gender appended.
bool CharCliRecv5E(uint32_t playerId, uint32_t value) {
    CharCliContext* context = CharCliGetContext();
    const char16_t* text = CharCliTextFromPlayer(playerId);
    if (!text) return true;
    const uint32_t p = playerId ? playerId : context->controlledPlayerId;
    if (p && p < context->players.Count()) {
        const uint32_t packed = context->players[p]->data[3];
        const bool feminine = CharDataAppearanceUnpack(CHAR_APPEARANCE_SLOT_FEMININE, packed) != 0;
        text = TextConcat(text, feminine ? CHAR_TEXT_FEMININE : CHAR_TEXT_MASCULINE);
    }
    CharCliNoteValueText note = {value, text};
    FrameBroadcastMsg(CHAR_NOTIFY_PLAYER_TEXT, &note, nullptr);
    return true;
}

bool CharCliRecv61(uint32_t playerId, uint32_t value) {
    const char16_t* text = CharCliTextFromPlayer(playerId);
    if (!text) return true;
    CharCliNoteText82 note = {value, text, playerId};
    FrameBroadcastMsg(CHAR_NOTIFY_PLAYER_TEXT2, &note, nullptr);
    return true;
}

bool CharCliRecv5F(uint32_t a, const char16_t* c, uint32_t b) {
    const char16_t* text = CharCliTextFromPlayer(0);
    if (!text) return true;
    CharCliNoteText80 note = {b, text, c, a, 0};
    FrameBroadcastMsg(CHAR_NOTIFY_AGENT_TEXT, &note, nullptr);
    return true;
}

// The sender is named, not numbered: its name is checked against the ignore list.
bool CharCliRecv60(const char16_t* senderName, const char16_t* c, uint32_t b) {
    CharCliContext* context = CharCliGetContext();
    const char16_t* text = CharCliTextTake(context);
    if (!text) return true;
    if (!FriendIsIgnored(senderName)) {
        CharCliNoteText81 note = {b, CharCliTextFilter(text), senderName, c};
        FrameBroadcastMsg(CHAR_NOTIFY_NAMED_TEXT, &note, nullptr);
    }
    CharCliTextEmpty(&context->codedTextAccum, &context->codedTextOverflow);
    return true;
}

bool CharCliRecv81(uint32_t agent) {
    CharCliContext* context = CharCliGetContext();
    if (CharCliChar* controlled = context->playerControlledChar) controlled->FaceAgent(agent);
    const char16_t* text = nullptr;
    if (context->dialogTextOverflow)
        LogMsgA(LOG_ERROR, "Dialog text received from server is longer than %u units; dropped",
                CHAR_CLI_TEXT_ACCUM_LIMIT);
    else if (context->dialogTextAccum.Count())
        text = context->dialogTextAccum.Ptr();
    CharCliNoteDialog note = {1, agent, text};
    FrameBroadcastMsg(CHAR_NOTIFY_DIALOG, &note, nullptr);
    CharCliTextEmpty(&context->dialogTextAccum, &context->dialogTextOverflow);
    return true;
}

bool CharCliRecv33(const char16_t* text) {
    FrameBroadcastMsg(CHAR_NOTIFY_TEXT33, (void*)text, nullptr);
    return true;
}

bool CharCliRecv7A(uint32_t hintId, const char16_t* text1, const char16_t* text2, const char16_t* text3, uint32_t w1,
                   uint32_t w2, uint32_t w3, uint32_t w4, uint32_t w5) {
    if (hintId & CHAR_HINT_ID_BIT_CLIENT) {
        LogMsgA(LOG_ERROR, "CharCliRecv7A: hint id %#x carries the client-hint bit", hintId);
        return false;
    }
    CharCliNoteHint note = {hintId, text1, text2, text3, w2, w3, w4, w1 * 1000 + 500, w5};
    FrameBroadcastMsg(CHAR_NOTIFY_HINT, &note, nullptr);
    return true;
}

bool CharCliRecv7B(uint32_t hintId) {
    CharCliPostWords(CHAR_NOTIFY_HINT_END, {hintId});
    return true;
}

bool CharCliRecv7E(const CharCliTextRecord* record) {
    FrameBroadcastMsg(CHAR_NOTIFY_TEXT7E, (void*)record, nullptr);
    return true;
}

bool CharCliRecv9E(uint32_t a, const char16_t* name, const char16_t* text, uint32_t b) {
    CharCliNoteNamedText note = {a, name, text, 0, b};
    FrameBroadcastMsg(CHAR_NOTIFY_TEXT9E, &note, nullptr);
    return true;
}

bool CharCliRecvA5(uint32_t a, const char16_t* text) {
    CharCliNoteText17 note = {a, text, {0, 0}};
    FrameBroadcastMsg(CHAR_NOTIFY_TEXTA5, &note, nullptr);
    return true;
}

bool CharCliRecvC0(uint32_t a, const char16_t* text1, uint32_t b, const char16_t* text2, uint32_t c) {
    CharCliNoteTwoTexts note = {a, text1, b, text2, c};
    FrameBroadcastMsg(CHAR_NOTIFY_TEXTC0, &note, nullptr);
    return true;
}
