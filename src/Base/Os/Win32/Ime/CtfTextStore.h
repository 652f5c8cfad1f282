// The text store the input methods read and write: the focused edit's text, its selection
// and caret rectangle, and the running composition. Its read and write calls need the lock
// the framework asks for through RequestLock; the edit's own updates take the lock
// themselves and are skipped while the framework holds it. Reference counted; the window
// thread only.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Rtl/Array.h"
#include "Platform/Tsf/TsfClient.h"

class CtfTextStore final : public TsfTextStoreAcp, public TsfContextOwnerCompositionSink {
public:
    // A store for the window with an empty text; atom is the category manager's atom for
    // the null identifier (the first attribute's value). One reference for the caller.
    CtfTextStore(HWindow window, uint32_t atom);

    // --- The edit's updates (skipped while the framework holds a lock) ---
    void SetTextFromEdit(const char16_t* text, uint32_t chars);
    void SetSelectionFromEdit(uint32_t active, uint32_t a, uint32_t b);
    void SetCaretRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // A device command ended the compositions: the running flag goes.
    void ClearComposing() { m_composing = false; }
    // The composition record of the current text and selection, with the composition's
    // clauses (MemAlloc'd).
    void* BuildComposition() const;

    // --- Display attributes of the text (CtfAttributes.cpp) ---
    // Kept per character for the first ATTR_ENTRIES characters of the text; what lies
    // beyond is not kept, so a composition there has no clauses.
    // Forgets the attributes of [start, start + length).
    void ClearAttributes(int32_t start, int32_t length);
    // Keeps attribute (0-6) for [start, start + length) when the range ends within the
    // entries and the text; otherwise nothing is kept.
    void StoreAttribute(int32_t start, int32_t length, uint32_t attribute);

    // --- Text store ---
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    TSF_RESULT AdviseSink(const TsfGuid& iid, TsfUnknown* sink, uint32_t mask) override;
    TSF_RESULT UnadviseSink(TsfUnknown* sink) override;
    TSF_RESULT RequestLock(uint32_t flags, TSF_RESULT* result) override;
    TSF_RESULT GetStatus(TsfStatus* status) override;
    TSF_RESULT QueryInsert(int32_t start, int32_t end, uint32_t chars, int32_t* outStart, int32_t* outEnd) override;
    TSF_RESULT GetSelection(uint32_t index, uint32_t count, TsfSelection* out, uint32_t* fetched) override;
    TSF_RESULT SetSelection(uint32_t count, const TsfSelection* selection) override;
    TSF_RESULT GetText(int32_t start, int32_t end, char16_t* buffer, uint32_t size, uint32_t* chars, TsfRunInfo* runs,
                       uint32_t runSize, uint32_t* runCount, int32_t* next) override;
    TSF_RESULT SetText(uint32_t flags, int32_t start, int32_t end, const char16_t* text, uint32_t chars,
                       TsfTextChange* change) override;
    TSF_RESULT GetFormattedText(int32_t start, int32_t end, TsfDataObject** out) override;
    TSF_RESULT GetEmbedded(int32_t, const TsfGuid&, const TsfGuid&, TsfUnknown**) override { return TSF_E_NOTIMPL; }
    TSF_RESULT QueryInsertEmbedded(const TsfGuid* service, const TsfFormatEtc* format, bool* insertable) override;
    TSF_RESULT InsertEmbedded(uint32_t, int32_t, int32_t, TsfDataObject*, TsfTextChange*) override {
        return TSF_E_NOTIMPL;
    }
    TSF_RESULT InsertTextAtSelection(uint32_t flags, const char16_t* text, uint32_t chars, int32_t* start, int32_t* end,
                                     TsfTextChange* change) override;
    TSF_RESULT InsertEmbeddedAtSelection(uint32_t, TsfDataObject*, int32_t*, int32_t*, TsfTextChange*) override {
        return TSF_E_NOTIMPL;
    }
    TSF_RESULT RequestSupportedAttrs(uint32_t flags, uint32_t count, const TsfGuid* ids) override;
    TSF_RESULT RequestAttrsAtPosition(int32_t pos, uint32_t count, const TsfGuid* ids, uint32_t flags) override;
    TSF_RESULT RequestAttrsTransitioningAtPosition(int32_t, uint32_t, const TsfGuid*, uint32_t) override {
        return TSF_E_NOTIMPL;
    }
    TSF_RESULT FindNextAttrTransition(int32_t, int32_t, uint32_t, const TsfGuid*, uint32_t, int32_t*, bool*,
                                      int32_t*) override {
        return TSF_E_NOTIMPL;
    }
    TSF_RESULT RetrieveRequestedAttrs(uint32_t count, TsfAttrVal* values, uint32_t* fetched) override;
    TSF_RESULT GetEndACP(int32_t* end) override;
    TSF_RESULT GetActiveView(uint32_t* view) override;
    TSF_RESULT GetACPFromPoint(uint32_t, int32_t, int32_t, uint32_t, int32_t*) override { return TSF_E_NOTIMPL; }
    TSF_RESULT GetTextExt(uint32_t view, int32_t start, int32_t end, TsfRect* rect, bool* clipped) override;
    TSF_RESULT GetScreenExt(uint32_t view, TsfRect* rect) override;
    TSF_RESULT GetWnd(uint32_t view, void** window) override;

