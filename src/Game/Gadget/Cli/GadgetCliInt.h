// Inside the gadget client: the context of slot 14 and the per-agent gadget objects.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Game/Gadget/Cli/GadgetCli.h"

struct GadgetCliContext {
    // By the server's kind index: a map, so a large index grows nothing.
    std::map<uint32_t, GadgetCliKind> kinds;
};

// The object of one gadget agent, owned by the agent engine's callback.
struct GadgetCliAgent {
    uint32_t agent = 0;
    uint32_t flags = 0;  // the kind's flags when the agent was made
    uint32_t kindIndex = 0;
    uint32_t state = 0;
    std::u16string name;
};

GadgetCliContext* GadgetCliGetContext();
// The gadget object of an agent, or null when the agent is none or of another definition.
GadgetCliAgent* GadgetCliFindAgent(uint32_t agent);
