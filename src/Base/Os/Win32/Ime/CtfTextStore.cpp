/*
 * Keeps the text, selection and composition shared by one edit and the input methods. The edit
 * writes through SetTextFromEdit, SetSelectionFromEdit and SetCaretRect. The framework first
 * advises a sink, then reaches the text from inside the OnLockGranted call that RequestLock makes.
 * RequestLock and the edit's text and selection updates share m_locked and m_lockType and end in
 * Unlock, which makes the deferred calls to the sink. The composition callbacks copy the composed
 * text into m_compText, and BuildComposition packs text, selection and clauses into one block of
 * bytes.
 */
#include "Base/Os/Win32/Ime/CtfTextStore.h"

#include <cstring>

#include "Base/Os/Win32/Ime/Ctf.h"
#include "Base/Os/Win32/Ime/ImeInputInternal.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"
#include "Platform/Window/WindowSurface.h"

// The store's life, its sink and lock, the edit's updates and the composition sink. The
// framework may hold a read lock and ask for a write lock meanwhile: that request is kept
// and granted as soon as the read lock ends, so an input method never waits on itself.

CtfTextStore::CtfTextStore(HWindow window, uint32_t atom) : m_window(window) {
    m_attrs[0] = {false, &TSF_GUID_ATTR_ATOM, {TSF_VT_I4, (int32_t)atom}};
    m_attrs[1] = {false, &TSF_GUID_ATTR_NUMBER, {TSF_VT_I4, 0}};
    m_attrs[2] = {false, &TSF_GUID_ATTR_FLAG, {TSF_VT_BOOL, 0}};
    // The terminator must exist from the start: Length() is the count minus one, so an empty array
    // would wrap to a huge length.
    m_text.SetCount(1);
    m_text[0] = 0;
    ResetAttributes();
}

TSF_RESULT CtfTextStore::QueryInterface(const TsfGuid& iid, void** out) {
    if (!out) return TSF_E_INVALIDARG;
    *out = nullptr;
    // The two bases are separate subobjects, so each cast picks the matching pointer. The unknown
    // interface is answered with the text store base every time, which keeps the object's identity
    // comparable.
    if (iid == TSF_IID_UNKNOWN || iid == TSF_IID_TEXT_STORE_ACP) *out = static_cast<TsfTextStoreAcp*>(this);
    else if (iid == TSF_IID_CONTEXT_OWNER_COMPOSITION_SINK) *out = static_cast<TsfContextOwnerCompositionSink*>(this);
    else return TSF_E_NOINTERFACE;
    AddRef();
    return TSF_OK;
}

uint32_t CtfTextStore::AddRef() { return ++m_refs; }

uint32_t CtfTextStore::Release() {
    if (--m_refs) return m_refs;
    ReleaseSink();
    delete this;
    return 0;
}

// Clearing the pointers also ends locking: RequestLock refuses without m_sink, and Unlock tests it
// before each call.
void CtfTextStore::ReleaseSink() {
    if (m_sink) m_sink->Release();
    if (m_services) m_services->Release();
    if (m_sinkUnknown) m_sinkUnknown->Release();
    m_sink = nullptr;
    m_services = nullptr;
    m_sinkUnknown = nullptr;
    m_sinkMask = 0;
}

// Holds one sink at a time, recognised by its unknown pointer because other interface pointers of
// the same object may differ. Advising the same object again only replaces the mask; a different
// one is refused until UnadviseSink. Every early return gives back the identity reference taken
// here.
TSF_RESULT CtfTextStore::AdviseSink(const TsfGuid& iid, TsfUnknown* sink, uint32_t mask) {
    if (!sink) return TSF_E_INVALIDARG;
    TsfUnknown* identity = (TsfUnknown*)IIme::CtfQuery(sink, TSF_IID_UNKNOWN);
    if (!identity) return TSF_E_INVALIDARG;
    if (identity == m_sinkUnknown) {
        identity->Release();
        m_sinkMask = mask;
        return TSF_OK;
    }
    if (m_sinkUnknown) {
        identity->Release();
        return TSF_E_ADVISELIMIT;
    }
    if (iid != TSF_IID_TEXT_STORE_ACP_SINK) {
        identity->Release();
        return TSF_E_INVALIDARG;
    }
    TsfTextStoreAcpSink* acpSink = (TsfTextStoreAcpSink*)IIme::CtfQuery(sink, TSF_IID_TEXT_STORE_ACP_SINK);
    if (!acpSink) {
        identity->Release();
        return TSF_E_INVALIDARG;
    }
    // From here the store owns the references, and ReleaseSink gives them back. The services
    // interface is optional and may stay null.
    m_sinkUnknown = identity;
    m_sink = acpSink;
    m_services = (TsfTextStoreAcpServices*)IIme::CtfQuery(sink, TSF_IID_TEXT_STORE_ACP_SERVICES);
    m_sinkMask = mask;
    return TSF_OK;
}

