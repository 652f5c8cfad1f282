// The profession button: the game's art lists of the emblems, its check mark and highlight.
#include "Game/Ui/Game/Vendor/VnProfessionButton.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiTip.h"

namespace {

// Draws a profession emblem on top of the stock button: the class names CtlBtnProc as its base,
// and the pushed and checked states are asked of the frame by message while drawing. The three
// image lists are shared by the buttons, made at class load and released at class unload. An
// instance holds its frame id and profession; the set message stores a profession and invalidates
// the frame, and the next content request draws from it.
constexpr uint32_t ART_BACKGROUND = 152638, ART_CHECK = 152641, ART_HIGHLIGHT = 152639;
constexpr uint32_t BACKGROUND_IMAGES = 22;
constexpr uint32_t HIGHLIGHT_LIST_FLAGS = 0x100000;
constexpr float SIZE = 32.0f;
constexpr uint32_t TIP_PLACEMENT = 8;

// By profession 0 to 11.
constexpr uint32_t IMAGE_BY_PROFESSION[VN_PROFESSION_NONE + 1] = {20, 0, 2, 10, 8, 4, 6, 12, 14, 18, 16, 20};

HFrameImageList s_background = nullptr, s_check = nullptr, s_highlight = nullptr;

// The value starts at 0, so a query that nothing answers reads as false.
bool Ask(uint32_t frameId, uint32_t msgId) {
    uint32_t value = 0;
    FrameSendMsg(frameId, msgId, nullptr, &value);
    return value != 0;
}

class CVnProfessionButton {
public:
    CVnProfessionButton(uint32_t frameId, void*) : m_frameId(frameId) {}

    static void ClassMsg(const FrameMsgHdr* hdr, void* p1, void*) {
        switch (hdr->msgId) {
            case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlBtnProc; return;
            case FRAME_MSG_CLASS_LOAD:
                // A second load with no unload between would overwrite pointers to lists still
                // held.
                ASSERT_TEXT(!s_background, "!s_background");
                // A 256 x 128 sheet of 32 x 32 cells has room for 32 images; the 22 used, 0 to 21,
                // reach the highest index drawn, 20 + 1 while pushed.
                s_background = UiArtCreateImageList(0, 7, ART_BACKGROUND, {32, 32}, {256, 128}, BACKGROUND_IMAGES);
                s_check = UiArtCreateImageList(0, 7, ART_CHECK, {32, 32}, {32, 32}, 1);
                s_highlight = UiArtCreateImageList(HIGHLIGHT_LIST_FLAGS, 7, ART_HIGHLIGHT, {32, 32}, {32, 32}, 1);
                return;
            case FRAME_MSG_CLASS_UNLOAD:
                UiArtReleaseImageList(&s_background);
                UiArtReleaseImageList(&s_check);
                UiArtReleaseImageList(&s_highlight);
                return;
            default: return;
        }
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            // Breaks rather than returns, so the default handling still sees the create message.
            case FRAME_MSG_CREATE: {
                const MathVec2 offset = {1.0f, 1.0f};
                FrameSetTipPlacement(m_frameId, TIP_PLACEMENT, FRAME_TIP_ALIGN_DEFAULT, &offset);
                break;
            }
            case VN_PROFESSION_BUTTON_MSG_GET:
                ASSERT_TEXT(p2, "profession");
                *(uint32_t*)p2 = m_profession;
                return;
            case VN_PROFESSION_BUTTON_MSG_SET: {
                const uint32_t profession = (uint32_t)(uintptr_t)p1;
                // Checked before it is stored, because drawing later indexes the image table with
                // it.
                ASSERT_TEXT(profession <= VN_PROFESSION_NONE, "No valid case for switch variable 'm_profession'");
                m_profession = profession;
                // A value at or past CHAR_PROFESSIONS takes the name of profession 0, which keeps
                // the name lookup in range.
                const char16_t* name =
                    TextCode(ConstCharGetProfessionName(profession < CHAR_PROFESSIONS ? profession : 0));
                FrameSetTip(m_frameId, 0, UiTipProc, name, StrBytes(name));
                // The emblem is chosen while drawing, so without this the old one could stay on
                // screen.
                FrameInvalidate(m_frameId);
                return;
            }
            case CTL_BTN_MSG_GET_METRICS:
                ASSERT_TEXT(p2, "metrics");
                *(CtlBtnMetrics*)p2 = {SIZE, SIZE, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
                return;
            case FRAME_MSG_GET_INSETS: {
                float* insets = (float*)p2;
                insets[0] = insets[1] = insets[2] = insets[3] = 0.0f;
                return;
            }
            case FRAME_MSG_CONTENT_REQUEST: {
                const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
                // Other kinds of content end here and do not reach the default handling either.
                if (request->kind != 0) return;
                const uint32_t image = VnProfessionButtonImage(m_profession, Ask(m_frameId, CTL_BTN_MSG_GET_PUSHED));
                // The emblem goes first and the check mark and highlight follow in the same
                // rectangle and layer; only the emblem passes outModel on.
                FrameContentAddImage(m_frameId, &request->rect, s_background, image, request->layer, request->outModel);
                if (Ask(m_frameId, CTL_BTN_MSG_GET_CHECKED))
                    FrameContentAddImage(m_frameId, &request->rect, s_check, 0, request->layer, nullptr);
                if (FrameHasMouseFocus(m_frameId))
                    FrameContentAddImage(m_frameId, &request->rect, s_highlight, 0, request->layer, nullptr);
                return;
            }
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t m_frameId;
    // A button that was never given a profession draws image 20, and gets its tooltip only with
    // the first set message.
    uint32_t m_profession = VN_PROFESSION_NONE;
};

}  // namespace

// Images lie in pairs, at rest then pushed: profession 3 maps to 10, so it shows 10 at rest and 11
// while pushed.
uint32_t VnProfessionButtonImage(uint32_t profession, bool pushed) {
    ASSERT_TEXT(profession <= VN_PROFESSION_NONE, "No valid case for switch variable 'm_profession'");
    return IMAGE_BY_PROFESSION[profession] + (pushed ? 1 : 0);
}

void VnProfessionButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlInstance<CVnProfessionButton>::Proc(hdr, p1, p2);
}
