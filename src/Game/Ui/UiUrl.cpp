/*
 * Carries a web address from a caller to the system's browser in two stages. The opening functions
 * bring the address into 8-bit form and broadcast it, keeping the buffer alive just for that
 * broadcast. UiUrlOnOpenMsg then checks it and either opens it at once or builds the warning
 * dialog around a copy. UiUrlOnDialogNotify acts on the player's answer and frees that copy when
 * the dialog is destroyed.
 */
#include "Game/Ui/UiUrl.h"

#include <cstring>
#include <strings.h>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Url.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"

// The URL dialog keeps its own copy of the address as its user data, freed when it goes.

namespace {

constexpr uint32_t UI_URL_CHARS = 256;
constexpr uint32_t UI_PREF_FLAG_WARN_URL_GENERIC = 67;
constexpr uint32_t UI_PREF_FLAG_WARN_URL_WIKI = 68;
constexpr uint32_t UI_URL_DIALOG_STYLE = 0x2b000;
// Texts of the warning: the question, its wiki line, "do not warn again", the two buttons.
constexpr uint32_t UI_TEXT_URL_WARNING = 68604;
constexpr uint32_t UI_TEXT_URL_WARNING_WIKI = 69099;
constexpr uint32_t UI_TEXT_URL_DONT_WARN = 68605;
constexpr uint32_t UI_TEXT_OK = 23;
constexpr uint32_t UI_TEXT_CANCEL = 24;
constexpr uint32_t UI_TEXT_LITERAL = 8;  // shows its one string

// Wiki pages and other addresses have separate flags, so silencing one warning leaves the other
// on. The test before the dialog and the tick box inside it both come here and so agree on the
// flag.
uint32_t WarnPref(const char* url) {
    return UiUrlIsWiki(url) ? UI_PREF_FLAG_WARN_URL_WIKI : UI_PREF_FLAG_WARN_URL_GENERIC;
}

void Open(const char* url) {
    UrlOpenA(url);
    FrameBroadcastMsg(UI_MSG_OPEN_URL_OPENED, (void*)url, nullptr);
}

}  // namespace

bool UiUrlIsWiki(const char* url) {
    ASSERT(url);
    return strstr(url, "wiki.") != nullptr;
}

bool UiUrlIsOpenable(const char* url) {
    if (!url) return false;
    size_t scheme = 0;
    // scheme becomes the index of the first character after the slashes, 8 or 7, where the host
    // has to begin.
    if (!strncasecmp(url, "https://", 8)) scheme = 8;
    else if (!strncasecmp(url, "http://", 7)) scheme = 7;
    else return false;
    // A host must follow; control characters and blanks never belong in an address.
    if (!url[scheme] || url[scheme] == '/') return false;
    // The cast matters where char is signed: bytes of 0x80 and above would be negative, count as
    // below the blank and be refused.
    for (const char* c = url; *c; ++c)
        if ((unsigned char)*c <= ' ' || *c == 0x7f) return false;
    return true;
}

void UiOpenUrl(uint32_t urlId) {
    ASSERT(urlId != URL_ID_NONE);
    ASSERT(urlId < URL_IDS);
    char url[UI_URL_CHARS];
    UrlGet(urlId, UI_URL_CHARS, url);
    UiOpenUrlA(url);
}

void UiOpenUrlA(const char* url) {
    if (!url || !url[0]) {
        LogMsg(LOG_ERROR, u"UiOpenUrl: an empty address was refused");
        return;
    }
    FrameBroadcastMsg(UI_MSG_OPEN_URL, (void*)url, nullptr);
}

void UiOpenUrlW(const char16_t* url) {
    if (!url || !url[0]) {
        // Passing null on leaves the logging of the refusal to one place.
        UiOpenUrlA(nullptr);
        return;
    }
    uint32_t bytes = StrUtf8Size(url);
    char* url8 = (char*)MEM_ALLOC(bytes);
    StrUnicodeToUtf8(url8, url, bytes);
    UiOpenUrlA(url8);
    MemFree(url8);
}

void UiOpenUrlConfirmW(const char16_t* url) {
    // A null address becomes an empty string of one byte, which UiUrlIsOpenable refuses, so it
    // ends in the log like other bad links.
    const uint32_t bytes = url ? StrUtf8Size(url) : 1;
    char* url8 = (char*)MEM_ALLOC(bytes);
    url8[0] = 0;
    if (url) StrUnicodeToUtf8(url8, url, bytes);
    if (UiUrlIsOpenable(url8)) FrameBroadcastMsg(UI_MSG_OPEN_URL, url8, (void*)(uintptr_t)UI_URL_FLAG_CONFIRM);
    else LogMsgA(LOG_ERROR, "UiOpenUrlConfirm: ignored a link that is not an absolute http or https address (%.64s)", url8);
    MemFree(url8);
}

