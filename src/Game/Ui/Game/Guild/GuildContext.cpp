/*
 * Owns the one context the guild windows share: create it before Get or Reset; Reset restores
 * defaults in place, so held pointers stay valid.
 */
#include "Base/Rtl/Err.h"
#include "Game/Ui/Game/Guild/Guild.h"

namespace {

GuildContext* s_context = nullptr;

}  // namespace

void GuildContextCreate() {
    ASSERT(!s_context);
    s_context = new GuildContext{};
}

void GuildContextDestroy() {
    delete s_context;
    s_context = nullptr;
}

void GuildContextReset() {
    ASSERT(s_context);
    *s_context = GuildContext{};
}

GuildContext* GuildContextGet() {
    ASSERT(s_context);
    return s_context;
}
