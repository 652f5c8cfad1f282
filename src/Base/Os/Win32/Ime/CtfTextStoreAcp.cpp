/*
 * Serves the framework's requests to read, select and replace text in the store. Calls that touch
 * the text or selection contents check the lock granted by RequestLock, while argument, attribute
 * and view queries do not need it. SetText selects its range and hands over to
 * InsertTextAtSelection, the one place here that changes the characters. That leaves a layout
 * change pending for Unlock to send. Attributes take two steps: a request marks entries in
 * m_attrs, and RetrieveRequestedAttrs hands them out.
 */
#include <cstring>

#include "Base/Os/Win32/Ime/Ctf.h"
#include "Base/Os/Win32/Ime/CtfDataOjb.h"
#include "Base/Os/Win32/Ime/CtfTextStore.h"
#include "Base/Os/Win32/Ime/ImeInputInternal.h"

// The text store's reading and writing calls. Positions from the framework are checked
// against the text before use: a read never copies past the text or the caller's buffer,
// and a written range is clamped to the text.

TSF_RESULT CtfTextStore::GetStatus(TsfStatus* status) {
    if (!status) return TSF_E_INVALIDARG;
    *status = {0, TSF_SS_REGIONS};
    return TSF_OK;
}

// Accepts any ordered range within the text, including an empty one at its end, and returns it
// unchanged whatever the length to be inserted.
TSF_RESULT CtfTextStore::QueryInsert(int32_t start, int32_t end, uint32_t, int32_t* outStart, int32_t* outEnd) {
    if (start < 0 || end < start || (uint32_t)end > Length() || !outStart || !outEnd) return TSF_E_INVALIDARG;
    *outStart = start;
    *outEnd = end;
    return TSF_OK;
}

TSF_RESULT CtfTextStore::GetSelection(uint32_t index, uint32_t count, TsfSelection* out, uint32_t* fetched) {
    if (!out || !fetched) return TSF_E_INVALIDARG;
    *fetched = 0;
    if (!ReadLocked()) return TSF_E_NOLOCK;
    if (!count) return TSF_OK;
    if (index != TSF_DEFAULT_SELECTION && index != 0) return TSF_E_INVALIDARG;
    uint32_t active = TSF_AE_NONE;
    // m_activeEnd is a text position, turned into a side here. The start is tested first, so an
    // empty selection whose active position matches it reports TSF_AE_START.
    if (!m_interim) active = m_activeEnd == m_selStart ? TSF_AE_START : TSF_AE_END;
    *out = {(int32_t)m_selStart, (int32_t)m_selEnd, active, m_interim};
    *fetched = 1;
    return TSF_OK;
}

// The store has a single selection, so a count above 1 is refused and 0 changes nothing. Positions
// are clamped, and an end before the start collapses onto it: 7 to 3 becomes 7 to 7.
TSF_RESULT CtfTextStore::SetSelection(uint32_t count, const TsfSelection* selection) {
    if (!selection || count > 1) return TSF_E_INVALIDARG;
    if (!WriteLocked()) return TSF_E_NOLOCK;
    if (!count) return TSF_OK;
    const uint32_t length = Length();
    auto clamp = [length](int32_t pos) { return pos < 0 ? 0u : (uint32_t)pos > length ? length : (uint32_t)pos; };
    m_selStart = clamp(selection->start);
    m_selEnd = clamp(selection->end);
    if (m_selEnd < m_selStart) m_selEnd = m_selStart;
    m_interim = selection->interim;
    m_activeEnd = !m_interim && selection->activeEnd == TSF_AE_START ? m_selStart : m_selEnd;
    // While composing the edit learns the selection from the composition record instead.
    if (!m_compText[0] && IIme::CtfMayReport())
        IIme::QueueRecord(IME_KIND_SELECTION, m_activeEnd, m_selStart, m_selEnd);
    return TSF_OK;
}

