// The game's generated constant tables, behind accessors that check their bounds.
#pragma once

#include <cstdint>

constexpr uint32_t TEXTEMBS = 72;
constexpr uint32_t CONST_TEXT_STRING_COUNT = 100298;
constexpr uint32_t CONST_TEXT_LANGUAGES = 18;
constexpr uint32_t CONST_TEXT_FILES = 99;  // string files per language

// The embedded text of an id in the current language; an id of TEXTEMBS or more is fatal.
const char* ConstTxtEmbGet(uint32_t id);

// The embedded texts by role: what the windows before the string files show.
enum ConstTxtEmbId : uint32_t {
    TEXTEMB_INSTALLED_AT = 0,  // the install menu, 0 to 6
    TEXTEMB_WHAT_TO_DO = 1,
    TEXTEMB_RUN = 2,
    TEXTEMB_CAFE_SETUP = 3,
    TEXTEMB_PATCH = 4,
    TEXTEMB_REINSTALL = 5,
    TEXTEMB_UNINSTALL = 6,
    TEXTEMB_REPAIRING_ARCHIVE = 7,
    TEXTEMB_UNABLE_TO_CONNECT = 8,
    TEXTEMB_UNABLE_TO_INSTALL = 9,
    TEXTEMB_UNABLE_TO_OPEN_ARCHIVE = 10,  // a format: the archive's path
    TEXTEMB_ALREADY_RUNNING = 11,
    TEXTEMB_CHANGE = 12,
    TEXTEMB_OK = 13,
    TEXTEMB_CONNECTING = 14,
    TEXTEMB_CONNECTING_DOTS = 15,
    TEXTEMB_DOWNLOADING = 16,
    TEXTEMB_DOWNLOADING_MB = 17,  // a format: megabytes, tenths, kilobytes per second
    TEXTEMB_DOWNLOADING_KB = 18,  // a format: kilobytes, kilobytes per second
    TEXTEMB_DECOMPRESSING = 19,
    TEXTEMB_LOADING = 20,
    TEXTEMB_DOWNLOAD_FAILED = 21,
    TEXTEMB_FILE_REMAINING = 22,   // a format: the count, 1
    TEXTEMB_FILES_REMAINING = 23,  // a format: the count
    TEXTEMB_INSTALLING_ARCHIVE = 24,
    TEXTEMB_INSERT_DISC = 25,  // a format: the disc's number
    TEXTEMB_DISABLE_VIRUS_SCANNER = 26,
    TEXTEMB_INSTALLER_MESSAGES = 27,  // 27 to 41: the installer's messages, in its order
    TEXTEMB_CRASH_DIALOG = 42,        // 42 to 51: the crash dialog's texts, in its order
};
constexpr uint32_t TEXTEMB_CRASH_DIALOG_TEXTS = 10;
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

// The start-up manifests (lists 0 to 2): base ids requested by the start-up update (list
// 0) and the download layer's manifest requests (1 and 2). Another list is fatal.
constexpr uint32_t CONST_MANIFESTS = 3;
const uint32_t* ConstManifestGet(uint32_t manifest, uint32_t* count);
// The file id of this build's executable, compared with the one the file servers name.
uint32_t ConstProgramFileId();
