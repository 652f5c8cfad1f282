/*
 * Turns a failure's kind and record into coded text. UiErrorGetText sends store failures to
 * StoreText; for other kinds it tries the texts special to that kind and code, falls back to the
 * generic table and passes the result through ServerSuffix. A null text means "nothing special"
 * until that fallback. UiErrorFrameText then adds the number as a separate step, since some boxes
 * leave it out. Results are scratch texts, so a caller that keeps one must copy it.
 */
#include <cstdio>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextStrings.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiError.h"

// Texts by kind, then the generic table; every text but the store's gets the server suffix.

namespace {

constexpr uint32_t UI_TEXT_GENERIC = 1272;
constexpr uint32_t UI_TEXT_FRAME = 1240;
constexpr uint32_t UI_TEXT_LITERAL = 8;  // shows its one string unchanged
constexpr uint32_t UI_PREF_FLAG_HIDE_ACCOUNT_NAME = 107;
// 365 days of 24 hours; refusals this long or longer are worded as permanent.
constexpr uint32_t UI_BAN_PERMANENT_HOURS = 8760;

// A row of the lookup tables. In the ban tables the code is the ban type.
struct CodeText {
    uint32_t code;
    uint32_t text;
    uint32_t nested;  // a second text nested as its parameter, or 0
};

constexpr CodeText UI_GENERIC[] = {
    {5, 1258, 0},    {6, 1255, 0},    {7, 1257, 0},        {9, 1283, 0},    {11, 1265, 0},   {12, 1256, 0},
    {17, 1279, 0},   {26, 1264, 0},   {34, 1302, 0},       {35, 1282, 0},   {41, 1266, 0},   {43, 1267, 0},
    {44, 1268, 0},   {45, 1271, 0},   {47, 1281, 0},       {49, 1263, 0},   {58, 79601, 0},  {93, 1284, 0},
    {94, 1299, 0},   {95, 1300, 0},   {102, 1244, 0},      {103, 1243, 0},  {104, 1246, 0},  {105, 1247, 0},
    {107, 1254, 0},  {116, 1288, 0},  {119, 1250, 0},      {120, 1248, 0},  {121, 1249, 0},  {122, 1251, 0},
    {125, 1297, 0},  {126, 1298, 0},  {128, 81872, 81862}, {133, 1245, 0},  {140, 1306, 0},  {141, 1305, 0},
    {164, 1259, 0},  {165, 1260, 0},  {167, 31413, 31412}, {180, 61773, 0}, {181, 41983, 0}, {186, 47358, 0},
    {207, 59815, 0}, {223, 81475, 0}, {247, 99707, 0},     {253, 79604, 0},
};
// Codes that share text 1262. None of them is in UI_GENERIC; a code put in both would get one text
// from Generic and another from UiErrorGenericTextId, as they search in opposite orders.
constexpr uint32_t UI_GENERIC_1262[] = {3,  4,  10, 13, 15, 16, 19, 20,  24,  40,
                                        42, 46, 48, 50, 56, 57, 72, 109, 127, 241};

// Permanent refusals by ban type, and time-limited ones by ban type (hours as parameter).
constexpr CodeText UI_BAN_PERMANENT[] = {{4, 1315, 0},   {5, 1309, 0},   {6, 1308, 0},  {7, 1307, 0},   {16, 1311, 0},
                                         {17, 1312, 0},  {18, 1313, 0},  {19, 1314, 0}, {20, 81870, 0}, {26, 81875, 0},
                                         {27, 81874, 0}, {29, 88053, 0}, {30, 88053, 0}};
constexpr CodeText UI_BAN_HOURS[] = {
    {1, 1319, 0},  {2, 1321, 0},  {4, 1322, 0},  {5, 1318, 0},       {6, 1317, 0},   {7, 1316, 0},   {10, 1320, 0},
    {12, 1324, 0}, {13, 1325, 0}, {14, 1326, 0}, {15, 1327, 0},      {16, 1328, 0},  {17, 1329, 0},  {18, 1330, 0},
    {19, 1331, 0}, {21, 1333, 0}, {22, 1334, 0}, {25, 79423, 81877}, {28, 85985, 0}, {29, 88053, 0}, {30, 88053, 0}};

// The store's detail table as runs {first detail, last detail, first text}.
struct DetailRun {
    // Both ends are inclusive and texts are consecutive within a run: detail 1010 lies in the run
    // from 1009, which starts at 39388, and so gives 39389.
    uint32_t first, last, text;
};
constexpr DetailRun UI_STORE_DETAILS[] = {
    {1001, 1008, 39379}, {1009, 1021, 39388}, {1022, 1022, 38529}, {1023, 1032, 39401}, {1036, 1049, 39411},
    {1051, 1071, 39425}, {1072, 1072, 40463}, {1073, 1078, 39446}, {1079, 1080, 38534}, {1081, 1082, 39452},
    {1083, 1087, 39372}, {1088, 1089, 39454}, {1090, 1090, 39377}, {1091, 1092, 39456}, {1093, 1093, 39378},
    {1094, 1110, 39458}, {1111, 1111, 39387}, {1112, 1125, 39475}, {1126, 1126, 40833}, {1129, 1129, 78168},
    {1131, 1131, 38529}, {1132, 1132, 77601}, {1133, 1133, 77643}, {1175, 1175, 58887}, {1187, 1187, 68153},
    {1188, 1188, 77602}, {1189, 1189, 81086}, {1190, 1203, 81326}, {1204, 1204, 81088}, {1205, 1238, 81340},
    {1239, 1240, 81089}, {1241, 1252, 81374}, {1253, 1253, 81091}, {1254, 1255, 81386}, {1256, 1257, 81092},
    {1258, 1288, 81388}, {1289, 1289, 81094}, {1290, 1296, 81419}, {1297, 1297, 81095}, {1298, 1322, 81426},
    {1323, 1323, 81096}, {1324, 1338, 81451}, {1339, 1339, 81087}, {1340, 1346, 81466},
};

// Returns the first match by linear search, or null, which callers turn into their own default
// text.
const CodeText* Find(const CodeText* table, size_t count, uint32_t code) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].code == code) return &table[i];
    return nullptr;
}

