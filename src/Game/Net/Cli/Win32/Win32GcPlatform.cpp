/*
 * Ties the game to a running Steam client through one heap object, which is both an input provider
 * and the context of two Steam callbacks. Loading brings up the library, records the account id,
 * registers the callbacks and adds the provider last; shutdown takes all of it down again before
 * the library goes. A ticket request leaves only a pending handle behind. Its answer arrives when
 * the input system pumps the provider, is turned into text and leaves through the result function
 * given at load.
 */
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Platform/Steam/Steam.h"

namespace {

constexpr int32_t GC_STEAM_INPUT_PRIORITY = 1000;  // ahead of every other input provider
constexpr uint32_t GC_KEYBOARD_SINGLE_LINE = 0;
// Ample for the decimal form of a 64-bit id, which has at most 20 digits.
constexpr uint32_t GC_ACCOUNT_ID_CHARS = 64;
constexpr uint32_t GC_DISMISSED_RECORD_BYTES = 1;
constexpr char GC_TICKET_IDENTITY[] = "auth";

// A registration of the library's callback objects: which id, the record size it answers,
// and whether it must be unregistered.
struct CGcSteamCallback {
    uint32_t id;
    uint32_t recordBytes;
    bool registered;
};

class CGcSteamManager final : public COsInputProvider {
public:
    void Broadcast(OsInputSink sink, void* param) override;
    bool SupportsOsk() override;
    uint32_t OskShow(const OsInputRect* rect) override;
    void OskHide() override;

    // The record size is what the handler compares with the byte count it is given; a record of
    // another size is dropped unread.
    CGcSteamCallback m_ticketCallback{STEAM_CALLBACK_WEB_TICKET, sizeof(SteamWebTicketRecord), false};
    CGcSteamCallback m_dismissCallback{STEAM_CALLBACK_KEYBOARD_DISMISSED, GC_DISMISSED_RECORD_BYTES, false};
    // Sampled once at load, so SupportsOsk and GcPlatformIsActive do not follow a later change.
    uint8_t m_active = 0;
    // Nonzero while the keyboard counts as open; cleared by OskHide or by the dismissal callback,
    // whichever comes first.
    uint32_t m_keyboardShown = 0;
    GcPlatformResultFunc m_resultFunc = nullptr;
    void* m_resultParam = nullptr;
    // Steam's handle of the outstanding request, 0 when there is none.
    uint32_t m_pendingTicket = 0;
    char* m_ticketText = nullptr;  // lower-case hexadecimal, or null
    OsInputSink m_sink = nullptr;  // during a pump only
    void* m_sinkParam = nullptr;
};

// Set only at the end of a successful load, so a non-null pointer means the callbacks are
// registered and the account id is known.
CGcSteamManager* s_steamManager;
// Kept apart from the manager because the library can be loaded while no manager exists, as when
// SteamInit fails.
bool s_steamLoaded;
char s_accountId[GC_ACCOUNT_ID_CHARS + 1];

// The text is a login credential, so its characters are overwritten before the block returns to
// the heap.
void GcPlatformFreeTicketText(CGcSteamManager* m) {
    if (!m->m_ticketText) return;
    MemClearBytes(m->m_ticketText, StrLenA(m->m_ticketText));
    MemFree(m->m_ticketText);
    m->m_ticketText = nullptr;
}

void GcPlatformCancelPending(CGcSteamManager* m) {
    if (m->m_pendingTicket) SteamUserCancelTicket(m->m_pendingTicket);
    // With the handle at 0, an answer that still arrives for the old request fails the comparison
    // in GcPlatformOnTicket and is ignored.
    m->m_pendingTicket = 0;
}

// The event lives on the stack and is gone after the call; only the ticket text it points to lasts
// longer. Without a result function the text can still be read through GcPlatformGetWebTicket.
void GcPlatformReport(CGcSteamManager* m, const char* ticket) {
    GcPlatformEvent event{0, ticket};
    if (m->m_resultFunc) m->m_resultFunc(&event, m->m_resultParam);
}

// The ticket's answer. Its record comes from the library: every size in it is checked.
void GcPlatformOnTicket(void* context, const void* record, uint32_t bytes) {
    CGcSteamManager* m = (CGcSteamManager*)context;
    if (bytes != m->m_ticketCallback.recordBytes) return;
    const SteamWebTicketRecord* r = (const SteamWebTicketRecord*)record;
    if (!m->m_pendingTicket || r->ticket != m->m_pendingTicket) return;  // an answer to a cancelled request
    // Cleared before any report, so a result function that requests another ticket does not have
    // its new handle overwritten here.
    m->m_pendingTicket = 0;
    // The count is signed, hence the test for negatives before the conversion. No old text can
    // remain on this path, since the request that set the handle freed it first.
    if (r->result != STEAM_RESULT_OK || r->ticketBytes < 0 || (uint32_t)r->ticketBytes > STEAM_TICKET_MAX_BYTES) {
        GcPlatformReport(m, nullptr);
        return;
    }
    static const char DIGITS[] = "0123456789abcdef";
    uint32_t count = (uint32_t)r->ticketBytes;
    GcPlatformFreeTicketText(m);
    // Two digits a byte and a terminator: the bytes 0A FF become "0aff" in 5 bytes. A ticket of 0
    // bytes gives an empty string, not null.
    m->m_ticketText = (char*)MEM_ALLOC(2 * count + 1);
    for (uint32_t i = 0; i < count; ++i) {
        m->m_ticketText[2 * i] = DIGITS[r->ticketData[i] >> 4];
        m->m_ticketText[2 * i + 1] = DIGITS[r->ticketData[i] & 15];
    }
    m->m_ticketText[2 * count] = 0;
    GcPlatformReport(m, m->m_ticketText);
}

void GcPlatformOnKeyboardDismissed(void* context, const void*, uint32_t bytes) {
    CGcSteamManager* m = (CGcSteamManager*)context;
    if (bytes != m->m_dismissCallback.recordBytes) return;
    m->m_keyboardShown = 0;
    // The keyboard state is updated either way, but the event needs a sink, and there is one only
    // while Broadcast runs.
    if (!m->m_sink) return;
    OsInputEvent event{};
    event.kind = OS_INPUT_KIND_TEXT_INPUT_CLOSED;
    m->m_sink(m->m_sinkParam, &event);
}

void GcPlatformRegister(CGcSteamCallback* callback, SteamCallbackFunc func, CGcSteamManager* m) {
    SteamRegisterCallback(callback->id, func, m);
    callback->registered = true;
}

// Passes the same id, function and context as the registration did; the flag makes a repeated call
// harmless.
void GcPlatformUnregister(CGcSteamCallback* callback, SteamCallbackFunc func, CGcSteamManager* m) {
    if (!callback->registered) return;
    SteamUnregisterCallback(callback->id, func, m);
    callback->registered = false;
}

void GcPlatformUnload() {
    if (!s_steamLoaded) return;
    // SteamShutdown is itself a call into the library, so it has to come before the unload.
    SteamShutdown();
    SteamUnload();
    s_steamLoaded = false;
}

// Bits 20 to 23 of the id's high half name the account's type.
const char* GcPlatformAccountLetter(uint64_t steamId) {
    // Bit 20 of the high half is bit 52 of the whole id: 0x0110000100000001 gives 1 and so "U".
    // Types without a case give "?".
    switch ((steamId >> 52) & 0xF) {
        case 1: return "U";
        case 3: return "G";
        case 4: return "A";
        case 7: return "g";
        case 10: return "a";
        default: return "?";
    }
}

}  // namespace

