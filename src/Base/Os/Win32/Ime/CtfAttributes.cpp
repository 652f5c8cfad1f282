#include <cstring>

#include "Base/Os/Win32/Ime/Ctf.h"
#include "Base/Os/Win32/Ime/CtfTextStore.h"

// The composition's display attributes: the input method marks runs of its composition
// (input, converted, the clause being converted ...) through the context's attribute
// property, whose values are atoms of display-attribute identifiers. The store keeps one
// class per character so the composition record can carry them as clauses, as the edit
// draws them. A value that cannot be read leaves its characters without a class; the
// composition itself still reaches the edit.

using namespace IIme;

// --- The store's buffer ----------------------------------------------------------------------------

void CtfTextStore::ResetAttributes() {
    memset(m_attrBuffer, ATTR_NONE, sizeof m_attrBuffer);
    m_attrBound = ATTR_ENTRIES;
    m_attrValid = false;
}

uint32_t CtfTextStore::AttributeBound() const { return Length() < m_attrBound ? Length() : m_attrBound; }

void CtfTextStore::ClearAttributes(int32_t start, int32_t length) {
    if (start < 0 || length <= 0) return;
    const int64_t end = (int64_t)start + length;
    const int64_t bound = AttributeBound();
    for (int64_t i = start; i < end && i < bound; ++i) m_attrBuffer[i] = ATTR_NONE;
}

void CtfTextStore::StoreAttribute(int32_t start, int32_t length, uint32_t attribute) {
    if (start < 0 || length <= 0 || attribute > 6) return;
    const int64_t end = (int64_t)start + length;
    if (end > (int64_t)AttributeBound()) return;
    memset(m_attrBuffer + start, (int)attribute, (size_t)length);
    m_attrValid = true;
}

uint32_t CtfTextStore::CutClauses(ImeClause* clauses) const {
    if (!m_attrValid) return 0;
    const uint32_t bound = AttributeBound();
    const uint32_t compEnd = m_compStart + m_compLength;
    const uint32_t end = compEnd < bound ? compEnd : bound;
    uint32_t count = 0;
    for (uint32_t i = m_compStart; i < end;) {
        const uint8_t attribute = m_attrBuffer[i];
        uint32_t next = i + 1;
        while (next < end && m_attrBuffer[next] == attribute) ++next;
        if (attribute != ATTR_NONE) clauses[count++] = {i, next, attribute};
        i = next;
    }
    return count;
}

// --- Reading them from the framework ------------------------------------------------------------

namespace {

// The clause class of an attribute property's value: 0-5 as the input method gives it,
// 6 for any class of its own; false when the value is not an atom or cannot be resolved.
bool ClassOf(const TsfVariant& value, uint32_t* attribute) {
    Ctf& c = CtfGet();
    if (value.vt != TSF_VT_I4 || !c.categoryMgr || !c.displayAttributeMgr) return false;
    TsfGuid guid = {};
    if (TsfFailed(c.categoryMgr->GetGUID((uint32_t)value.value, &guid))) return false;
    TsfDisplayAttributeInfo* info = nullptr;
    if (TsfFailed(c.displayAttributeMgr->GetDisplayAttributeInfo(guid, &info)) || !info) return false;
    TsfDisplayAttribute display = {};
    const bool ok = !TsfFailed(info->GetAttributeInfo(&display));
    info->Release();
    if (!ok) return false;
    *attribute = display.attr >= 0 && display.attr <= 5 ? (uint32_t)display.attr : 6;
    return true;
}

// One changed range: its old classes are forgotten, then each run the property still marks
// inside it is kept.
void ReadChangedRange(TsfProperty* property, uint32_t cookie, TsfRange* changed, CtfTextStore* store) {
    int32_t start = 0, length = 0;
    if (CtfExtent(changed, &start, &length)) store->ClearAttributes(start, length);
    TsfEnumRanges* runs = nullptr;
    if (TsfFailed(property->EnumRanges(cookie, &runs, changed)) || !runs) return;
    TsfRange* run = nullptr;
    uint32_t fetched = 0;
    while (runs->Next(1, &run, &fetched) == TSF_OK && fetched == 1 && run) {
        TsfVariant value = {};
        uint32_t attribute = 0;
        if (!TsfFailed(property->GetValue(cookie, run, &value)) && ClassOf(value, &attribute) &&
            CtfExtent(run, &start, &length))
            store->StoreAttribute(start, length, attribute);
        run->Release();
        run = nullptr;
    }
    runs->Release();
}

}  // namespace

void CtfReadDisplayAttributes(TsfContext* context, uint32_t readCookie, TsfEditRecord* record, CtfTextStore* store) {
    if (!context || !record || !store) return;
    TsfEnumRanges* changed = nullptr;
    if (TsfFailed(record->GetTextAndPropertyUpdates(TSF_GTP_INCL_TEXT, &TSF_GUID_PROP_ATTRIBUTE, 1, &changed)) ||
        !changed)
        return;
    TsfProperty* property = nullptr;
    if (!TsfFailed(context->GetProperty(TSF_GUID_PROP_ATTRIBUTE, &property)) && property) {
        TsfRange* range = nullptr;
        uint32_t fetched = 0;
        while (changed->Next(1, &range, &fetched) == TSF_OK && fetched == 1 && range) {
            ReadChangedRange(property, readCookie, range, store);
            range->Release();
            range = nullptr;
        }
        property->Release();
    }
    changed->Release();
}
