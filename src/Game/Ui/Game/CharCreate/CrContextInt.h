// The creation context's record, shared by its files (flow and requests, choices).
#pragma once

#include <cstdint>

#include "Game/Ui/Game/CharCreate/CrContext.h"

constexpr uint32_t CR_RACES = 3;
constexpr uint32_t CR_SEXES = 2;

// Which request is outstanding, so that a late answer of one that timed out is told apart.
enum CrRequestKind : uint32_t { CR_REQUEST_NONE, CR_REQUEST_PROFESSION, CR_REQUEST_COLOUR };

struct CrSlotColour {
    uint32_t colour;
    uint32_t changed;
};

struct CrContext {
    uint32_t m_appearance[CR_RACES][CR_SEXES][CHAR_PROFESSIONS];
    bool m_nameValid;
    bool m_created;
    bool m_netRequestPending;
    uint32_t m_flags;
    uint32_t m_race;
    uint32_t m_pregameFrame;
    uint32_t m_sex;
    uint32_t m_state;
    uint32_t m_slotItem[EQUIPMENT_SLOTS];
    CrSlotColour m_slotColour[EQUIPMENT_SLOTS];
    uint32_t m_inFlightMask;
    uint32_t m_pendingMask;
    uint32_t m_lastColourRequestMs;
    uint32_t m_chapter;
    uint32_t m_profession;
    uint32_t m_lastProfessionRequestMs;
    uint32_t m_pendingProfession;
    // The outstanding request: its kind, when it left, and the profession it asked for.
    uint32_t m_requestKind;
    uint32_t m_requestSentMs;
    uint32_t m_requestedProfession;
};

// The word with one property's field replaced (the height signed, as the packing takes it).
uint32_t CrAppearanceSetField(uint32_t word, uint32_t property, uint32_t value);