// The handlers run inside SteamRunCallbacks and have no parameter for the sink, so it is lent to
// them through the members and withdrawn afterwards.
void CGcSteamManager::Broadcast(OsInputSink sink, void* param) {
    m_sink = sink;
    m_sinkParam = param;
    SteamRunCallbacks();
    m_sink = nullptr;
    m_sinkParam = nullptr;
}

bool CGcSteamManager::SupportsOsk() { return s_steamLoaded && m_active; }

uint32_t CGcSteamManager::OskShow(const OsInputRect* rect) {
    // A keyboard already open is reported as shown but is not moved to the new rectangle.
    if (m_keyboardShown) return 1;
    int32_t x = MathRoundToInt(rect->left);
    int32_t y = MathRoundToInt(rect->top);
    // Steam takes a position and a size, and the size is rounded from the difference of the edges:
    // left 10.4 and right 20.6 give x 10 and width 10, where rounding each edge would give 11. A
    // result of 0 lets the next call try again.
    m_keyboardShown = SteamUtilsShowKeyboard(GC_KEYBOARD_SINGLE_LINE, x, y, MathRoundToInt(rect->right - rect->left),
                                             MathRoundToInt(rect->bottom - rect->top));
    return m_keyboardShown;
}

void CGcSteamManager::OskHide() {
    if (!m_keyboardShown) return;
    SteamUtilsDismissKeyboard();
    m_keyboardShown = 0;
}

