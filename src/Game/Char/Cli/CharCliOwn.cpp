// What describes the local player rather than the instance's characters: the account-name
// record, the override name of the own character, the team token and three loose values,
// and small queries on the controlled character.
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliStore.h"

namespace {

// Stores values about the local player in the character context, where receive functions write
// them and getters read them. The account-name record depends on order: 0x30 creates it once, 0x31
// and 0x32 then change it in place, and each of the three broadcasts the record itself. Of the
// remaining receive functions only 0x70 sends a notification. The queries on the controlled
// character fetch it anew on each call and answer zero when there is none.
constexpr uint32_t CHAR_NOTIFY_ACCOUNT_NAME_NEW = 0x1000002a;
constexpr uint32_t CHAR_NOTIFY_ACCOUNT_NAME_RENAMED = 0x1000002b;
constexpr uint32_t CHAR_NOTIFY_ACCOUNT_NAME_VALUES = 0x1000002c;
constexpr uint32_t CHAR_NOTIFY_OWN_BYTE = 0x10000035;
constexpr uint32_t CHAR_RECENT_INPUT_MS = 2500;

// Set by the camera, not by the server: it outlives connections as the camera's fade does.
uint32_t s_controlledHidden;

// 0x31 and 0x32 change a record 0x30 made; before it they break the protocol.
CharCliAccountName* CharCliAccountNameRequired(const char* operation) {
    CharCliAccountName* record = CharCliGetContext()->accountName;
    if (!record) LogMsgA(LOG_ERROR, "%s: no account-name record yet", operation);
    return record;
}

}  // namespace

const CharCliAccountName* CharCliGetAccountNameRecord() { return CharCliGetContext()->accountName; }
uint32_t CharCliGetOwnByteValue() { return CharCliGetContext()->ownByteValue; }
uint32_t CharCliGetOwnWordValue() { return CharCliGetContext()->ownWordValue; }
uint32_t CharCliGetMarkedAgent() { return CharCliGetContext()->markedAgent; }

const char16_t* CharCliGetOverrideName() {
    const Array<char16_t>& name = CharCliGetContext()->overrideName;
    // An empty array reads as null, so callers need only a pointer test to learn that no override
    // is set.
    return name.Count() ? name.Ptr() : nullptr;
}

uint32_t CharCliGetControlledBundle() {
    CharCliChar* controlled = CharCliGetControlledChar();
    // The character registered under the agent id must be this same object; if the two disagree,
    // the answer is 0.
    if (!controlled || CharCliCharOf(controlled->Agent()) != controlled) return 0;
    return controlled->WeaponType() == CHAR_WEAPON_TYPE_BUNDLE ? controlled->Equipment(0) : 0;
}

// Fills the caller's two floats and returns the same pointer, so the call can be used inside an
// expression.
float* CharCliGetControlledFacing(float out[2]) {
    CharCliChar* controlled = CharCliGetControlledChar();
    out[0] = controlled ? controlled->DesiredFacing(0) : 0.0f;
    out[1] = controlled ? controlled->DesiredFacing(1) : 0.0f;
    return out;
}

uint32_t CharCliControlledHadRecentInput() {
    CharCliChar* controlled = CharCliGetControlledChar();
    if (!controlled || !controlled->LastInput()) return 0;
    // Unsigned subtraction stays correct across a clock wrap, and the limit is exclusive: at time
    // 10000, input at 7501 counts as recent and input at 7500 does not. A last input of 0 means
    // none and is sorted out above.
    return AgentGetTime() - controlled->LastInput() < CHAR_RECENT_INPUT_MS;
}

uint32_t CharCliIsControlledMovementLocked() {
    CharCliChar* controlled = CharCliGetControlledChar();
    // Returns the flag bit itself, not 1, so callers should test for non-zero.
    return controlled ? controlled->Flags() & CharCliChar::FLAG_MOVE_LOCKED : 0;
}

void CharCliSetControlledHidden(uint32_t hidden) { s_controlledHidden = hidden ? 1 : 0; }
uint32_t CharCliIsControlledHidden() { return s_controlledHidden; }

bool CharCliRecv30(const char16_t* name, uint32_t v0, uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5) {
    CharCliContext* context = CharCliGetContext();
    // A second record is refused rather than swapped in, so pointers already handed out by the
    // getter keep pointing at the live record.
    if (context->accountName) {
        LogMsgA(LOG_ERROR, "CharCliRecv30: the account-name record came twice");
        return false;
    }
    CharCliAccountName* record = new CharCliAccountName;
    CharCliCopyText(&record->buffer, name);
    // The name points into the record's own buffer, so it can only be taken once the text has been
    // copied.
    record->name = record->buffer.Ptr();
    const uint32_t values[6] = {v0, v1, v2, v3, v4, v5};
    memcpy(record->values, values, sizeof(values));
    record->reserved = 0;
    // Stored before the broadcast, so a listener that calls CharCliGetAccountNameRecord already
    // gets this record.
    context->accountName = record;
    FrameBroadcastMsg(CHAR_NOTIFY_ACCOUNT_NAME_NEW, record, nullptr);
    return true;
}

bool CharCliRecv31(const char16_t* name) {
    CharCliAccountName* record = CharCliAccountNameRequired("CharCliRecv31");
    if (!record) return false;
    CharCliCopyText(&record->buffer, name);
    // Copying a longer text can move the buffer's storage, so the pointer has to be taken again
    // after each copy.
    record->name = record->buffer.Ptr();
    FrameBroadcastMsg(CHAR_NOTIFY_ACCOUNT_NAME_RENAMED, record, nullptr);
    return true;
}

bool CharCliRecv32(uint32_t v0, uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5) {
    CharCliAccountName* record = CharCliAccountNameRequired("CharCliRecv32");
    if (!record) return false;
    const uint32_t values[6] = {v0, v1, v2, v3, v4, v5};
    // All six values are replaced together; the name is left as it was.
    memcpy(record->values, values, sizeof(values));
    FrameBroadcastMsg(CHAR_NOTIFY_ACCOUNT_NAME_VALUES, record, nullptr);
    return true;
}

bool CharCliRecv70(uint32_t value) {
    CharCliGetContext()->ownByteValue = value;
    // The payload is the address of this parameter, so listeners must copy the value and not keep
    // the pointer.
    FrameBroadcastMsg(CHAR_NOTIFY_OWN_BYTE, &value, nullptr);
    return true;
}

bool CharCliRecv7C(uint32_t value) {
    CharCliGetContext()->ownWordValue = value;
    return true;
}

bool CharCliRecv7D(uint32_t value) {
    CharCliGetContext()->ownValue3 = value;
    return true;
}

bool CharCliRecvAF(const char16_t* name) {
    // CharCliAgentGetName looks at this text first for the controlled agent. No notification is
    // sent from here.
    CharCliCopyText(&CharCliGetContext()->overrideName, name);
    return true;
}

bool CharCliRecvF2(uint32_t token) {
    CharCliGetContext()->playerTeamToken = token;
    return true;
}

uint32_t CharCliIsOwnAgent(uint32_t agent) {
    // Rejecting 0 first means it can never count as the player's own, whatever the
    // controlled-agent getter returns.
    if (!agent) return 0;
    CharCliPetInfo pet;
    // Pets count as own agents too. The local pet record only receives the lookup's copy; its name
    // still belongs to the pet store and must not be freed here.
    return agent == CharCliAgentGetControlled() || CharCliFindAgentInfo(agent, &pet) ? 1 : 0;
}

uint32_t CharCliGuildTagHidden() { return 0; }
