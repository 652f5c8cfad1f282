// The game's constant tables: the texts and files needed from the first frame on (embedded
// texts, string files, string bits, manifests, default key bindings). The other tables are
// declared by subject (ConstSkill.h, ConstMission.h, ...). Every table is generated from
// the readable sources in tools/consttab and read only; any thread may read it. An id out
// of a table's range is a programming error and fails the accessor's assertion.
#pragma once

#include <cstdint>

constexpr uint32_t TEXTSTRS = 100298;  // the number of text ids; as an id: no text
constexpr uint32_t CONST_TEXT_STRING_COUNT = TEXTSTRS;
constexpr uint32_t TEXTEMBS = 72;
constexpr uint32_t CONST_TEXT_LANGUAGES = 18;
constexpr uint32_t CONST_TEXT_FILES = 99;       // string files per language
constexpr uint32_t CONST_TXTEMB_VARIANTS = 11;  // one per language id 0 to 10

// The embedded text of an id in the user's language: the variant that the user's locale
// and the system's code-page class choose, else English. The tables hold each variant in
// the code page of its language; the first use of a variant converts all its texts, as
// UTF-8 for ConstTxtEmbGet and as 16-bit text for ConstTxtEmbGetUnicode. A text that does
// not convert (its code page is missing, or a byte is not of it) is logged and gives the
// English text. An id of TEXTEMBS or more is fatal. Any thread; the texts live for the
// process.
const char* ConstTxtEmbGet(uint32_t textEmb);
const char16_t* ConstTxtEmbGetUnicode(uint32_t textEmb);
// The variant (a language id 0 to 10) of a code-page class and a language id.
uint32_t ConstTxtEmbGetVariant(uint32_t codePageClass, uint32_t language);

// The embedded texts by role: what the windows before the string files show.
enum ConstTxtEmbId : uint32_t {
    TEXTEMB_INSTALLED_AT = 0,  // the install menu, 0 to 6
    TEXTEMB_WHAT_TO_DO = 1,
    TEXTEMB_CAFE_SETUP = 2,
    TEXTEMB_RUN = 3,
    TEXTEMB_REINSTALL = 4,
    TEXTEMB_UNINSTALL = 5,
    TEXTEMB_PATCH = 6,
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
    TEXTEMB_PRODUCT = 52,
    TEXTEMB_YES = 53,
    TEXTEMB_NO = 54,
    TEXTEMB_ALERT_OK = 55,
    TEXTEMB_CONTINUE = 56,
    TEXTEMB_VIDEO_CARD = 57,  // 57 to 60: the display driver's messages
    TEXTEMB_VIDEO_DRIVER_ERROR = 58,
    TEXTEMB_VIDEO_NO_3D = 59,
    TEXTEMB_VIDEO_REVERT_FAILED = 60,
    TEXTEMB_DIAG_STEPS = 61,  // 61 to 71: the network diagnostics' steps and buttons
};
constexpr uint32_t TEXTEMB_CRASH_DIALOG_TEXTS = 10;
// One bit per text id (bit id mod 32 of word id / 32), handed to the text engine with
// TEXTSTRS; the bits mean what the text engine says (set: the string is enciphered).
const uint32_t* ConstTextGetStringBits();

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
// The data version the download layer compares with its file client's: when they differ
// it fetches manifest 0 again.
uint32_t ConstManifestGetVersion();
// The file id of this build's executable, compared with the one the file servers name.
uint32_t ConstProgramFileId();
