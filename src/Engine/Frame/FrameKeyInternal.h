// What the key files share: the press and registration nodes, the focus and modal state
// the arbitration reads, and the calls between focus, dispatch, registration and remap.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/List.h"

struct Frame;
struct FrameCharMsg;

namespace IFrame {

// A press delivered to a frame and not yet released: in the list of the physical key's
// down record and in the receiving frame's m_dispatchList. Whichever side lets go first
// frees it.
struct FrameKeyPress {
    uint32_t key;    // as delivered, after the remap
    uint32_t flags;  // of the registration that won; 0 when the focus frame took the press
    Frame* frame;
    CLink downLink;
    CLink frameLink;
};

// A registration: in its key's list (or the catch-all list) and in the frame's
// m_registerList, oldest first in both.
struct FrameKeyReg {
    uint32_t key;  // FRAME_KEY_CATCH_ALL for a catch-all
    uint32_t flags;
    Frame* frame;
    CLink keyLink;
    CLink frameLink;
};
constexpr uint32_t FRAME_KEY_CATCH_ALL = 0xFFFFFFFFu;

// The focus record (null: none), and whether a frame may take keyboard input now: visible,
// enabled in its tree, and the focus or inside the top modal frame (or no modal frame).
Frame* FrameKeyFocusRecord();
bool FrameKeyIsDeliverable(Frame* frame);

// Held keys. FrameKeyDownBegin starts the record of a key that was up (null: it is down
// already); FrameKeyDownAdd pairs a delivered press with it; FrameKeyDownEnd sends
// FRAME_MSG_KEY_UP {key, 1, modifiers} to every frame that got a press of the key, in
// press order, and forgets the key. FrameKeyReleaseFrame sends FRAME_MSG_KEY_UP {key, 0, 0}
// for every press the frame holds, oldest first, stopping when the frame dies meanwhile.
struct FrameKeyDown;
FrameKeyDown* FrameKeyDownBegin(uint32_t key);
void FrameKeyDownAdd(FrameKeyDown* down, uint32_t key, uint32_t flags, Frame* frame);
void FrameKeyDownEnd(uint32_t key, uint32_t modifiers);
void FrameKeyReleaseFrame(Frame* frame);
// The root died (the frame system stopped): keys held now are forgotten, so that a later
// start sees every key up.
void FrameKeyDownReset();

// Arbitration. The best registration of key under the modifiers, or null. Whether the
// candidate frame with its flags beats the best so far (null: none) for physicalKey
// (FRAME_KEY_CATCH_ALL for characters).
FrameKeyReg* FrKeyFindRegistration(uint32_t key, uint32_t modifiers, uint32_t physicalKey);
bool FrKeyCompareTargets(Frame* best, uint32_t bestFlags, Frame* candidate, uint32_t candidateFlags,
                         uint32_t physicalKey);
// Offers a character to the catch-all registrations; true when one won, delivered or not.
bool FrKeyDispatchCatchAll(FrameCharMsg* msg);
// The registrations of a key, oldest first (null: the key was never registered), and the
// catch-alls.
List<FrameKeyReg>* FrameKeyRegistrationsOf(uint32_t key);
List<FrameKeyReg>* FrameKeyCatchAllList();
void FrameKeyRemoveRegistrations(Frame* frame);

// The key a physical key is also offered as: itself when not rebound or not in the table.
uint32_t FrameKeyRemapOf(uint32_t key);

}  // namespace IFrame