    // --- Composition sink ---
    TSF_RESULT OnStartComposition(TsfCompositionView* view, bool* ok) override;
    TSF_RESULT OnUpdateComposition(TsfCompositionView* view, TsfRange* newRange) override;
    TSF_RESULT OnEndComposition(TsfCompositionView* view) override;

private:
    ~CtfTextStore() override = default;
    uint32_t Length() const { return m_text.Count() - 1; }
    bool ReadLocked() const { return m_locked && (m_lockType & TSF_LF_READ); }
    bool WriteLocked() const { return m_locked && (m_lockType & TSF_LF_READWRITE) == TSF_LF_READWRITE; }
    // Releases the lock, then grants a remembered read/write request and sends a pending
    // layout change.
    void Unlock();
    void ReleaseSink();
    void ClampSelection();
    bool ClientRect(TsfRect* rect) const;
    // Forgets every attribute (a new store, a composition's start and end).
    void ResetAttributes();
    // The characters whose attributes can be kept: the entries, and only within the text.
    uint32_t AttributeBound() const;
    // The composition range cut into runs of equal kept attributes; returns their count
    // (at most ATTR_ENTRIES).
    uint32_t CutClauses(ImeClause* clauses) const;

    struct Attr {
        bool requested;
        const TsfGuid* id;
        TsfVariant value;
    };
    static constexpr uint32_t ATTR_COUNT = 3;
    static constexpr uint32_t ATTR_ENTRIES = 256;
    static constexpr uint8_t ATTR_NONE = 0xFF;  // no attribute kept for the character

    uint32_t m_refs = 1;
    HWindow m_window;
    TsfUnknown* m_sinkUnknown = nullptr;
    TsfTextStoreAcpSink* m_sink = nullptr;
    TsfTextStoreAcpServices* m_services = nullptr;
    uint32_t m_sinkMask = 0;
    bool m_locked = false;
    uint32_t m_lockType = 0;
    bool m_pendingLock = false;    // a read/write request made during a read lock
    bool m_pendingLayout = false;  // the text changed under a lock
    Attr m_attrs[ATTR_COUNT];
    bool m_composing = false;
    char16_t m_compText[IME_MAX_STRING + 1] = {};  // first character non-zero while it has text
    uint32_t m_compLength = 0, m_compStart = 0, m_compEnd = 0;
    uint32_t m_attrBound = 0;     // characters that may be kept
    bool m_attrValid = false;     // something is kept
    Array<char16_t> m_text{256};  // always terminated; the count includes the terminator
    uint32_t m_selStart = 0, m_selEnd = 0, m_activeEnd = 0;
    bool m_interim = false;
    int32_t m_caret[4] = {};  // client pixels {left, top, right, bottom}
    // Per character of the text, ATTR_NONE where unknown. Last, so that the sanitizers
    // see any access past it.
    uint8_t m_attrBuffer[ATTR_ENTRIES];
};

// Reads the display attributes of the ranges an edit session changed (record) into the
// store, through the context's attribute property, the category manager's atoms and the
// display-attribute manager. What cannot be read is skipped.
void CtfReadDisplayAttributes(TsfContext* context, uint32_t readCookie, TsfEditRecord* record, CtfTextStore* store);