int GcPlatformLoad(bool* failed, GcPlatformResultFunc resultFunc, void* param) {
    *failed = false;  // the library is never written beside the executable here
    // A second load succeeds without doing anything; the result function and parameter of the
    // first stay in force.
    if (s_steamManager) return 1;
    if (uint32_t error = SteamLoad()) {
        // The library is not part of this system's install: its absence is the usual case, not
        // a fault; a library that is there and fails to load is one.
        LogMsg(error == STEAM_ERROR_MOD_NOT_FOUND ? LOG_DEBUG : LOG_ERROR, u"Failed to load steam .dll '%S' err=%u",
               SteamGetLibraryName(), error);
        return 0;
    }
    s_steamLoaded = true;
    // Nonzero means failure. Nothing is registered yet, so unloading the library is the whole
    // cleanup.
    if (SteamInit()) {
        LogMsg(LOG_DEBUG, u"Failed to initialize Steam - TV probably not launched from Steam");
        GcPlatformUnload();
        return 0;
    }

    uint64_t steamId = SteamUserGetSteamId();
    StrFromU64A(s_accountId, arrsize(s_accountId), steamId);
    char text[64];
    // The usual bracketed form of the id: 76561197960265729 is logged as "[U:1:1]", the last two
    // numbers being its top byte and its low 32 bits.
    StrPrintfA(text, arrsize(text), "[%s:%u:%u]", GcPlatformAccountLetter(steamId), (uint32_t)(steamId >> 56),
               (uint32_t)steamId);
    LogMsgA(LOG_PERF, "Steam Account Id %s (%I64u)", text, steamId);
    LogMsgA(LOG_PERF, "User %s; Steam App Id %u", SteamFriendsGetPersonaName(), SteamUtilsGetAppId());

    CGcSteamManager* m = new CGcSteamManager;
    GcPlatformRegister(&m->m_ticketCallback, GcPlatformOnTicket, m);
    GcPlatformRegister(&m->m_dismissCallback, GcPlatformOnKeyboardDismissed, m);
    m->m_resultFunc = resultFunc;
    m->m_resultParam = param;
    m->m_active = (uint8_t)SteamUtilsIsActive();
    s_steamManager = m;
    // Added last, because from here on a pump can run the handlers, which need the manager
    // complete.
    OsInputAddProvider(m, GC_STEAM_INPUT_PRIORITY);
    return 1;
}

void GcPlatformShutdown() {
    if (CGcSteamManager* m = s_steamManager) {
        // The provider goes first so that no pump can reach the manager during teardown.
        // Cancelling and unregistering call Steam and must precede the unload. A pending request
        // ends without a report.
        OsInputRemoveProvider(m);
        GcPlatformCancelPending(m);
        GcPlatformFreeTicketText(m);
        GcPlatformUnregister(&m->m_ticketCallback, GcPlatformOnTicket, m);
        GcPlatformUnregister(&m->m_dismissCallback, GcPlatformOnKeyboardDismissed, m);
        s_steamManager = nullptr;
        delete m;
    }
    GcPlatformUnload();
    s_accountId[0] = 0;
}

void GcPlatformRequestWebTicket() {
    ASSERT(s_steamManager);
    CGcSteamManager* m = s_steamManager;
    // The replaced request gets no report of its own, so there can be fewer answers than requests.
    GcPlatformCancelPending(m);
    GcPlatformFreeTicketText(m);
    m->m_pendingTicket = SteamUserRequestWebTicket(GC_TICKET_IDENTITY);
    // A refused request is reported before this function returns, so the caller must be ready for
    // the result function by then.
    if (!m->m_pendingTicket) GcPlatformReport(m, nullptr);
}

void GcPlatformCancelWebTicket() {
    if (!s_steamManager) return;
    GcPlatformCancelPending(s_steamManager);
    GcPlatformFreeTicketText(s_steamManager);
}

// Null from the moment of a request until its ticket arrives, because requesting frees the
// previous text.
const char* GcPlatformGetWebTicket() {
    ASSERT(s_steamManager);
    return s_steamManager->m_ticketText;
}

bool GcPlatformIsActive() { return s_steamManager && s_steamManager->m_active; }

bool GcPlatformIsSteamDeck() { return s_steamManager && SteamUtilsIsSteamDeck(); }

// The Steam client offers nothing to call on a resume here: the glue notes it.
void GcPlatformNotifyResume(uint32_t resumed) {
    if (s_steamManager) LogMsg(LOG_DEBUG, u"GcPlatform: the game resumed (%u)", resumed);
}

void GcPlatformGetDescription(GcClientDescription* out) {
    // Clearing the whole record first leaves zeros, not the caller's old memory, wherever the
    // copies below do not write.
    MemZero(out, sizeof(*out));
    OsSysInfo info;
    OsGetSystemInfo(&info);
    out->physicalMemoryMb = info.physicalMemoryMb;
    out->logicalProcessors = info.logicalProcessors;
    StrCopy(out->platformName, GcPlatformIsSteamDeck() ? u"Steam Deck" : u"Windows", arrsize(out->platformName));
    StrPrintf(out->clientText, arrsize(out->clientText), u"%s/%u.0 (Win32)", ProductGetShortName(), BuildGetId());
}

const char16_t* GcPlatformGetName() { return u"Steam"; }

// Always the same static buffer; its content changes at load and is emptied at shutdown.
const char* GcPlatformGetAccountId() { return s_accountId; }
