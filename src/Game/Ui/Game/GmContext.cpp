/*
 * Owns the one shared GmContext and ties the other window contexts' lives to it. GmContextCreate
 * must run first and GmContextDestroy last; GmContextGet and GmContextReset assert that the record
 * exists in between. Creation and reset share the local Reset, so both leave the same starting
 * values.
 */
#include "Game/Ui/Game/GmContext.h"

#include <cstring>
#include <initializer_list>

#include "Base/Rtl/Err.h"
#include "Game/Ui/Game/AutoTourn/AutoTourn.h"
#include "Game/Ui/Game/Controls/GmCtlSkListContext.h"
#include "Game/Ui/Game/GmHelpGuide.h"
#include "Game/Ui/Game/Guild/Guild.h"
#include "Game/Ui/Game/GmPerson.h"
#include "Game/Ui/Game/Party/PtContext.h"
#include "Game/Ui/UiScreens.h"

namespace {

GmContext* s_context;

constexpr float GM_CONTEXT_SCALE = 1.0f;
constexpr uint32_t GM_CONTEXT_COUNT = 11;

void Reset(GmContext* c) {
    memset(c->mapPartyWords, 0, sizeof(c->mapPartyWords));
    memset(c->heroIds, 0, sizeof(c->heroIds));
    c->scale = GM_CONTEXT_SCALE;
    c->count = GM_CONTEXT_COUNT;
    for (Array<uint16_t>* shorts : {&c->shortsA, &c->shortsB}) {
        // Emptying before adding leaves exactly one 0 whatever the length was: 5 entries become 1.
        shorts->SetCount(0);
        shorts->Add(0);
    }
    c->lastWord = 0;
    PtContextReset();
}

}  // namespace

void GmContextCreate() {
    ASSERT_TEXT(!s_context, "!s_context");
    // Set before the window contexts are made, so GmContextGet already works while they are
    // created.
    s_context = new GmContext{};
    s_context->heroCommanders.Reserve(GM_CONTEXT_COMMANDERS_ROOM);
    Reset(s_context);
    // The windows' own contexts live as long as this one, in the order the game made them
    // (the observer's joins them when its window comes).
    HelpGuideCreate();
    PersonCreate();
    GuildContextCreate();
    AtnContextCreate();
}

void GmContextDestroy() {
    ASSERT_TEXT(s_context, "s_context");
    HelpGuideDestroy();
    PersonDestroy();
    GuildContextDestroy();
    AtnContextDestroy();
    delete s_context;
    s_context = nullptr;
}

void GmContextReset() {
    ASSERT_TEXT(s_context, "s_context");
    HelpGuideReset();
    PersonClear();
    GuildContextReset();
    AtnContextReset();
    // The skill list context is reset here, though GmContextCreate and GmContextDestroy do not
    // handle it.
    SkillListContextReset();
    Reset(s_context);
}

GmContext* GmContextGet() {
    ASSERT_TEXT(s_context, "s_context");
    return s_context;
}
