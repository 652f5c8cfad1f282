// The item client's PvP unlock texts as the account client asks for them: the call goes to
// the call log with the unlock's code list, "ItemCliGetPvpUnlockName(7,1,[5 6])", and the
// name is a fixed text.
#include "Game/Item/Cli/ItemCliPvp.h"
#include "support/fakes/FakeCallArgs.h"

using namespace IFakeCall;

const char16_t* ItemCliGetPvpUnlockName(uint32_t unlockIndex, uint32_t nameFlags, uint32_t codeCount,
                                        const uint32_t* codes, const char16_t** outName,
                                        const char16_t** outDescription) {
    static const uint32_t none = 0;
    Call("ItemCliGetPvpUnlockName", Arg(unlockIndex), Arg(nameFlags), Words(codeCount ? codes : &none, codeCount));
    *outName = u"unlock";
    *outDescription = nullptr;
    return *outName;
}