// Reads as much as fits and reports where to go on. With 10 characters, start 2, end -1 and room
// for 5, the 8 available are cut to 5 and next becomes 7. The copy carries no terminator; the
// caller relies on the count.
TSF_RESULT CtfTextStore::GetText(int32_t start, int32_t end, char16_t* buffer, uint32_t size, uint32_t* chars,
                                 TsfRunInfo* runs, uint32_t runSize, uint32_t* runCount, int32_t* next) {
    if (!chars || !runCount || !next) return TSF_E_INVALIDARG;
    *chars = *runCount = 0;
    *next = start;
    if (!ReadLocked()) return TSF_E_NOLOCK;
    const uint32_t length = Length();
    if (start < 0 || (uint32_t)start > length) return TSF_E_INVALIDPOS;
    // An end past the text reads to its end; one before the start reads nothing.
    uint32_t stop = end < 0 || (uint32_t)end > length ? length : (uint32_t)end;
    if (stop < (uint32_t)start) stop = (uint32_t)start;
    uint32_t count = stop - (uint32_t)start;
    // Without a buffer nothing can be copied, so the call succeeds with zero characters and next
    // left at start.
    if (!buffer) size = 0;
    if (count > size) count = size;
    if (!count) return TSF_OK;
    memcpy(buffer, m_text.Ptr() + start, (size_t)count * 2);
    *chars = count;
    if (runs && runSize) {
        runs[0] = {count, TSF_RT_PLAIN};
        *runCount = 1;
    }
    *next = start + (int32_t)count;
    return TSF_OK;
}

// The lock is checked before the selection is moved, so a call without it changes nothing. A null
// text with zero characters deletes the range.
TSF_RESULT CtfTextStore::SetText(uint32_t, int32_t start, int32_t end, const char16_t* text, uint32_t chars,
                                 TsfTextChange* change) {
    if (!WriteLocked()) return TSF_E_NOLOCK;
    const uint32_t length = Length();
    auto clamp = [length](int32_t pos) { return pos < 0 ? 0u : (uint32_t)pos > length ? length : (uint32_t)pos; };
    m_selStart = clamp(start);
    m_selEnd = clamp(end);
    if (m_selEnd < m_selStart) m_selEnd = m_selStart;
    m_interim = false;
    return InsertTextAtSelection(TSF_IAS_NOQUERY, text, chars, nullptr, nullptr, change);
}

TSF_RESULT CtfTextStore::GetFormattedText(int32_t start, int32_t end, TsfDataObject** out) {
    if (!out) return TSF_E_INVALIDARG;
    *out = nullptr;
    if (!ReadLocked()) return TSF_E_NOLOCK;
    const uint32_t length = Length();
    if (start < 0 || (uint32_t)start > length) return TSF_E_INVALIDPOS;
    uint32_t stop = end < 0 || (uint32_t)end > length ? length : (uint32_t)end;
    if (stop < (uint32_t)start) stop = (uint32_t)start;
    Array<char16_t> buffer;
    // One unit more than the range, kept out of the size given to GetText so that the terminator
    // below has room even when the range is empty.
    buffer.SetCount(stop - (uint32_t)start + 1);
    uint32_t chars = 0, runCount = 0;
    int32_t next = 0;
    GetText(start, (int32_t)stop, buffer.Ptr(), buffer.Count() - 1, &chars, nullptr, 0, &runCount, &next);
    buffer[chars] = 0;
    *out = CtfDataOjbCreate(buffer.Ptr(), chars);
    return *out ? TSF_OK : TSF_E_FAIL;
}

TSF_RESULT CtfTextStore::QueryInsertEmbedded(const TsfGuid*, const TsfFormatEtc*, bool* insertable) {
    if (!insertable) return TSF_E_INVALIDARG;
    *insertable = false;
    return TSF_OK;
}