TSF_RESULT CtfTextStore::UnadviseSink(TsfUnknown* sink) {
    TsfUnknown* identity = sink ? (TsfUnknown*)IIme::CtfQuery(sink, TSF_IID_UNKNOWN) : nullptr;
    const bool ours = identity && identity == m_sinkUnknown;
    if (identity) identity->Release();
    if (!ours) return TSF_E_NOCONNECTION;
    ReleaseSink();
    return TSF_OK;
}

// The return value tells whether the request was handled, while the result parameter carries the
// outcome of the lock itself. A synchronous request during a lock is thus handled, but its outcome
// is a refusal.
TSF_RESULT CtfTextStore::RequestLock(uint32_t flags, TSF_RESULT* result) {
    if (!m_sink) return TSF_E_UNEXPECTED;
    if (!result) return TSF_E_INVALIDARG;
    if (m_locked) {
        if (flags & TSF_LF_SYNC) {
            *result = TSF_E_SYNCHRONOUS;
            return TSF_OK;
        }
        // The masked comparison is needed because read/write includes the read bit: testing that
        // bit alone would also match a held write lock. The request is remembered as a flag, so
        // several made during one read lock lead to a single grant.
        if ((m_lockType & TSF_LF_READWRITE) == TSF_LF_READ && (flags & TSF_LF_READWRITE) == TSF_LF_READWRITE) {
            m_pendingLock = true;
            *result = TSF_S_ASYNC;
            return TSF_OK;
        }
        return TSF_E_FAIL;
    }
    // Set before the grant, since the sink calls back into GetText, SetText and others, which
    // check these fields.
    m_locked = true;
    m_lockType = flags;
    // The sink may release the store from inside the grant: keep it alive until unlocked.
    AddRef();
    *result = m_sink->OnLockGranted(flags);
    Unlock();
    Release();
    return TSF_OK;
}

// Runs with the caller holding an extra reference, because either sink call may drop the last
// outside one. The sink is tested again before each call, as the previous one may have unadvised
// it. The outcome of the late grant is not passed on: its requester already got TSF_S_ASYNC.
void CtfTextStore::Unlock() {
    m_locked = false;
    m_lockType = 0;
    if (m_pendingLock && m_sink) {
        m_pendingLock = false;
        m_locked = true;
        m_lockType = TSF_LF_READWRITE;
        m_sink->OnLockGranted(TSF_LF_READWRITE);
        m_locked = false;
        m_lockType = 0;
    }
    // Drops a request that has no sink left to grant it.
    m_pendingLock = false;
    if (m_pendingLayout && m_sink) {
        // Cleared before the call and sent with the lock off, so the sink can ask for a new lock
        // from inside it without the nested Unlock sending the same change again.
        m_pendingLayout = false;
        m_sink->OnLayoutChange(TSF_LC_CHANGE, 0);
    }
}

// --- The edit's updates ------------------------------------------------------------------------

void CtfTextStore::ClampSelection() {
    const uint32_t length = Length();
    if (m_selStart > length) m_selStart = length;
    if (m_selEnd > length) m_selEnd = length;
    if (m_selEnd < m_selStart) m_selEnd = m_selStart;
}

