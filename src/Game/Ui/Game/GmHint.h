// A hint: a passing panel of the game view's hint queue (child 106) with a short text and a
// picture, an image file or the icon of one of the player's skills. The queue creates one
// per hint notification (the character client's CharCliNoteHint, the record's address as
// create parameter, its hint id as child code) and shows one at a time; the hint stays its
// duration plus the one second of its fade-in, then fades out and is destroyed. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

struct CharCliNoteHint;

void GmHintProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The text and image file a hint shows: the plain ones, the handheld's where given on a
// Steam Deck, the gamepad's where given while the gamepad drives the interface (the gamepad
// wins over the handheld). An empty text counts as not given; image 0 is none.
struct GmHintPick {
    const char16_t* text;
    uint32_t image;
};
GmHintPick GmHintChoose(const CharCliNoteHint& hint, bool steamDeck, bool gamepad);

// Hints the client makes itself carry this bit in their id; the server's never do.
constexpr uint32_t GM_HINT_ID_BIT_CLIENT = 0x10000000;

// Children: the marked-up text, the image file's picture, the skill's icon.
constexpr uint32_t GM_HINT_CHILD_TEXT = 0;
constexpr uint32_t GM_HINT_CHILD_IMAGE = 1;
constexpr uint32_t GM_HINT_CHILD_SKILL = 2;
constexpr uint32_t GM_HINT_TIMER = 0;

// Subjects 6 to 13 name skill bar slots 0 to 7: the slot's skill is the picture.
constexpr uint32_t GM_HINT_SUBJECT_FIRST_SLOT = 6;
constexpr uint32_t GM_HINT_SUBJECT_SLOTS = 8;

// Broadcast when a hint shows, p1 its subject: the skill bar slot it names lights up.
constexpr uint32_t GM_HINT_MSG_HIGHLIGHT = 0x1000019f;
