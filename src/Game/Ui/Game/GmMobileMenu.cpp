#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/GmMobileActionCluster.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/UiOptions.h"

// The mobile menu: the game dialog class around one page, one of the floating dialogs'
// windows, over most of the screen. The parameter word holds the page.

namespace {

constexpr uint32_t MENU_DLG_FLAGS = UI_CTL_DLG_CLOSE | UI_CTL_DLG_TITLED;
constexpr uint32_t PAGE_STYLE = 0x80;
constexpr uint32_t PAGE_OPTIONS = 10;
// The account storage is made only with the record of the server's notification that opens
// it (the view opens it as its dialog then); the menu has no record to give it.
constexpr uint32_t PAGE_ACCOUNT_STORAGE = 6;
constexpr uint32_t TEXT_LITERAL = 8;
constexpr uint32_t NO_DIALOG = 0xFFFFFFFF;

// The floating dialog whose window each page shows (page 10 is the options window).
constexpr uint32_t PAGE_DIALOGS[GM_MOBILE_MENU_NO_PAGE] = {
    NO_DIALOG, 13, 14, 16, 8, 17, 18, 20, 23, 26, NO_DIALOG, 30, 39, 40, 42, 8, 54,
};

// Margins of the menu as fractions of the screen {left, top, right, bottom}: wide screens
// (golden ratio and wider) keep more room at the sides.
constexpr float WIDE_RATIO = 1.618f;
constexpr float s_mobileMenuMargins[2][4] = {{0.005f, 0.0f, 0.005f, 0.01f}, {0.0625f, 0.0f, 0.0625f, 0.015f}};

FrameProc PageProc(uint32_t page) {
    if (page == PAGE_OPTIONS) return UiOptionsProc;
    return PAGE_DIALOGS[page] == NO_DIALOG ? nullptr : GmViewDialogGetProc(PAGE_DIALOGS[page]);
}

void Layout(uint32_t frame) {
    MathVec2 screen = {0.0f, 0.0f};
    FrameGetScreenSize(&screen);
    if (screen.x <= 0.0f || screen.y <= 0.0f) return;
    const float* m = s_mobileMenuMargins[(screen.x / screen.y) >= WIDE_RATIO ? 1 : 0];
    const MathVec2 at = {screen.x * m[0], screen.y * m[1]};
    const MathVec2 size = {screen.x * (1.0f - m[0] - m[2]), screen.y * (1.0f - m[1] - m[3])};
    FrameSetRect(frame, &at, &size);
}

}  // namespace

void GmMobileMenuSetPage(uint32_t menu, uint32_t page) {
    if (page == 0) return;
    FrameSetUserData(menu, page);
    if (page >= GM_MOBILE_MENU_NO_PAGE) return;
    if (page == PAGE_ACCOUNT_STORAGE) {
        LogMsg(LOG_ERROR, u"GmMobileMenu: the account storage opens only with the server's record; page left empty");
        return;
    }
    const FrameProc proc = PageProc(page);
    if (!proc) {
        LogMsg(LOG_ERROR, u"GmMobileMenu: page %u has no window yet; left empty", page);
        return;
    }
    FrameCreate(menu, PAGE_STYLE, page, proc, nullptr, nullptr);
}

uint32_t GmMobileMenuGetPage(uint32_t menu) { return (uint32_t)FrameGetUserData(menu); }

void GmMobileMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* create = (FrameClassCreateMsg*)p1;
            *create->baseProc = UiCtlDlgProc;
            *create->baseCreateParam = (void*)(uintptr_t)MENU_DLG_FLAGS;
            return;
        }
        case FRAME_MSG_CREATE:
            FrameDefProc(hdr, p1, p2);
            FrameSetUserData(hdr->frameId, GM_MOBILE_MENU_NO_PAGE);
            FrameSetTitle(hdr->frameId,
                          TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, u"Test Title for Combined Status", TEXT_PARAM_END));
            GmMobileMenuSetPage(hdr->frameId, (uint32_t)(uintptr_t) * (void* const*)p1);
            // The menu sets its own rect on its layout message, which the first pass would not
            // send while the client the dialog's measure gives stays empty: ask for it.
            FrameInvalidateLayout(hdr->frameId);
            return;
        case FRAME_MSG_SIZED:
            FrameDefProc(hdr, p1, p2);
            Layout(hdr->frameId);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
