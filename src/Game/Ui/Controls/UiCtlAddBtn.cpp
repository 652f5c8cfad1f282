/*
 * Derives a button class from the game button: class creation supplies the base procedure and a
 * fixed label, and measuring widens the base's answer.
 */
#include "Game/Ui/Controls/UiCtlAddBtn.h"

#include <string>

#include "Engine/Frame/FramePlace.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"

namespace {

constexpr uint32_t TEXT_LITERAL = 8;

}  // namespace

void UiCtlAddBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            // The base button is made with the label as its create parameter.
            static const std::u16string s_label = TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, u"+", TEXT_PARAM_END);
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            *m->baseProc = UiCtlBtnProc;
            // The pointer stays valid after this call because the string is static.
            if (m->baseCreateParam) *m->baseCreateParam = (void*)s_label.c_str();
            return;
        }
        case FRAME_MSG_MEASURE: {
            // The base measures first, since the extra width is added to its result.
            FrameDefProc(hdr, p1, p2);
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (m && m->result) m->result->x += UI_CTL_ADD_BTN_EXTRA_WIDTH;
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
