// The gadget record the agent views build a gadget from. The kinds the server describes carry
// no model file here yet, so a gadget shows without a model at its natural size.
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Gadget/Cli/GadgetCli.h"

namespace {
GadgetCliRecord s_record;
}

const GadgetCliRecord* GadgetCliGetRecord(uint32_t gadgetId) {
    const GadgetCliKind* kind = GadgetCliGetKind(gadgetId);
    if (!kind) return nullptr;
    s_record = {nullptr, kind->flags, 100};
    return &s_record;
}
