/*
 * Runs the text-services client around one shared state, s_ctf. CtfStart makes the framework's
 * objects and the thread sinks, CtfAttachWindow adds the text store, its context and the
 * compartment watcher, and CtfShutdown undoes both. Between them, enabling and disabling moves the
 * framework's focus between a document manager with a context and one without. The edit's text and
 * caret go to the store, while keys reach the input method through CtfGetMessage or CtfPressKey.
 * State records pass CtfMayReport first, so none is queued while the client is disabled or
 * shutting down.
 */
#include "Base/Os/Win32/Ime/Ctf.h"

#include "Base/Os/Win32/Ime/CtfSinks.h"
#include "Base/Os/Win32/Ime/CtfTextStore.h"
#include "Base/Os/Win32/Ime/ImeInputInternal.h"
#include "Platform/Window/Window.h"

// The client's life, the device commands and the pump. Start creates only what needs no
// window; attach activates the framework for the device window. Any failure on the way
// releases everything made so far, so the layer can keep its own path without leftovers.

using namespace IIme;

namespace {
Ctf s_ctf;

// Clears the pointer as well, so releasing a member that was never made, or was already released,
// does nothing.
template <typename T>
void ReleaseOf(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The cast from void* is unchecked: iid must be the interface that T stands for. On failure *out
// keeps its value, which is null for the members of a fresh s_ctf.
template <typename T>
bool Create(const TsfGuid& clsid, const TsfGuid& iid, T** out) {
    void* object = nullptr;
    if (TsfFailed(TsfCreateInstance(clsid, iid, &object)) || !object) return false;
    *out = (T*)object;
    return true;
}

// Lets through only the compartment that decides the active language's open state; a change of the
// other one would queue a record with nothing new in it.
void OnCompartmentChange(const TsfGuid& guid, void*) {
    // Korean input methods keep their mode in their own compartment; the others in the
    // keyboard's open/close compartment.
    const bool korean = CtfLanguageOf(s_ctf.langId) == IME_LANG_KOREAN;
    if (guid != (korean ? TSF_GUID_COMPARTMENT_KOREAN_MODE : TSF_GUID_COMPARTMENT_KEYBOARD_OPENCLOSE)) return;
    CtfReportState();
}

}  // namespace

Ctf& IIme::CtfGet() { return s_ctf; }

// The reference that QueryInterface adds passes to the caller, who must release it. A null object
// gives null, so callers can pass members that may not exist yet.
void* IIme::CtfQuery(TsfUnknown* object, const TsfGuid& iid) {
    void* out = nullptr;
    if (!object || TsfFailed(object->QueryInterface(iid, &out))) return nullptr;
    return out;
}

bool IIme::CtfMayReport() { return s_ctf.initialized && s_ctf.enabled && !s_ctf.shuttingDown; }

// The low 10 bits are the primary language and the rest the sublanguage. Chinese needs both:
// 0x0404 has sublanguage 1 and gives IME_LANG_CHT, 0x0804 has 2 and gives IME_LANG_CHS, and any
// other sublanguage gives none. Japanese and Korean go by the primary part alone.
uint32_t IIme::CtfLanguageOf(uint16_t langId) {
    const uint32_t primary = langId & 0x3FF, sub = langId >> 10;
    if (primary == 0x04) return sub == 1 ? IME_LANG_CHT : sub == 2 ? IME_LANG_CHS : IME_LANG_NONE;
    if (primary == 0x11) return IME_LANG_JAPANESE;
    if (primary == 0x12) return IME_LANG_KOREAN;
    return IME_LANG_NONE;
}

void IIme::CtfReportState() {
    if (!CtfMayReport()) return;
    const uint32_t language = CtfLanguageOf(s_ctf.langId);
    bool open = false;
    if (s_ctf.watcher) {
        // The Korean mode counts as open only at exactly 1, the keyboard compartment at any value
        // but 0. Without a watcher, before the window is attached, the state is reported as
        // closed.
        open = language == IME_LANG_KOREAN ? s_ctf.watcher->Value(TSF_GUID_COMPARTMENT_KOREAN_MODE) == 1
                                           : s_ctf.watcher->Value(TSF_GUID_COMPARTMENT_KEYBOARD_OPENCLOSE) != 0;
    }
    QueueRecord(IME_KIND_STATE, 0, open ? 1 : 0, language);
}

// --- Life --------------------------------------------------------------------------------------

bool CtfStart() {
    // A start without the shutdown of the last one lets go of the old objects first.
    CtfShutdown();
    s_ctf = {};
    s_ctf.firstLabel = 1;
    if (TsfFailed(TsfInitialize())) return false;
    s_ctf.initialized = true;
    Ctf& c = s_ctf;
    // The chain stops at the first failure. What was made by then sits in s_ctf and the rest is
    // still null, which is what lets CtfShutdown clean up from any point.
    bool ok = Create(TSF_CLSID_THREAD_MGR, TSF_IID_THREAD_MGR, &c.threadMgr) &&
              Create(TSF_CLSID_CATEGORY_MGR, TSF_IID_CATEGORY_MGR, &c.categoryMgr);
    if (ok) {
        // Both are further interfaces of the thread manager, each with a reference of its own that
        // CtfShutdown gives back.
        c.keystrokeMgr = (TsfKeystrokeMgr*)CtfQuery(c.threadMgr, TSF_IID_KEYSTROKE_MGR);
        c.pump = (TsfMessagePump*)CtfQuery(c.threadMgr, TSF_IID_MESSAGE_PUMP);
        ok = c.keystrokeMgr && c.pump &&
             Create(TSF_CLSID_DISPLAY_ATTRIBUTE_MGR, TSF_IID_DISPLAY_ATTRIBUTE_MGR, &c.displayAttributeMgr) &&
             !TsfFailed(c.threadMgr->CreateDocumentMgr(&c.documentMgr)) && c.documentMgr &&
             !TsfFailed(c.threadMgr->CreateDocumentMgr(&c.emptyDocumentMgr)) && c.emptyDocumentMgr;
    }
    if (ok) {
        c.uiSink = new CtfUiElementSink();
        ok = c.uiSink->Advise(c.threadMgr) &&
             Create(TSF_CLSID_INPUT_PROCESSOR_PROFILES, TSF_IID_INPUT_PROCESSOR_PROFILES, &c.profiles);
    }
    if (ok) {
        c.profileSink = new CtfProfileSink();
        ok = c.profileSink->Advise(c.threadMgr);
    }
    // An unknown language is no failure: 0 maps to IME_LANG_NONE until the profile sink hears of
    // an activation.
    if (ok && TsfFailed(c.profiles->GetCurrentLanguage(&c.langId))) c.langId = 0;
    if (!ok) CtfShutdown();
    return ok;
}

// Needs a successful CtfStart. On failure it leaves what it made in s_ctf for CtfShutdown to
// release, and the activated flag tells that call whether a Deactivate is owed.
bool CtfAttachWindow(HWindow window) {
    Ctf& c = s_ctf;
    if (!c.threadMgr) return false;
    TsfThreadMgrEx* ex = (TsfThreadMgrEx*)CtfQuery(c.threadMgr, TSF_IID_THREAD_MGR_EX);
    if (!ex) return false;
    c.activated = !TsfFailed(ex->ActivateEx(&c.clientId, TSF_TMAE_UIELEMENTENABLEDONLY));
    ex->Release();
    if (!c.activated) return false;
    uint32_t atom = 0;
    if (TsfFailed(c.categoryMgr->RegisterGUID(TSF_GUID_NULL, &atom))) atom = 0;
    c.store = new CtfTextStore(window, atom);
    // The context takes the store as its text source and must then be pushed, as a document
    // manager works with the context on top of its stack. The empty manager never gets one, so
    // focus on it leaves input methods nothing to write to.
    if (TsfFailed(c.documentMgr->CreateContext(c.clientId, 0, static_cast<TsfTextStoreAcp*>(c.store), &c.context,
                                               &c.editCookie)) ||
        !c.context || TsfFailed(c.documentMgr->Push(c.context)))
        return false;
    c.editSink = new CtfEditSink();
    if (!c.editSink->Advise(c.context)) return false;
    c.watcher = new CtfCompartment(c.threadMgr, OnCompartmentChange, nullptr);
    // Either may be missing (no Korean input method installed): the state then reads 0.
    c.watcher->Watch(TSF_GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, false);
    c.watcher->Watch(TSF_GUID_COMPARTMENT_KOREAN_MODE, false);
    return true;
}

// Each sink is unadvised before its release, because the last Release of the edit and profile
// sinks asserts that they have let go of their source. The watcher holds the thread manager
// without a reference of its own, so it goes first; the thread manager is the last object released
// before TsfUninitialize.
void CtfShutdown() {
    Ctf& c = s_ctf;
    if (!c.initialized) return;
    // Set before anything is taken down, so a callback raised by the teardown queues no record.
    c.shuttingDown = true;
    if (c.editSink) c.editSink->Unadvise();
    ReleaseOf(c.editSink);
    ReleaseOf(c.context);
    ReleaseOf(c.store);
    if (c.documentMgr) c.documentMgr->Pop(TSF_POPF_ALL);
    ReleaseOf(c.documentMgr);
    ReleaseOf(c.emptyDocumentMgr);
    ReleaseOf(c.displayAttributeMgr);
    ReleaseOf(c.keystrokeMgr);
    ReleaseOf(c.categoryMgr);
    ReleaseOf(c.pump);
    if (c.uiSink) c.uiSink->Unadvise();
    ReleaseOf(c.uiSink);
    if (c.profileSink) c.profileSink->Unadvise();
    ReleaseOf(c.profileSink);
    if (c.watcher) c.watcher->Stop();
    ReleaseOf(c.watcher);
    ReleaseOf(c.profiles);
    if (c.threadMgr && c.activated) c.threadMgr->Deactivate();
    ReleaseOf(c.threadMgr);
    TsfUninitialize();
    // Also clears initialized, so a second call returns at once.
    s_ctf = {};
}

// --- Device commands ---------------------------------------------------------------------------

void CtfEnable() {
    if (!s_ctf.threadMgr) return;
    s_ctf.threadMgr->SetFocus(s_ctf.documentMgr);
    // Must be set before the report, which CtfMayReport would otherwise hold back.
    s_ctf.enabled = true;
    CtfReportState();
}

void CtfDisable() {
    if (!s_ctf.threadMgr) return;
    s_ctf.threadMgr->SetFocus(s_ctf.emptyDocumentMgr);
    s_ctf.enabled = false;
}

void CtfSetFocus() {
    if (!s_ctf.threadMgr) return;
    s_ctf.threadMgr->SetFocus(s_ctf.enabled ? s_ctf.documentMgr : s_ctf.emptyDocumentMgr);
}

void CtfCloseCandidates() {
    if (s_ctf.uiSink) s_ctf.uiSink->Close();
}

void CtfSelectCandidate(uint32_t index) {
    if (s_ctf.uiSink) s_ctf.uiSink->Select(index);
}

void CtfTerminateComposition() {
    // The store drops its composing state before the framework is asked to end the compositions.
    // The null below stands for all compositions of the context; without a context CtfQuery gives
    // null and only the store is touched.
    if (s_ctf.store) s_ctf.store->ClearComposing();
    TsfContextOwnerCompositionServices* services =
        (TsfContextOwnerCompositionServices*)CtfQuery(s_ctf.context, TSF_IID_CONTEXT_OWNER_COMPOSITION_SERVICES);
    if (!services) return;
    services->TerminateComposition(nullptr);
    services->Release();
}

// ownUi is the inverse of uiLess, so equal values here mean a change. The composition is ended
// while the old mode still holds, and an unchanged mode leaves it alone.
void CtfSetOwnUi(bool uiLess) {
    Layer& layer = Get();
    if (layer.ownUi == !uiLess) return;
    CtfTerminateComposition();
    layer.ownUi = !uiLess;
}

// --- From the edit -----------------------------------------------------------------------------

void CtfSetText(const char16_t* text, uint32_t chars) {
    // Text set before the window is attached is dropped, not kept for later.
    if (s_ctf.store) s_ctf.store->SetTextFromEdit(text, chars);
}

void CtfSetSelection(uint32_t active, uint32_t a, uint32_t b) {
    if (s_ctf.store) s_ctf.store->SetSelectionFromEdit(active, a, b);
}

void CtfSetCaretRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (s_ctf.store) s_ctf.store->SetCaretRect(left, top, right, bottom);
}

