// The status line: an image-list icon at the left and a static text after it.
#include "Game/Ui/Store/StoreError.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"

namespace {

// Draws a pass-or-fail line from two child frames and lets its owner switch the icon by message.
// StoreErrorLineProc answers the class messages and the icon switch itself, and UiCtlInstance gets
// the rest for a CErrorLine. The instance adds no fields of its own: the children hold what is
// shown, and the image list is common to the class, so an icon can be set only between class load
// and unload. Measuring and layout take the same Gap(), so they have to change together.
constexpr uint32_t CHILD_STYLE = 0x300;
constexpr uint32_t ICON_PLACE_FLAGS = 148, TEXT_PLACE_FLAGS = 6;
// The status icons: 32 x 32 cells of a 64 x 64 picture.
constexpr uint32_t ICON_ART = 157942, ICON_ART_SIDE = 64, ICON_SIDE = 32;
constexpr uint32_t ICON_LIST_FORMAT = 0, ICON_LIST_TEX_OP = 7, ICON_LIST_LAYERS = 26, ICON_LIST_IMAGES = 4;

HFrameImageList s_imageList = nullptr;

class CErrorLine : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // p1 points at the creation parameter, which is itself a pointer, hence the double
        // dereference. Without either the text child starts with null.
        const uint32_t* textId = p1 ? *(const uint32_t* const*)p1 : nullptr;
        FrameCreate(m_frameId, CHILD_STYLE, STORE_ERROR_CHILD_ICON, CtlImageListProc, nullptr, nullptr);
        FrameCreate(m_frameId, CHILD_STYLE, STORE_ERROR_CHILD_TEXT, CtlTextProc,
                    textId ? (void*)TextCode(*textId) : nullptr, nullptr);
    }
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        // One rect serves both placements in turn, so the order matters: icon, then the gap cut
        // from the left, then the text.
        FrameSetMargins(FrameGetChild(m_frameId, STORE_ERROR_CHILD_ICON), ICON_PLACE_FLAGS, &rect, nullptr);
        FrameInsetMargins(Gap(), FRAME_PLACE_LEFT, &rect);
        FrameSetMargins(FrameGetChild(m_frameId, STORE_ERROR_CHILD_TEXT), TEXT_PLACE_FLAGS, &rect, nullptr);
    }
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        const float gap = Gap();
        MathVec2 icon = {0.0f, 0.0f}, text = {0.0f, 0.0f};
        const MathVec2 offered = {m->availW, m->availH};
        // The icon is measured first because its width decides what is left for the text. With 200
        // offered, an icon 32 wide and a gap of 8, the text is offered 160; with 30 offered the
        // difference is -10 and becomes 1, since 0 would mean unbounded.
        FrameGetDesiredSize(&icon, FrameGetChild(m_frameId, STORE_ERROR_CHILD_ICON), &offered);
        // An unbounded offer (0 or less) stays unbounded for the text.
        const MathVec2 rest = {m->availW > 0.0f ? std::max(m->availW - icon.x - gap, 1.0f) : 0.0f, m->availH};
        FrameGetDesiredSize(&text, FrameGetChild(m_frameId, STORE_ERROR_CHILD_TEXT), &rest);
        *m->result = {text.x + icon.x + gap, std::max(icon.y, text.y)};
    }
    void SetFailed(bool failed) {
        if (!s_imageList) return;
        CtlImageListSetImage(FrameGetChild(m_frameId, STORE_ERROR_CHILD_ICON), (uintptr_t)s_imageList,
                             failed ? STORE_ERROR_IMAGE_FAILED : STORE_ERROR_IMAGE_OK);
    }

private:
    float Gap() const { return FrameGetFontHeight(m_frameId) * 0.5f; }
};

}  // namespace

void StoreErrorLineProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            // A second load without an unload would overwrite the only pointer to the first list.
            ASSERT_TEXT(!s_imageList, "!sm_imageList");
            s_imageList = FrameImageListCreate(ICON_LIST_FORMAT, ICON_LIST_TEX_OP, ICON_LIST_LAYERS, {ICON_SIDE, ICON_SIDE},
                                               {ICON_ART_SIDE, ICON_ART_SIDE}, UiArtPath(ICON_ART).path, ICON_LIST_IMAGES);
            return;
        case FRAME_MSG_CLASS_UNLOAD:
            ASSERT_TEXT(s_imageList, "sm_imageList");
            HandleClose(HandleOf(s_imageList));
            // Null again, so SetFailed does nothing from here on and the next class load passes
            // its assertion.
            s_imageList = nullptr;
            return;
        case STORE_ERROR_MSG_SET:
            if (hdr->param && *hdr->param) static_cast<CErrorLine*>(UiCtlInstanceGet(hdr))->SetFailed(p1 != nullptr);
            return;
        case FRAME_MSG_MEASURE:
            // The default handling goes first so that OnMeasure has the last word on the result.
            FrameDefProc(hdr, p1, p2);
            if (hdr->param && *hdr->param) UiCtlInstanceGet(hdr)->OnMeasure(p1);
            return;
    }
    UiCtlInstance<CErrorLine>(hdr, p1, p2);
}