// Replaces the selection with the text. Query-only reports the current range and changes nothing;
// no-query inserts without filling start and end; with neither flag it inserts and reports the
// inserted range.
TSF_RESULT CtfTextStore::InsertTextAtSelection(uint32_t flags, const char16_t* text, uint32_t chars, int32_t* start,
                                               int32_t* end, TsfTextChange* change) {
    const bool noQuery = flags & TSF_IAS_NOQUERY, queryOnly = flags & TSF_IAS_QUERYONLY;
    if ((noQuery && !text && chars) || (noQuery && queryOnly)) return TSF_E_INVALIDARG;
    if (!WriteLocked()) return TSF_E_NOLOCK;
    // Must come before the lengths below: a selection end past the text would make the kept count
    // wrap.
    ClampSelection();
    if (queryOnly) {
        if (start) *start = (int32_t)m_selStart;
        if (end) *end = (int32_t)m_selEnd;
        return TSF_OK;
    }
    if (!text) chars = 0;
    // Replacing 2 to 4 of "abcdef" with "XYZ" gives kept 2, newEnd 5 and newCount 8, and the
    // result is "abXYZef".
    const uint32_t length = Length(), kept = length - m_selEnd;
    const uint32_t oldEnd = m_selEnd, newEnd = m_selStart + chars;
    const uint32_t newCount = m_selStart + chars + kept + 1;
    // Growing comes before the move to make room for the tail, and shrinking waits until after it,
    // since the tail still lies past the new end. The ranges can overlap, hence memmove, and the
    // extra unit carries the terminator along.
    if (newCount > m_text.Count()) m_text.SetCount(newCount);
    memmove(m_text.Ptr() + newEnd, m_text.Ptr() + oldEnd, (size_t)(kept + 1) * 2);
    if (chars) memcpy(m_text.Ptr() + m_selStart, text, (size_t)chars * 2);
    m_text.SetCount(newCount);
    if (!noQuery) {
        if (start) *start = (int32_t)m_selStart;
        if (end) *end = (int32_t)newEnd;
    }
    if (change) *change = {(int32_t)m_selStart, (int32_t)oldEnd, (int32_t)newEnd};
    // The selection now covers the inserted text, 2 to 5 in the example.
    m_selEnd = newEnd;
    // Only noted here because the caller still holds the lock; Unlock tells the sink once it ends.
    m_pendingLayout = true;
    return TSF_OK;
}

// Each call replaces the previous request: every entry is reset, then marked if its identifier is
// listed. Unknown identifiers are ignored.
TSF_RESULT CtfTextStore::RequestSupportedAttrs(uint32_t, uint32_t count, const TsfGuid* ids) {
    if (count && !ids) return TSF_E_INVALIDARG;
    for (Attr& attr : m_attrs) {
        attr.requested = false;
        for (uint32_t i = 0; i < count; ++i)
            if (ids[i] == *attr.id) attr.requested = true;
    }
    return TSF_OK;
}

// The position is only checked against the text, as the attribute values are the same everywhere
// in it.
TSF_RESULT CtfTextStore::RequestAttrsAtPosition(int32_t pos, uint32_t count, const TsfGuid* ids, uint32_t flags) {
    if (pos < 0 || (uint32_t)pos > Length()) return TSF_E_INVALIDPOS;
    return RequestSupportedAttrs(flags, count, ids);
}

// A request is answered once. The flags are cleared on the way, so a second call without a new
// request fetches 0 values.
TSF_RESULT CtfTextStore::RetrieveRequestedAttrs(uint32_t count, TsfAttrVal* values, uint32_t* fetched) {
    if (!fetched || (count && !values)) return TSF_E_INVALIDARG;
    uint32_t n = 0;
    for (Attr& attr : m_attrs) {
        if (!attr.requested) continue;
        if (n < count) values[n++] = {*attr.id, 0, attr.value};
        attr.requested = false;
    }
    *fetched = n;
    return TSF_OK;
}

TSF_RESULT CtfTextStore::GetEndACP(int32_t* end) {
    if (!end) return TSF_E_INVALIDARG;
    if (!ReadLocked()) return TSF_E_NOLOCK;
    *end = (int32_t)Length();
    return TSF_OK;
}

// The store has one view, numbered 0, and the layout calls refuse other numbers.
TSF_RESULT CtfTextStore::GetActiveView(uint32_t* view) {
    if (!view) return TSF_E_INVALIDARG;
    *view = 0;
    return TSF_OK;
}
