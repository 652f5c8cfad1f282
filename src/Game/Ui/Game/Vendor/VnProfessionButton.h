// The profession button of the skill unlock and trader pages: a 32 x 32 radio button showing a
// profession's emblem, its name as the tooltip. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void VnProfessionButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    VN_PROFESSION_BUTTON_MSG_GET = 96,  // -, uint32_t* out the profession
    VN_PROFESSION_BUTTON_MSG_SET = 97,  // profession (0 to 11), -
};
constexpr uint32_t VN_PROFESSION_NONE = 11;  // a new button's, as 0: no profession

// The emblem's image in the background list: 20 for 0 and 11, one more while pushed.
uint32_t VnProfessionButtonImage(uint32_t profession, bool pushed);