// Replaces the whole text. For "abc" the edit passes 4, giving length 3 and a count of 4; a null
// text or a count of 0 leaves just the terminator.
void CtfTextStore::SetTextFromEdit(const char16_t* text, uint32_t chars) {
    if (m_locked) return;
    m_locked = true;
    m_lockType = TSF_LF_READWRITE;
    // chars counts the terminator.
    const uint32_t length = text && chars ? chars - 1 : 0;
    m_text.SetCount(length + 1);
    if (length) memcpy(m_text.Ptr(), text, (size_t)length * 2);
    m_text[length] = 0;
    // An edit that shortened its text leaves no selection past it.
    ClampSelection();
    AddRef();
    Unlock();
    Release();
}

void CtfTextStore::SetSelectionFromEdit(uint32_t active, uint32_t a, uint32_t b) {
    if (m_locked) return;
    m_locked = true;
    m_lockType = TSF_LF_READWRITE;
    m_activeEnd = active;
    // The edit may give the ends in either order: 7 and 3 are stored as 3 to 7.
    m_selStart = a < b ? a : b;
    m_selEnd = a < b ? b : a;
    ClampSelection();
    AddRef();
    Unlock();
    Release();
}

void CtfTextStore::SetCaretRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_caret[0] = left;
    m_caret[1] = top;
    m_caret[2] = right;
    m_caret[3] = bottom;
}

// Lays out eight 32-bit header words, the whole text with its terminator, then three words per
// clause, all little-endian. The text "ab" takes 6 bytes, so clauses can start at an unaligned
// address; the byte-wise stores allow that.
void* CtfTextStore::BuildComposition() const {
    ImeClause clauses[ATTR_ENTRIES];
    const uint32_t clauseCount = CutClauses(clauses);
    const uint32_t textBytes = m_text.Count() * 2;
    const uint32_t clauseBytes = clauseCount * IME_CLAUSE_BYTES;
    uint8_t* block = (uint8_t*)MemAlloc(IME_COMPOSITION_HEADER_BYTES + textBytes + clauseBytes, 0, __FILE__, __LINE__);
    const uint32_t header[8] = {m_selStart, m_selEnd,    m_activeEnd, m_compText[0] != 0,
                                m_interim,  clauseCount, textBytes,   clauseBytes};
    for (uint32_t i = 0; i < 8; ++i) ByteStoreLe32(block + i * 4, header[i]);
    uint8_t* at = block + IME_COMPOSITION_HEADER_BYTES;
    for (uint32_t i = 0; i < m_text.Count(); ++i, at += 2) ByteStoreLe16(at, m_text[i]);
    for (uint32_t i = 0; i < clauseCount; ++i, at += IME_CLAUSE_BYTES) {
        ByteStoreLe32(at, clauses[i].start);
        ByteStoreLe32(at + 4, clauses[i].end);
        ByteStoreLe32(at + 8, clauses[i].attribute);
    }
    return block;
}

// --- Layout --------------------------------------------------------------------------------------

bool CtfTextStore::ClientRect(TsfRect* rect) const {
    int32_t x = 0, y = 0, w = 0, h = 0;
    // A window at 100, 50 with an 800 by 600 client area gives {100, 50, 900, 650}.
    if (!m_window || !WindowGetPosition(m_window, &x, &y) || !WindowGetClientSize(m_window, &w, &h)) return false;
    *rect = {x, y, x + w, y + h};
    return true;
}

TSF_RESULT CtfTextStore::GetTextExt(uint32_t view, int32_t, int32_t, TsfRect* rect, bool* clipped) {
    if (view != 0 || !rect || !clipped) return TSF_E_INVALIDARG;
    TsfRect client;
    if (!ClientRect(&client)) return TSF_E_NOLAYOUT;
    if (!ReadLocked()) return TSF_E_NOLOCK;
    // Every range is placed at the caret: the edit reports nothing finer.
    *rect = {client.left + m_caret[0], client.top + m_caret[1], client.left + m_caret[2], client.top + m_caret[3]};
    *clipped = rect->left < client.left || rect->top < client.top || rect->right > client.right ||
               rect->bottom > client.bottom;
    return TSF_OK;
}

