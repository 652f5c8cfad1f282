// The state chain of a multi-page window (the in-game store, the account screens): the
// current page, and for every page where "next" leads and which page led to it. The chain
// knows nothing about what the pages mean; the window numbers them from 0. Every misuse is
// the window's own error and a fatal assertion. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

constexpr uint32_t UI_INTERFACE_STATE_NONE = 0xffffffff;  // no current state, or no link

class UiInterfaceState {
public:
    // `count` states, every link UI_INTERFACE_STATE_NONE; no current state until SetCurrent.
    explicit UiInterfaceState(uint32_t count);
    // The same, starting in `initialState` (fatal when it is not below `count`).
    UiInterfaceState(uint32_t count, uint32_t initialState);

    uint32_t GetState() const { return m_current; }
    // The links of the current state (fatal without a valid current state).
    uint32_t GetNextState() const;
    uint32_t GetParentState() const;
    bool ValidateState(uint32_t state) const { return state < m_links.Count(); }

    // Link edits; a link never points at its own state.
    void SetNextState(uint32_t toState);
    void SetNextStateOf(uint32_t state, uint32_t toState);
    void SetParentStateOf(uint32_t state, uint32_t parentState);

    // Moves. SetCurrent changes no link. SetState puts toState in the current state's place
    // in the chain (its parent's "next" leads there now): false, nothing done, when it is
    // the current state already. GoToNextState records the way back; GoToParent leaves the
    // links as they are, so "next" from the parent returns to the state just left.
    void SetCurrent(uint32_t newState);
    bool SetState(uint32_t toState);
    uint32_t GoToNextState();
    uint32_t GoToParent();

private:
    struct Links {
        uint32_t next;
        uint32_t parent;
    };
    const Links& LinksOf(uint32_t state) const;

    uint32_t m_current = UI_INTERFACE_STATE_NONE;
    Array<Links> m_links;
};
