// Error dialogs: a failed request (its kind and the error record the network client gives)
// becomes a coded text with the error number, shown in a box under the caller's frame. A kind
// or code outside the tables shows the generic text with its number. Interactive thread only.
#pragma once

#include <cstdint>

// The fields of a failure the texts read. The address is an IPv4 socket address as the
// server sends it (family, port big-endian, address), all zero when absent.
struct UiErrorRecord {
    uint32_t code;
    uint32_t detail;   // a sub-code of the store's services
    uint32_t minutes;  // of a time-limited refusal
    uint32_t banType;
    uint32_t flag;  // kind 29, code 19: the second wording
    uint8_t address[24];
    char16_t name[20];  // a player's name; shown hidden with HideAccountName
    int16_t mapCode;
    uint16_t mapA;
    uint16_t mapB;
    int16_t mapC;
};

// The text of a failure (scratch coded text, Engine/Text) and the number shown with it
// (fatal "errorCode" without shownNumber).
const char16_t* UiErrorGetText(uint32_t kind, const UiErrorRecord* record, uint32_t* shownNumber);
// The generic table's text of a code (1272 for a code it lacks).
uint32_t UiErrorGenericTextId(uint32_t code);
// The framed text of a box: text 1240 with the text and the number as "%03d" (scratch).
const char16_t* UiErrorFrameText(const char16_t* text, uint32_t number);

// The boxes, created under parent with childCode. The caller hears notification 7 when the
// box closes (8 for the second button of the two-button and confirmation boxes).
uint32_t UiErrorBoxCreate(uint32_t parent, uint32_t childCode, const char16_t* codedText, bool hasDetail, bool modal);
uint32_t UiErrorShow(uint32_t parent, uint32_t childCode, uint32_t kind, const UiErrorRecord* record);
uint32_t UiErrorShowCode(uint32_t parent, uint32_t childCode, uint32_t code);
// A failed character creation: codes 25, 29 and 31 have texts of their own (25 with the name
// the player typed, quoted so that it shows as the plain text it is), the others the generic table's; framed with
// the number. Its first button asks to try again (notification 8), its second closes it (7).
uint32_t UiErrorShowCreate(uint32_t parent, uint32_t childCode, uint32_t code, const char16_t* name);
// Code 14: the confirmation box (the text is not shown); 104: two buttons, the text as it
// is; 58: the restart box; others the plain box. The text is framed with its number except
// for code 104.
uint32_t UiErrorBoxShow(uint32_t parent, uint32_t childCode, const char16_t* codedText, uint32_t code);
// The confirmation box opened directly (code 14's box, style 128): the account authentication
// dialog; the caller hears 7 when it is cancelled and 8 when the account was confirmed.
uint32_t UiErrorConfirmCreate(uint32_t parent, uint32_t childCode);
