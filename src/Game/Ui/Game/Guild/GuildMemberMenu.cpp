// The member entry's action menu: its button skin over the drop menu's button (one 32 x 16
// picture of the shared art, another while disabled) and its entries, at least 16 high.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Game/Guild/GuildRoster.h"

namespace {

constexpr uint32_t ART_MENU_BUTTON = 151338;
// The 64 x 32 art has room for four 32 x 16 images; the list counts three, of which the button
// uses 0 and 2.
constexpr Coord2u IMAGE_SIZE = {32, 16}, ART_SIZE = {64, 32};
constexpr uint32_t IMAGE_FORMAT = 19, IMAGE_TEX_OP = 7, IMAGE_FLAGS = 18, IMAGE_COUNT = 3;
constexpr uint32_t IMAGE_ENABLED = 0, IMAGE_DISABLED = 2;
constexpr float BUTTON_W = 32.0f, BUTTON_H = 16.0f, ENTRY_MIN_H = 16.0f;

// Shared by the buttons of this class: created at class load and released at unload. It must be
// null again before another load, which the assertion there checks.
HFrameImageList s_backgroundImageList;

}  // namespace

void GuildMemberMenuBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        // With the drop menu's button as base, messages that fall through to FrameDefProc keep its
        // behaviour.
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlDropMenuBtnProc; return;
        case FRAME_MSG_CLASS_LOAD: {
            ASSERT_TEXT(!s_backgroundImageList, "!s_backgroundImageList");
            const UiArtPath art(ART_MENU_BUTTON);
            s_backgroundImageList =
                FrameImageListCreate(IMAGE_FORMAT, IMAGE_TEX_OP, IMAGE_FLAGS, IMAGE_SIZE, ART_SIZE, art.path, IMAGE_COUNT);
            return;
        }
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_backgroundImageList); return;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* m = (const FrameContentRequestMsg*)p1;
            // Only the two background pictures are replaced; other content requests go on to the
            // base class.
            if (!m || (m->kind != UI_CTL_DROP_MENU_ART_BACK_ACTIVE && m->kind != UI_CTL_DROP_MENU_ART_BACK)) break;
            ASSERT_TEXT(s_backgroundImageList, "imageList");
            // Read at each request, so the picture follows the state GuildMember::UpdateMenuButton
            // sets.
            const uint32_t image = FrameIsEnabled(hdr->frameId) ? IMAGE_ENABLED : IMAGE_DISABLED;
            FrameContentAddImage(hdr->frameId, &m->rect, s_backgroundImageList, image, m->layer, m->outModel);
            return;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // The base class is not asked, so its own measure cannot change the 32 x 16 size.
            if (m && m->result) *m->result = {BUTTON_W, BUTTON_H};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GuildMemberMenuEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlDropMenuEntryProc; return;
        case FRAME_MSG_MEASURE: {
            // The base measures first, as the minimum applies to its result: a height of 12
            // becomes 16, one of 20 stays, and the width is untouched.
            FrameDefProc(hdr, p1, p2);
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (m && m->result) m->result->y = std::max(m->result->y, ENTRY_MIN_H);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
