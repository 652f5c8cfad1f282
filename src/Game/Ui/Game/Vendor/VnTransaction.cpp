// Vendor transaction results: the error text table and the rule a page takes a result by.
#include "Game/Ui/Game/Vendor/VnTransaction.h"

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/UiError.h"

namespace {

constexpr uint32_t TEXT_GENERIC = 1084;
// Code 2 has two texts of its own, chosen by kind, and so is answered before the table is read.
constexpr uint32_t CODE_TAKEN = 2;

// By error code; 0 falls back to the generic text.
constexpr uint32_t ERROR_TEXTS[] = {0,    58771, 0,    1083, 0,    1085, 1086, 1088, 1089, 1087,
                                    1055, 1064,  1035, 0,    1034, 1091, 0,    1090, 1092, 1093};

}  // namespace

// Takes any code: 5 gives 1085, while 4 (a zero entry) and 20 (past the 20 entries) both give
// 1084.
uint32_t VnGetTransactionErrorText(uint32_t kind, uint32_t code) {
    if (code == CODE_TAKEN) {
        if (kind == CHAR_TRANSACTION_ACCOUNT_NAME) return 58770;
        if (kind == CHAR_TRANSACTION_GUILD_REGISTER) return 1033;
        return TEXT_GENERIC;
    }
    if (code >= sizeof(ERROR_TEXTS) / sizeof(ERROR_TEXTS[0]) || !ERROR_TEXTS[code]) return TEXT_GENERIC;
    return ERROR_TEXTS[code];
}

// A refused result leaves the flag untouched, so the page goes on waiting for its own.
bool VnTakeResult(const void* payload, uint32_t kind, bool* pending) {
    if (!payload || !*pending || *(const uint32_t*)payload != kind) return false;
    *pending = false;
    return true;
}

// Reads two words unchecked, so call it only once VnTakeResult has accepted the payload.
void VnShowTransactionError(uint32_t page, uint32_t childCode, const void* failurePayload) {
    const uint32_t* words = (const uint32_t*)failurePayload;
    // The old box goes first to free its child code, so repeated failures leave one box.
    if (const uint32_t old = FrameGetChild(page, childCode)) FrameDestroy(old);
    UiErrorBoxCreate(page, childCode, TextCode(VnGetTransactionErrorText(words[0], words[1])), false, false);
}