const char16_t* Coded(const CodeText& t) {
    // A row with a nested text needs it as a parameter: code 128 formats 81872 around 81862.
    return t.nested ? TextCodeFormat(t.text, TEXT_PARAM_CODED1, TextCode(t.nested), TEXT_PARAM_END) : TextCode(t.text);
}

const char16_t* Generic(uint32_t code) {
    if (const CodeText* t = Find(UI_GENERIC, arrsize(UI_GENERIC), code)) return Coded(*t);
    return TextCode(UiErrorGenericTextId(code));
}

// The record's player name, or the stars that stand for it while names are hidden.
const char16_t* Name(const UiErrorRecord* r) {
    // One static buffer serves all calls, so the result must be used before the next call. It
    // holds the record's 20 characters and a terminator.
    static char16_t name[21];
    if (PrGetFlag(UI_PREF_FLAG_HIDE_ACCOUNT_NAME)) return u"********";
    StrCopy(name, r->name, arrsize(name));
    return name;
}

const char16_t* WithName(uint32_t text, const UiErrorRecord* r) {
    return TextCodeFormat(text, TEXT_PARAM_STR1, Name(r), TEXT_PARAM_END);
}

const char16_t* BanText(const UiErrorRecord* r) {
    // A refusal without a time gets a text of its own, whatever its ban type.
    if (!r->minutes) return TextCode(1271);
    // Rounded up without adding first: the server's minutes may be near the top of 32 bits.
    uint32_t hours = r->minutes / 60 + (r->minutes % 60 ? 1 : 0);
    if (!hours) hours = 1;
    // Rounding up means 525541 minutes already count as 8760 hours and take the permanent wording,
    // while 525540 are 8759 hours and still show a figure. Ban types missing from the chosen table
    // get 1310 or 1323.
    if (hours >= UI_BAN_PERMANENT_HOURS) {
        const CodeText* t = Find(UI_BAN_PERMANENT, arrsize(UI_BAN_PERMANENT), r->banType);
        return TextCode(t ? t->text : 1310);
    }
    const CodeText* t = Find(UI_BAN_HOURS, arrsize(UI_BAN_HOURS), r->banType);
    // The hours belong to the inner text here: type 25 formats 81877 with the hours and puts the
    // result into 79423.
    if (t && t->nested)
        return TextCodeFormat(t->text, TEXT_PARAM_CODED1,
                              TextCodeFormat(t->nested, TEXT_PARAM_NUM1, hours, TEXT_PARAM_END), TEXT_PARAM_END);
    return TextCodeFormat(t ? t->text : 1323, TEXT_PARAM_NUM1, hours, TEXT_PARAM_END);
}

