/*
 * Routes slot access through a thread-local context pointer, falling back to one static default
 * context when it is null. The registered procedures sit in tables shared by all threads, and
 * making or destroying a context runs them with that context temporarily current, so their own
 * slot calls reach it.
 */
#include "Base/Rtl/Prop.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

static PropContext s_defaultContext;
static thread_local PropContext* t_current;
static PropCreateProc s_create[PROP_SLOTS];
static PropDestroyProc s_destroy[PROP_SLOTS];

// The context slot operations act on: the current one, or the default one.
static PropContext* PropContextSafe() { return t_current ? t_current : &s_defaultContext; }

PropContext* PropContextGet() { return t_current; }

void PropContextSet(PropContext* context) { t_current = context; }

bool PropIsDefault() { return !t_current; }

PropContext* PropContextCreate(uint32_t flags) {
    PropContext* context = (PropContext*)MemAlloc(sizeof(PropContext), MEM_FLAG_ZERO, __FILE__, __LINE__);
    // The interactive flag is bit 0, so set gives 0 and clear gives 1.
    context->nonInteractive = 1 - (flags & PROP_CONTEXT_INTERACTIVE);
    PropContext* previous = t_current;
    t_current = context;
    if (!(flags & PROP_CONTEXT_NO_CREATORS)) {
        // Slots fill in ascending order, so a creator can read only lower slots from the new
        // context.
        for (uint32_t slot = 0; slot < PROP_SLOTS; ++slot)
            if (s_create[slot]) context->slots[slot] = s_create[slot]();
    }
    t_current = previous;
    return context;
}

void PropContextDestroy(PropContext* context) {
    PropContext* previous = t_current;
    t_current = context;
    for (uint32_t slot = PROP_SLOTS; slot-- > 0;)
        if (s_destroy[slot] && context->slots[slot]) s_destroy[slot](context->slots[slot]);
    // A thread that destroys its own current context is left with none, not with a pointer to
    // freed memory.
    t_current = previous == context ? nullptr : previous;
    ASSERT_TEXT(context != PropContextSafe(), "context != GetContextSafe()");
    MemFree(context);
}

void* PropGetSlot(uint32_t slot) {
    ASSERT(slot < PROP_SLOTS);
    // PROP_CONTEXT_NONE is not null, so PropContextSafe would return it and the slot read would
    // dereference it.
    if (t_current == PROP_CONTEXT_NONE) return nullptr;
    return PropContextSafe()->slots[slot];
}

void PropSetSlot(uint32_t slot, void* value) {
    ASSERT(slot < PROP_SLOTS);
    ASSERT_TEXT(t_current != PROP_CONTEXT_NONE, "");
    PropContextSafe()->slots[slot] = value;
}

bool PropIsInteractive() {
    if (t_current == PROP_CONTEXT_NONE) return true;
    return !PropContextSafe()->nonInteractive;
}

void PropRegisterCreate(uint32_t slot, PropCreateProc proc) {
    ASSERT(slot < PROP_SLOTS);
    s_create[slot] = proc;
}

void PropRegisterDestroy(uint32_t slot, PropDestroyProc proc) {
    ASSERT(slot < PROP_SLOTS);
    s_destroy[slot] = proc;
}
