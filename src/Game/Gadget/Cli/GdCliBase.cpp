// The context of slot 14, the gadget kinds, and the agent definitions whose objects stand for
// gadget agents.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Gadget/Cli/GadgetCliInt.h"

namespace {

// Runs for agents made by GadgetCliGadgetFactory, whose userValue is the object allocated there.
// The object lives until the removed notice, which is where it is freed; the view goes first.
void GadgetCliAgentNotify(const AgentNotifyRecord* record) {
    GadgetCliAgent* gadget = (GadgetCliAgent*)record->userValue;
    ASSERT_TEXT(gadget, "target");
    // Read from the flags the factory copied into the object, so a later change to the kind's row
    // does not by itself reach this test.
    bool view = !(gadget->flags & GADGET_KIND_NO_VIEW);
    if (record->kind == AGENT_NOTIFY_CREATED) {
        gadget->agent = record->agent;
        if (view) AvGadgetCreate(record->agent, gadget->kindIndex);
    } else if (record->kind == AGENT_NOTIFY_REMOVED) {
        if (view) AvGadgetDestroy(record->agent);
        delete gadget;
    }
}

// Allocates the object that stands for the agent and hands it over through userValue;
// GadgetCliAgentNotify deletes it. The kind's flags are copied here, so a kind described after
// this point does not change them.
void GadgetCliGadgetFactory(uint32_t agent, uint32_t kindIndex, uint32_t, AgentNotifyFunc* notify, void** userValue,
                            float*, uint32_t*) {
    GadgetCliAgent* gadget = new GadgetCliAgent;
    gadget->agent = agent;
    gadget->kindIndex = kindIndex;
    if (const GadgetCliKind* kind = GadgetCliGetKind(kindIndex)) {
        gadget->flags = kind->flags;
    } else {
        // A gadget of a kind the server never described: kept, but shown by nothing.
        LogMsgA(LOG_ERROR, "GadgetCli: agent %u is of kind %u, which was never described", agent, kindIndex);
        gadget->flags = GADGET_KIND_NO_VIEW;
    }
    *notify = GadgetCliAgentNotify;
    *userValue = gadget;
}

// Plain agents carry a null userValue, so there is nothing to update or free.
void GadgetCliPlainNotify(const AgentNotifyRecord*) {}

void GadgetCliPlainFactory(uint32_t, uint32_t, uint32_t, AgentNotifyFunc* notify, void** userValue, float*, uint32_t*) {
    *notify = GadgetCliPlainNotify;
    *userValue = nullptr;
}

}  // namespace

GadgetCliContext* GadgetCliGetContext() {
    GadgetCliContext* context = (GadgetCliContext*)PropGetSlot(PROP_SLOT_GADGET);
    ASSERT_TEXT(context, "context");
    return context;
}

GadgetCliContext* GadgetCliCreate() {
    AgentRegisterDef(TV_AGENTDEF_GADGET, GadgetCliGadgetFactory);
    AgentRegisterDef(TV_AGENTDEF_GADGET_PLAIN, GadgetCliPlainFactory);
    return new GadgetCliContext;
}

void GadgetCliDestroy(GadgetCliContext* context) { delete context; }

GadgetCliAgent* GadgetCliFindAgent(uint32_t agent) {
    uint32_t def = 0;
    void* user = nullptr;
    // The definition must be checked before the cast: a plain agent or one of another definition
    // has a user value that is no GadgetCliAgent.
    if (!AgentGetOwner(agent, &def, &user) || def != TV_AGENTDEF_GADGET) return nullptr;
    return (GadgetCliAgent*)user;
}

// Returns null for a kind with no row. The pointer stays good while other kinds are added, since
// std::map does not move its elements.
const GadgetCliKind* GadgetCliGetKind(uint32_t kindIndex) {
    const std::map<uint32_t, GadgetCliKind>& kinds = GadgetCliGetContext()->kinds;
    auto found = kinds.find(kindIndex);
    return found == kinds.end() ? nullptr : &found->second;
}

const char16_t* GadgetCliGetName(uint32_t agent) {
    const GadgetCliAgent* gadget = GadgetCliFindAgent(agent);
    if (!gadget) return nullptr;
    // The agent's own name wins over its kind's; when both are empty the result is null, not an
    // empty string.
    if (!gadget->name.empty()) return gadget->name.c_str();
    const GadgetCliKind* kind = GadgetCliGetKind(gadget->kindIndex);
    return kind && !kind->name.empty() ? kind->name.c_str() : nullptr;
}

uint32_t GadgetCliGetAgentState(uint32_t agent) {
    const GadgetCliAgent* gadget = GadgetCliFindAgent(agent);
    return gadget ? gadget->state : 0;
}

void GadgetCliSetKind(uint32_t kindIndex, uint32_t valueA, uint32_t flags, uint32_t valueC, const char16_t* name) {
    // Creates the row on first use; a repeated description overwrites it in place.
    GadgetCliKind& kind = GadgetCliGetContext()->kinds[kindIndex];
    kind.valueA = valueA;
    kind.flags = flags;
    kind.valueC = valueC;
    // A null or empty name keeps the one set earlier.
    if (name && name[0]) kind.name = name;
}

// Replaces the whole flag set and creates the row if there is none, so GadgetCliGetKind finds the
// kind afterwards.
void GadgetCliHideKind(uint32_t kindIndex) { GadgetCliGetContext()->kinds[kindIndex].flags = GADGET_KIND_NO_VIEW; }