// Any non-zero byte counts, because an absent address is all zero. The loop length must match the
// record's address field.
bool HasAddress(const uint8_t* a) {
    for (uint32_t i = 0; i < 24; ++i)
        if (a[i]) return true;
    return false;
}

// "%S:%u": the dotted address and the port, as a literal parameter.
const char16_t* AddressText(const uint8_t* a) {
    char text[32];
    // The port's high byte comes first: bytes 0x17 and 0xE0 give 23 * 256 + 224 = 6112. The
    // longest result, 21 characters, fits both buffers.
    snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", a[4], a[5], a[6], a[7], (uint32_t)(a[2] << 8 | a[3]));
    char16_t wide[32];
    uint32_t i = 0;
    for (; text[i]; ++i) wide[i] = (char16_t)text[i];
    wide[i] = 0;
    return TextCodeFormat(UI_TEXT_LITERAL, TEXT_PARAM_STR1, wide, TEXT_PARAM_END);
}

// Adds the server address to a text, or returns it unchanged when there is none. Code 7 also looks
// at the stored reconnect address, which stands in for a missing record address or is shown as a
// second one if the two differ; equal addresses appear once.
const char16_t* ServerSuffix(uint32_t code, const uint8_t* address, const char16_t* text) {
    const uint8_t* first = address && HasAddress(address) ? address : nullptr;
    const uint8_t* second = nullptr;
    uint8_t stored[24];
    if (code == 7) {
        MissionCliGetReconnectInfo(stored);
        if (HasAddress(stored) && (!first || memcmp(stored, first, sizeof(stored)) != 0)) {
            if (first) second = stored;
            else first = stored;
        }
    }
    if (first && second)
        return TextCodeFormat(38864, TEXT_PARAM_CODED1, text, TEXT_PARAM_CODED2, AddressText(first), TEXT_PARAM_CODED3,
                              AddressText(second), TEXT_PARAM_END);
    if (first)
        return TextCodeFormat(1241, TEXT_PARAM_CODED1, text, TEXT_PARAM_CODED2, AddressText(first), TEXT_PARAM_END);
    return text;
}

// Names the account's territory and includes the address itself, which is why UiErrorGetText
// returns this text directly instead of sending it through ServerSuffix.
const char16_t* RegionText(uint32_t territory, const uint8_t* address) {
    const char16_t* name = TextCode(UiGetTerritoryNameTextId((int32_t)territory));
    if (address && HasAddress(address))
        return TextCodeFormat(1296, TEXT_PARAM_CODED1, name, TEXT_PARAM_CODED2, TextCode(17), TEXT_PARAM_CODED3,
                              AddressText(address), TEXT_PARAM_END);
    return TextCodeFormat(1295, TEXT_PARAM_CODED1, name, TEXT_PARAM_CODED2, TextCode(17), TEXT_PARAM_END);
}

// The store's own text when this client has one for the id, else the generic text.
const char16_t* StoreTextOrGeneric(uint32_t text, uint32_t code) {
    // Newer ids may have no text in the client's data, so the id is tested before use.
    return TextIdHasText(text) ? TextCode(text) : Generic(code);
}

const char16_t* StoreText(const UiErrorRecord* r, uint32_t* shown) {
    *shown = r->code;
    if (r->code == 173) return StoreTextOrGeneric(40825, r->code);
    if (r->code == 174) return StoreTextOrGeneric(41252, r->code);
    // Only codes 175 and 179 carry a meaningful detail. Code 175 with detail 1010 shows 1751010,
    // and that number is kept even when the detail falls in a gap between runs, such as 1050, and
    // the text is generic.
    if (r->code != 175 && r->code != 179) return Generic(r->code);
    *shown = r->code * 10000 + r->detail;
    for (const DetailRun& run : UI_STORE_DETAILS)
        if (r->detail >= run.first && r->detail <= run.last)
            return StoreTextOrGeneric(run.text + (r->detail - run.first), r->code);
    return Generic(r->code);
}

// The store flag admits codes 232 and 235, which kind 37 leaves to the generic text. Null means
// the code has no creation text.
const char16_t* CreationText(uint32_t code, const UiErrorRecord* r, bool store) {
    switch (code) {
        case 25: return WithName(1273, r);
        case 29: return WithName(1274, r);
        case 31: return WithName(1275, r);
        case 232: return store ? WithName(88054, r) : nullptr;
        case 235: return store ? WithName(87738, r) : nullptr;
    }
    return nullptr;
}

}  // namespace