bool UiUrlGetHost(const char* url, char* host, uint32_t hostChars) {
    if (!UiUrlIsOpenable(url) || !hostChars) return false;
    // The search cannot fail, since UiUrlIsOpenable has already found the scheme.
    const char* start = strstr(url, "://") + 3;
    size_t length = strcspn(start, "/?#");
    // "https://name@host" goes to host: the part before '@' is a user name, whatever it looks like.
    for (size_t i = length; i > 0; --i)
        if (start[i - 1] == '@') {
            start += i;
            length -= i;
            break;
        }
    size_t hostLength = length;
    // An IPv6 address in brackets has colons of its own, so the closing bracket ends it instead:
    // "[::1]:80" gives "[::1]".
    if (start[0] == '[') {
        const char* close = (const char*)memchr(start, ']', length);
        if (close) hostLength = (size_t)(close - start) + 1;
    } else if (const char* colon = (const char*)memchr(start, ':', length)) {
        hostLength = (size_t)(colon - start);
    }
    if (!hostLength || hostLength + 1 > hostChars) return false;
    memcpy(host, start, hostLength);
    host[hostLength] = 0;
    return true;
}

void UiUrlOnOpenMsg(uint32_t root, const char* url, uint32_t flags) {
    if (!UiUrlIsOpenable(url)) {
        // The address may come from a server's text: never hand the browser anything else.
        LogMsgA(LOG_ERROR, "UiUrlOpen: refused an address that is not http or https (%.64s)", url ? url : "");
        return;
    }
    char host[UI_URL_CHARS];
    const bool confirm = flags & UI_URL_FLAG_CONFIRM;
    // host is filled only when confirm is set, and it is read further down under the same
    // condition.
    if (confirm && !UiUrlGetHost(url, host, UI_URL_CHARS)) {
        LogMsgA(LOG_ERROR, "UiUrlOpen: refused an address without a host (%.64s)", url);
        return;
    }
    if (!confirm && !PrGetFlag(WarnPref(url))) {
        Open(url);
        return;
    }
    // Only one URL dialog is kept under this child code, so a new address replaces the question
    // still open.
    FrameDestroy(FrameGetChild(root, UI_URL_DIALOG_CODE));
    uint32_t dialog = FrameCreate(root, UI_URL_DIALOG_STYLE, UI_URL_DIALOG_CODE, UiCtlMsgBoxProc, nullptr, nullptr);
    FramePushClass(dialog, UiCtlDlgProc, 0);
    // The address is valid only during the broadcast, while the dialog waits for the player, so it
    // needs a copy.
    FrameSetUserData(dialog, (uintptr_t)StrDupA(url));
    const char16_t* text = UiUrlIsWiki(url) ? TextConcat(TextCode(UI_TEXT_URL_WARNING), UI_TEXT_URL_WARNING_WIKI)
                                            : TextCode(UI_TEXT_URL_WARNING);
    if (confirm) {
        // The player sees where the link leads before saying yes.
        char16_t hostW[UI_URL_CHARS];
        StrUtf8ToUnicode(hostW, host, UI_URL_CHARS);
        text = TextConcatFormat(text, UI_TEXT_LITERAL, TEXT_PARAM_STR1, hostW, TEXT_PARAM_END);
    }
    FrameSendMsg(dialog, DLG_MSG_SET_TEXT, (void*)text, nullptr);
    FrameSendMsg(dialog, DLG_MSG_SET_CHECK_TEXT, (void*)TextCode(UI_TEXT_URL_DONT_WARN), nullptr);
    FrameSendMsg(dialog, DLG_MSG_SET_OK_TEXT, (void*)TextCode(UI_TEXT_OK), nullptr);
    FrameSendMsg(dialog, DLG_MSG_SET_CANCEL_TEXT, (void*)TextCode(UI_TEXT_CANCEL), nullptr);
}

void UiUrlOnDialogNotify(uint32_t dialog, uint32_t notifyId) {
    // Other notifications leave before the assert, so they do not depend on the copy being there.
    if (notifyId != FRAME_NOTIFY_DESTROYING && notifyId != DLG_MSG_NOTIFY_CANCEL && notifyId != DLG_MSG_NOTIFY_OK)
        return;
    char* url = (char*)FrameGetUserData(dialog);
    ASSERT_TEXT(url, "urlCopy");
    switch (notifyId) {
        case FRAME_NOTIFY_DESTROYING:
            // Cleared before the free, so the frame is not left with a pointer to released memory.
            FrameSetUserData(dialog, 0);
            MemFree(url);
            break;
        // The copy is only lent to the listeners here; it is freed when the dialog is destroyed.
        case DLG_MSG_NOTIFY_CANCEL: FrameBroadcastMsg(UI_MSG_OPEN_URL_CANCELLED, url, nullptr); break;
        case DLG_MSG_NOTIFY_OK: {
            uint32_t checked = 0;
            FrameSendMsg(dialog, DLG_MSG_GET_CHECKED, nullptr, &checked);
            // The tick counts only together with OK; after a cancel the warning stays on.
            if (checked) PrSetFlag(WarnPref(url), 0);
            Open(url);
            break;
        }
    }
}
