// The game's generated constant tables, behind accessors that check their bounds.
#pragma once

#include <cstdint>

constexpr uint32_t TEXTEMBS = 72;
constexpr uint32_t CONST_TEXT_STRING_COUNT = 100298;

// The embedded text of an id in the current language; an id of TEXTEMBS or more is fatal.
const char* ConstTxtEmbGet(uint32_t id);
// One bit per text id, set for the texts stored enciphered.
const uint32_t* ConstTextGetSecurityBits();

// Key bindings: one key code per bindable action, in the action order of the key-binding
// dialog.
constexpr uint32_t KEYS = 117;
// The default table of KEYS bindings: the account default of the key preferences.
const uint32_t* ConstKeyGetDefaultBindings();
