// What the account creation wizard and the account edit page share: a table of child rows,
// each naming the states it is shown in, applied over the page's state chain. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Game/Ui/UiInterfaceState.h"

// Row flags: focus the child when shown (unless the focus is inside it already), show it
// only while the state has a parent, enable it only while a next state is set.
constexpr uint32_t ACT_ROW_FOCUS = 0x1;
constexpr uint32_t ACT_ROW_WITH_PARENT = 0x2;
constexpr uint32_t ACT_ROW_ENABLE_WITH_NEXT = 0x4;
constexpr uint32_t ACT_ROW_ALL_STATES = 0xFFFFFFFF;

struct ActPageRow {
    const char16_t* name;  // null: no row at this child code
    FrameProc proc;
    uint32_t states;  // bit s: shown in state s
    int32_t depth;
    uint32_t flags;
    uint32_t style;
    uint32_t textId;  // the create parameter's coded text; 0: none
};

// Shows the rows of the current state (making them on first use) and hides the others;
// enables rows with ACT_ROW_ENABLE_WITH_NEXT only while a next state is set. Fatal
// "m_state.ValidateState(state)" for a state outside the chain.
void ActPageApplyRows(uint32_t page, const ActPageRow* rows, uint32_t rowCount, const UiInterfaceState& state);
// Enables or disables every existing row child; rows with ACT_ROW_ENABLE_WITH_NEXT only
// while a next state is set.
void ActPageEnableRows(uint32_t page, const ActPageRow* rows, uint32_t rowCount, const UiInterfaceState& state,
                       bool enable);
// The page fades out over a quarter second and tells its parent 7.
void ActPageClose(uint32_t page);
