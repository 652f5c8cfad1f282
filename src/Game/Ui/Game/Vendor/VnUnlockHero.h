// The hero unlock page of the vendor frame (service kind 14): the heroes the server offers,
// the selected one's name, profession and description, its price in reward points (stat 11)
// or that it is unlocked, and the unlock sent as a dialogue choice. The result comes back as
// the vendor results. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service record (VnServiceRecord, kind 14).
void VnUnlockHeroProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The doll that shows the selected hero's figure belongs to the game view, above this module:
// the program hands it in at its start. Without one the figure's child stays an empty frame.
// It takes the camera (VN_HERO_DOLL_MSG_CAMERA, p1 -> VnHeroDollCamera) and the figure.
void VnSetHeroDollProc(FrameProc proc);
struct VnHeroDollCamera {
    uint32_t rotate, customCursor, mode;
};
constexpr uint32_t VN_HERO_DOLL_MSG_CAMERA = 92;
constexpr uint32_t VN_HERO_DOLL_STYLE = 0x4000;
// A list row; its create parameter is the hero offer (VN_HERO_OFFER_WORDS words).
void VnUnlockHeroEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    VN_HERO_CHILD_TEXT = 0,
    VN_HERO_CHILD_POINTS = 1,
    VN_HERO_CHILD_PRICE = 2,
    VN_HERO_CHILD_LIST = 3,  // the scrolling view of the rows
    VN_HERO_CHILD_UNLOCK = 4,
    VN_HERO_CHILD_LEAVE = 5,
    VN_HERO_CHILD_ERROR = 6,
    VN_HERO_CHILD_DETAIL_NAME = 7,
    VN_HERO_CHILD_DETAIL_PROFESSION = 8,
    VN_HERO_CHILD_DETAIL_DESCRIPTION = 9,
    VN_HERO_CHILD_DETAIL_DOLL = 10,
};
enum : uint32_t { VN_HERO_ENTRY_CHILD_NAME = 0, VN_HERO_ENTRY_CHILD_PRICE = 2 };
constexpr uint32_t VN_HERO_ENTRY_MSG_UNLOCKED = 88;

// The server's hero offers {word, count, offers}: each offer is 18 words, word 0 the hero,
// word 3 its profession, words 6 and 5 its figure's skeleton and geometry files, word 17 its
// flags (VN_HERO_FLAG_UNLOCKED).
constexpr uint32_t UI_MSG_VENDOR_HERO_OFFERS = 0x100000b7;
constexpr uint32_t VN_HERO_OFFER_WORDS = 18, VN_HERO_FLAG_UNLOCKED = 2;
