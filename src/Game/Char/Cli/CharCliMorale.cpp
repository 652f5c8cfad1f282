// Morale: the last value the server reported for each agent, in a hash by agent id. Nodes stay
// until the context is emptied, so a morale of 0 keeps its node.
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"

namespace {

constexpr uint32_t CHAR_NOTIFY_MORALE = 0x10000047;

}  // namespace

int32_t CharCliMoraleGet(uint32_t agent) {
    const CharCliMorale* node = CharCliGetContext()->stores.morale.Find(THashKeyVal<uint32_t>(agent));
    return node ? node->value : 0;
}

bool CharCliRecv9C(uint32_t agent, uint32_t value) {
    auto& table = CharCliGetContext()->stores.morale;
    CharCliMorale* node = table.Find(THashKeyVal<uint32_t>(agent));
    if (!node) {
        node = new CharCliMorale;
        node->SetValue(agent);
        table.Add(node);
    }
    node->value = (int32_t)value;
    CharCliPostWords(CHAR_NOTIFY_MORALE, {agent, value});
    return true;
}
