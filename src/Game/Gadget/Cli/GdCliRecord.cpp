// The gadget record the agent views build a gadget from: a kind's row as the server described
// it, {model file id, flags, scale byte}. A model file id of 0 names no model: such a gadget
// shows nothing.
#include "Base/Rtl/Exe/File.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Gadget/Cli/GadgetCli.h"

namespace {
GadgetCliRecord s_record;
char16_t s_modelPath[3];  // the record's model file, valid until the next call
}  // namespace

const GadgetCliRecord* GadgetCliGetRecord(uint32_t gadgetId) {
    const GadgetCliKind* kind = GadgetCliGetKind(gadgetId);
    if (!kind) return nullptr;
    // The scale is the row's byte: a view takes 0 as the model's own size.
    s_record = {nullptr, kind->flags, kind->valueC};
    if (kind->valueA) {
        MakeArchiveFilePath(kind->valueA, s_modelPath);
        s_record.modelFile = s_modelPath;
    }
    return &s_record;
}