// Gives a plain text id, for callers that have only a code. Codes found in neither table get 1272.
uint32_t UiErrorGenericTextId(uint32_t code) {
    for (uint32_t c : UI_GENERIC_1262)
        if (c == code) return 1262;
    if (const CodeText* t = Find(UI_GENERIC, arrsize(UI_GENERIC), code)) return t->text;
    return UI_TEXT_GENERIC;
}

const char16_t* UiErrorFrameText(const char16_t* text, uint32_t number) {
    char16_t digits[16];
    char narrow[16];
    // Pads to at least three digits without cutting longer numbers: 7 becomes 007 and 1751010
    // stays whole. The digits go in as a literal string parameter, the text as a coded one.
    snprintf(narrow, sizeof(narrow), "%03u", number);
    uint32_t i = 0;
    for (; narrow[i]; ++i) digits[i] = (char16_t)narrow[i];
    digits[i] = 0;
    return TextCodeFormat(UI_TEXT_FRAME, TEXT_PARAM_CODED1, text, TEXT_PARAM_STR2, digits, TEXT_PARAM_END);
}

// The record is read at once, so it must not be null. The number starts as the record's code, and
// only the store path changes it.
const char16_t* UiErrorGetText(uint32_t kind, const UiErrorRecord* r, uint32_t* shownNumber) {
    ASSERT_TEXT(shownNumber, "errorCode");
    const uint32_t code = r->code;
    *shownNumber = code;
    // Store failures leave before the switch and so never get a server suffix.
    if (kind == 55 || kind == 59) return StoreText(r, shownNumber);
    const char16_t* text = nullptr;
    switch (kind) {
        case 13:
            if (code == 22) text = WithName(1270, r);
            break;
        case 14:
            switch (code) {
                case 8: return RegionText(NetGameClientGetAccountTerritory(), r->address);
                case 18: text = TextCode(1280); break;
                case 21: text = WithName(1277, r); break;
                case 32: text = TextCode(1261); break;
                case 45: text = BanText(r); break;
                case 128: text = TextCodeFormat(81872, TEXT_PARAM_CODED1, TextCode(81862), TEXT_PARAM_END); break;
                case 224: text = TextCode(81871); break;
                case 225: text = TextCodeFormat(81873, TEXT_PARAM_CODED1, TextCode(81864), TEXT_PARAM_END); break;
                case 226: text = TextCode(82873); break;
                case 227: text = TextCode(89055); break;
                case 244: text = WithName(99708, r); break;
                case 249: text = TextCode(1272); break;
                case 250: text = TextCode(79602); break;
                case 252: text = TextCode(79603); break;
            }
            // The fallback is needed here already, because the map line below is appended to a
            // text that must exist.
            if (!text) text = Generic(code);
            // A zero mapCode means no map line, even if the other three fields are set. Otherwise
            // 5, 1, 2 and -3 add [5:1:2:-3] after a blank line; the first and last values are
            // signed.
            if (r->mapCode) {
                char narrow[48];
                snprintf(narrow, sizeof(narrow), "\n\n[%d:%u:%u:%d]", r->mapCode, r->mapA, r->mapB, r->mapC);
                char16_t wide[48];
                uint32_t i = 0;
                for (; narrow[i]; ++i) wide[i] = (char16_t)narrow[i];
                wide[i] = 0;
                text = TextConcatFormat(text, UI_TEXT_LITERAL, TEXT_PARAM_STR1, wide, TEXT_PARAM_END);
            }
            break;
        case 16:
            if (code == 22) text = WithName(1270, r);
            else if (code == 70) text = TextCode(1252);
            break;
        case 18:
            if (code == 21) text = WithName(1277, r);
            else if (code == 67) text = WithName(1278, r);
            else if (code == 68) text = TextCode(1269);
            break;
        case 29:
            if (code == 19) text = TextCode(r->flag ? 1290 : 1289);
            else if (code == 33) text = TextCode(1291);
            break;
        case 35:
            if (code == 8) return RegionText(NetGameClientGetAccountTerritory(), r->address);
            break;
        case 37: text = CreationText(code, r, false); break;
        case 203: text = CreationText(code, r, true); break;
        default: break;
    }
    if (!text) text = Generic(code);
    // For other kinds the record's address is ignored, but ServerSuffix is still called, since
    // code 7 can add the stored reconnect address under any kind that gets this far.
    const bool withAddress =
        kind == 13 || kind == 14 || kind == 22 || kind == 29 || kind == 30 || kind == 35 || kind == 209;
    return ServerSuffix(code, withAddress ? r->address : nullptr, text);
}
