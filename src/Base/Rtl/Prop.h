// Context property slots: module state that belongs to the game being run lives in a
// context of 24 numbered slots, one per module. Each thread has a current context; with
// none, the default context serves. Modules register a creator and a destroyer for their
// slot from static initialisers; creating a context runs the creators in ascending slot
// order and destroying it runs the destroyers in descending order.
#pragma once

#include <cstdint>

constexpr uint32_t PROP_SLOTS = 24;

// Slot owners.
enum PropSlot : uint32_t {
    PROP_SLOT_RANDOM = 0,
    PROP_SLOT_TIME = 1,
    PROP_SLOT_AGENT = 2,
    PROP_SLOT_EVENT = 3,
    PROP_SLOT_MAP = 5,
    PROP_SLOT_TEXT = 6,
    PROP_SLOT_FILE_CLIENT = 8,
    PROP_SLOT_MESSAGE = 9,
    PROP_SLOT_ACCOUNT = 10,
    PROP_SLOT_CHARACTER = 11,
    PROP_SLOT_CINEMATIC = 12,
    PROP_SLOT_GADGET = 14,
    PROP_SLOT_GUILD = 15,
    PROP_SLOT_ITEM = 16,
    PROP_SLOT_MISSION = 17,
    PROP_SLOT_PARTY = 19,
    PROP_SLOT_TRADE = 22,
};

// PropContextCreate flags.
constexpr uint32_t PROP_CONTEXT_INTERACTIVE = 1;
constexpr uint32_t PROP_CONTEXT_NO_CREATORS = 2;

struct PropContext {
    void* slots[PROP_SLOTS];
    uint32_t nonInteractive;  // 0 = interactive
};

// A thread with this as its current context has no context at all: slot reads give null.
#define PROP_CONTEXT_NONE ((PropContext*)(intptr_t)-1)

typedef void* (*PropCreateProc)();
typedef void (*PropDestroyProc)(void* value);

PropContext* PropContextGet();  // the calling thread's current context, or null
void PropContextSet(PropContext* context);
PropContext* PropContextCreate(uint32_t flags);
void PropContextDestroy(PropContext* context);  // the current one afterwards is fatal
bool PropIsDefault();                           // no current context

// Slots of the current context, or of the default context when there is none.
void* PropGetSlot(uint32_t slot);
void PropSetSlot(uint32_t slot, void* value);
bool PropIsInteractive();

// Called from static initialisers only.
void PropRegisterCreate(uint32_t slot, PropCreateProc proc);
void PropRegisterDestroy(uint32_t slot, PropDestroyProc proc);
