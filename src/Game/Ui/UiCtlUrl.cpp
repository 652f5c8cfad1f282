/*
 * Layers a web link over CtlTextBtnProc: class creation picks the base and its first label, frame
 * creation stores the row, and a click reads that row back to open its URL. A set message replaces
 * row and label together, so they stay matched. Each row passes through CheckedRow before it
 * indexes the table.
 */
#include "Game/Ui/UiCtlUrl.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/UiUrl.h"

// The class data word holds the row index; the base button holds the text.

namespace {

struct UrlInfo {
    uint32_t urlId;
    uint32_t textId;
};

constexpr UrlInfo s_urlInfo[UI_CTL_URL_ROWS] = {
    {26, 40153}, {27, 13},    {28, 14},    {29, 16},    {30, 15},    {31, 40153}, {32, 13},    {33, 89069}, {34, 16},
    {35, 15},    {36, 15},    {4, 12},     {8, 31412},  {17, 59044}, {40, 87515}, {41, 87516}, {42, 87517}, {43, 87518},
    {44, 87519}, {45, 87520}, {46, 87521}, {47, 87522}, {48, 87523}, {49, 87524}, {50, 87524}, {51, 87523},
};

// Takes the pointer-wide value so that the check precedes the narrowing: with 64-bit pointers,
// 0x100000001 would otherwise shrink to row 1 and pass.
uint32_t CheckedRow(uintptr_t url) {
    ASSERT_TEXT(url < UI_CTL_URL_ROWS, "url < arrsize(s_urlInfo)");
    return (uint32_t)url;
}

}  // namespace

uint32_t UiCtlUrlGetUrlId(uint32_t row) { return s_urlInfo[CheckedRow(row)].urlId; }
uint32_t UiCtlUrlGetTextId(uint32_t row) { return s_urlInfo[CheckedRow(row)].textId; }

void UiCtlUrlProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            const uint32_t row = CheckedRow((uintptr_t)m->createParam);
            *m->baseProc = CtlTextBtnProc;
            // The base copies its coded text at its creation, which follows at once.
            *m->baseCreateParam = (void*)TextCode(s_urlInfo[row].textId);
            return;
        }
        // Here p1 points to the creation parameter, so it is dereferenced once; in
        // UI_CTL_URL_MSG_SET p1 is the row itself.
        case FRAME_MSG_CREATE: {
            const void* row = *(void* const*)p1;
            *hdr->param = CheckedRow((uintptr_t)row);
            return;
        }
        case FRAME_MSG_DESTROY: *hdr->param = 0; return;
        // Notifications, clicks included, still go on to FrameDefProc.
        case FRAME_MSG_NOTIFY_SELF: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId == CTL_TEXT_BTN_NOTIFY_CLICK) UiOpenUrl(s_urlInfo[CheckedRow(*hdr->param)].urlId);
            break;
        }
        case UI_CTL_URL_MSG_SET: {
            const uint32_t row = CheckedRow((uintptr_t)p1);
            *hdr->param = row;
            CtlTextBtnSetText(hdr->frameId, TextCode(s_urlInfo[row].textId));
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
