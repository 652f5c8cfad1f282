// The game's generated constant tables, behind accessors that check their bounds.
#pragma once

#include <cstdint>

constexpr uint32_t TEXTEMBS = 72;
constexpr uint32_t CONST_TEXT_STRING_COUNT = 100298;
constexpr uint32_t CONST_TEXT_LANGUAGES = 18;
constexpr uint32_t CONST_TEXT_FILES = 99;  // string files per language

// The embedded text of an id in the current language; an id of TEXTEMBS or more is fatal.
const char* ConstTxtEmbGet(uint32_t id);
// One bit per text id, set for the texts stored enciphered.
const uint32_t* ConstTextGetSecurityBits();

// Key bindings: one key code per bindable action, in the action order of the key-binding
// dialog.
constexpr uint32_t KEYS = 117;
// The default table of KEYS bindings: the account default of the key preferences.
const uint32_t* ConstKeyGetDefaultBindings();
// The CONST_TEXT_FILES string files of a language (0 to 17; above is fatal) as archive
// file id paths, for TextSetLanguageFiles. Any thread; the paths live for the process.
const char16_t* const* ConstTextGetFileIds(uint32_t language);