TSF_RESULT CtfTextStore::GetScreenExt(uint32_t view, TsfRect* rect) {
    if (view != 0 || !rect) return TSF_E_INVALIDARG;
    if (!ClientRect(rect)) return TSF_E_NOLAYOUT;
    return TSF_OK;
}

TSF_RESULT CtfTextStore::GetWnd(uint32_t view, void** window) {
    if (view != 0 || !window) return TSF_E_INVALIDARG;
    *window = m_window;
    return TSF_OK;
}

// --- Compositions ----------------------------------------------------------------------------

bool IIme::CtfExtent(TsfRange* range, int32_t* start, int32_t* length) {
    // Fails for a null range or one without the ACP interface. Negative values are refused too,
    // which lets callers cast both results to unsigned.
    TsfRangeAcp* acp = range ? (TsfRangeAcp*)IIme::CtfQuery(range, TSF_IID_RANGE_ACP) : nullptr;
    if (!acp) return false;
    const bool ok = !TsfFailed(acp->GetExtent(start, length)) && *start >= 0 && *length >= 0;
    acp->Release();
    return ok;
}

namespace {

bool ViewExtent(TsfCompositionView* view, int32_t* start, int32_t* length) {
    TsfRange* range = nullptr;
    if (!view || TsfFailed(view->GetRange(&range)) || !range) return false;
    const bool ok = IIme::CtfExtent(range, start, length);
    range->Release();
    return ok;
}

}  // namespace

TSF_RESULT CtfTextStore::OnStartComposition(TsfCompositionView*, bool* ok) {
    // A further start while one is running is accepted but keeps the attributes gathered so far.
    if (!m_composing) {
        m_composing = true;
        m_activeEnd = 0;
        ResetAttributes();
    }
    if (ok) *ok = true;
    return TSF_OK;
}

TSF_RESULT CtfTextStore::OnUpdateComposition(TsfCompositionView* view, TsfRange* newRange) {
    int32_t oldStart = 0, oldLength = 0, newStart = 0, newLength = 0;
    if (!ViewExtent(view, &oldStart, &oldLength) || !IIme::CtfExtent(newRange, &newStart, &newLength)) return TSF_OK;
    // When the range's front moves right and the range shrinks, a selection end left before the
    // new start is pulled up to it. Going from start 0, length 5 to start 3, length 2 moves an end
    // of 1 to 3.
    if (newStart > oldStart && newLength < oldLength && m_selEnd < (uint32_t)newStart) m_selEnd = (uint32_t)newStart;
    ClampSelection();
    // The range's text as the store holds it, cut to the composition buffer.
    const uint32_t length = Length();
    // Start is limited first so that the subtraction below cannot wrap. In a text of 10, start 8
    // with length 5 yields 2 characters.
    uint32_t start = (uint32_t)newStart < length ? (uint32_t)newStart : length;
    uint32_t chars = (uint32_t)newLength < length - start ? (uint32_t)newLength : length - start;
    if (chars > IME_MAX_STRING) chars = IME_MAX_STRING;
    if (chars == m_compLength && !memcmp(m_compText, m_text.Ptr() + start, (size_t)chars * 2)) return TSF_OK;
    memcpy(m_compText, m_text.Ptr() + start, (size_t)chars * 2);
    m_compText[chars] = 0;
    m_compLength = chars;
    m_compStart = start;
    m_compEnd = start + chars;
    return TSF_OK;
}

// An unreadable extent counts as 0, 0. The composition range becomes empty at its old end, so
// start 4 with length 3 leaves both bounds at 7. Clearing the first character of m_compText lets
// SetSelection queue selection records again.
TSF_RESULT CtfTextStore::OnEndComposition(TsfCompositionView* view) {
    int32_t start = 0, length = 0;
    if (!ViewExtent(view, &start, &length)) start = length = 0;
    if (length > 0) m_selEnd = m_selStart;
    m_composing = false;
    m_compText[0] = 0;
    m_compLength = 0;
    m_compStart = m_compEnd = (uint32_t)start + (uint32_t)length;
    m_activeEnd = 0;
    ResetAttributes();
    return TSF_OK;
}