// --- Message pump ------------------------------------------------------------------------------

namespace {

// Offers a key message to the input method: true when it took the key.
bool OfferKey(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    TsfKeystrokeMgr* keys = s_ctf.keystrokeMgr;
    if (!keys) return false;
    bool eaten = false;
    if (message == WM_KEYDOWN) {
        // The test call only asks whether the input method wants the key; the second call delivers
        // it. The key counts as taken only if both succeed and both report it eaten.
        if (TsfFailed(keys->TestKeyDown(wParam, lParam, &eaten)) || !eaten) return false;
        return !TsfFailed(keys->KeyDown(wParam, lParam, &eaten)) && eaten;
    }
    if (message == WM_KEYUP) {
        if (TsfFailed(keys->TestKeyUp(wParam, lParam, &eaten)) || !eaten) return false;
        return !TsfFailed(keys->KeyUp(wParam, lParam, &eaten)) && eaten;
    }
    return false;
}

}  // namespace

// Fills *msg only when a message was there. Keys are not offered here, only in CtfGetMessage.
bool CtfPeekMessage(WindowMsg* msg) {
    TsfMsg m = {};
    bool result = false;
    if (!s_ctf.pump || TsfFailed(s_ctf.pump->PeekMessage(&m, &result))) return false;
    if (result) *msg = {(HWindow)m.window, m.message, m.wParam, m.lParam};
    return result;
}

int32_t CtfGetMessage(WindowMsg* msg, bool* consumed) {
    *consumed = false;
    TsfMsg m = {};
    int32_t result = -1;
    if (!s_ctf.pump || TsfFailed(s_ctf.pump->GetMessage(&m, &result))) return -1;
    *msg = {(HWindow)m.window, m.message, m.wParam, m.lParam};
    // Zero means the quit message and a negative result an error, so only a positive one can carry
    // a key to offer.
    if (result > 0) *consumed = OfferKey(m.message, m.wParam, m.lParam);
    return result;
}

void CtfPressKey(uint32_t vk) {
    // The key bits a press of the navigation key would carry: one repeat, its scan code,
    // the extended flag; the release adds the previous-state and transition bits.
    const intptr_t down = (intptr_t)(1 | WindowMapVirtualKeyToScan(vk) << 16 | 1u << 24);
    OfferKey(WM_KEYDOWN, vk, down);
    // For scan code 0x4B the press is 0x014B0001 and the release 0xC14B0001. The OR is done in 32
    // unsigned bits so that the top bit does not spread into the upper half of a 64-bit value.
    OfferKey(WM_KEYUP, vk, (intptr_t)((uint32_t)down | 0xC0000000u));
}
