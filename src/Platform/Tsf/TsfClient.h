// The text-services stand-in's other half (Tsf.h): the interfaces a client of the framework
// implements and hands to it (sinks, the text store, data objects). The framework calls them
// on the thread that activated it.
#pragma once

#include <cstdint>

#include "Platform/Tsf/Tsf.h"

// --- Sinks and objects the client implements ---------------------------------------------------

class TsfUIElementSink : public TsfUnknown {
public:
    // The client answers through *show: false means it draws the element itself. The id ties the
    // later update and end calls to this element.
    virtual TSF_RESULT BeginUIElement(uint32_t id, bool* show) = 0;
    virtual TSF_RESULT UpdateUIElement(uint32_t id) = 0;
    virtual TSF_RESULT EndUIElement(uint32_t id) = 0;
};

class TsfProfileActivationSink : public TsfUnknown {
public:
    // TSF_IPSINK_FLAG_ACTIVE in flags marks a profile being switched on; without that bit the call
    // reports one being left, so test it before taking the profile as current.
    virtual TSF_RESULT OnActivated(uint32_t profileType, uint16_t langId, const TsfGuid& clsid, const TsfGuid& category,
                                   const TsfGuid& profile, uint32_t layout, uint32_t flags) = 0;
};

class TsfTextEditSink : public TsfUnknown {
public:
    // The cookie gives read access for this call only; use the record inside the call and keep
    // neither.
    virtual TSF_RESULT OnEndEdit(TsfContext* context, uint32_t readCookie, TsfEditRecord* record) = 0;
};

class TsfCompartmentEventSink : public TsfUnknown {
public:
    // Carries only the compartment's identifier, so the receiver has to read the new value back
    // itself.
    virtual TSF_RESULT OnChange(const TsfGuid& guid) = 0;
};

class TsfContextOwnerCompositionSink : public TsfUnknown {
public:
    // *ok is the client's answer: false refuses the composition.
    virtual TSF_RESULT OnStartComposition(TsfCompositionView* view, bool* ok) = 0;
    virtual TSF_RESULT OnUpdateComposition(TsfCompositionView* view, TsfRange* newRange) = 0;
    virtual TSF_RESULT OnEndComposition(TsfCompositionView* view) = 0;
};

// The framework's side of a text store.
class TsfTextStoreAcpSink : public TsfUnknown {
public:
    virtual TSF_RESULT OnLayoutChange(uint32_t code, uint32_t view) = 0;
    // The lock lasts exactly as long as this call: the framework makes its reads and writes of the
    // store from inside it, and the store takes the lock back on return.
    virtual TSF_RESULT OnLockGranted(uint32_t flags) = 0;
};
class TsfTextStoreAcpServices : public TsfUnknown {};

class TsfDataObject : public TsfUnknown {
public:
    virtual TSF_RESULT GetData(const TsfFormatEtc* format, TsfStgMedium* medium) = 0;
    // Unlike GetData, the caller supplies the medium and its memory; TSF_E_MEDIUMFULL is the
    // result for data that does not fit.
    virtual TSF_RESULT GetDataHere(const TsfFormatEtc* format, TsfStgMedium* medium) = 0;
    virtual TSF_RESULT QueryGetData(const TsfFormatEtc* format) = 0;
    // TSF_S_SAMEFORMATETC is positive, so TsfFailed does not catch it; compare for it by value.
    virtual TSF_RESULT GetCanonicalFormatEtc(const TsfFormatEtc* in, TsfFormatEtc* out) = 0;
    // With release true the object takes over the medium and must free it; with false the caller
    // still owns it.
    virtual TSF_RESULT SetData(const TsfFormatEtc* format, TsfStgMedium* medium, bool release) = 0;
    virtual TSF_RESULT EnumFormatEtc(uint32_t direction, TsfUnknown** out) = 0;
    virtual TSF_RESULT DAdvise(const TsfFormatEtc* format, uint32_t flags, TsfUnknown* sink, uint32_t* cookie) = 0;
    virtual TSF_RESULT DUnadvise(uint32_t cookie) = 0;
    virtual TSF_RESULT EnumDAdvise(TsfUnknown** out) = 0;
};

// A text store over character positions; view 0 is its only view. Its calls that read
// need a read lock, the ones that write a read/write lock, granted through RequestLock.
class TsfTextStoreAcp : public TsfUnknown {
public:
    // One sink at a time: TSF_E_ADVISELIMIT answers a different second one. The mask selects the
    // notifications wanted.
    virtual TSF_RESULT AdviseSink(const TsfGuid& iid, TsfUnknown* sink, uint32_t mask) = 0;
    virtual TSF_RESULT UnadviseSink(TsfUnknown* sink) = 0;
    // Two results: the return value tells whether the request itself was valid, *result how the
    // lock went: what OnLockGranted returned, TSF_S_ASYNC for a later grant, or TSF_E_SYNCHRONOUS.
    // TSF_LF_READWRITE (6) contains the TSF_LF_READ bit (2), so a write lock is tested with (flags
    // & 6) == 6.
    virtual TSF_RESULT RequestLock(uint32_t flags, TSF_RESULT* result) = 0;
    virtual TSF_RESULT GetStatus(TsfStatus* status) = 0;
    virtual TSF_RESULT QueryInsert(int32_t start, int32_t end, uint32_t chars, int32_t* outStart, int32_t* outEnd) = 0;
    // TSF_DEFAULT_SELECTION may stand in for an index; *fetched tells how many entries of out were
    // filled.
    virtual TSF_RESULT GetSelection(uint32_t index, uint32_t count, TsfSelection* out, uint32_t* fetched) = 0;
    virtual TSF_RESULT SetSelection(uint32_t count, const TsfSelection* selection) = 0;
    // end -1: the end of the text; *next: the position after the last character copied.
    virtual TSF_RESULT GetText(int32_t start, int32_t end, char16_t* buffer, uint32_t size, uint32_t* chars,
                               TsfRunInfo* runs, uint32_t runSize, uint32_t* runCount, int32_t* next) = 0;
    // Replaces start to end and reports the move in *change: four units put over 2..5 give start
    // 2, oldEnd 5, newEnd 6.
    virtual TSF_RESULT SetText(uint32_t flags, int32_t start, int32_t end, const char16_t* text, uint32_t chars,
                               TsfTextChange* change) = 0;
    virtual TSF_RESULT GetFormattedText(int32_t start, int32_t end, TsfDataObject** out) = 0;
    virtual TSF_RESULT GetEmbedded(int32_t pos, const TsfGuid& service, const TsfGuid& iid, TsfUnknown** out) = 0;
    virtual TSF_RESULT QueryInsertEmbedded(const TsfGuid* service, const TsfFormatEtc* format, bool* insertable) = 0;
    virtual TSF_RESULT InsertEmbedded(uint32_t flags, int32_t start, int32_t end, TsfDataObject* object,
                                      TsfTextChange* change) = 0;
    // TSF_IAS_QUERYONLY reports the range the text would take and changes nothing; TSF_IAS_NOQUERY
    // inserts without reporting the range.
    virtual TSF_RESULT InsertTextAtSelection(uint32_t flags, const char16_t* text, uint32_t chars, int32_t* start,
                                             int32_t* end, TsfTextChange* change) = 0;
    virtual TSF_RESULT InsertEmbeddedAtSelection(uint32_t flags, TsfDataObject* object, int32_t* start, int32_t* end,
                                                 TsfTextChange* change) = 0;
    virtual TSF_RESULT RequestSupportedAttrs(uint32_t flags, uint32_t count, const TsfGuid* ids) = 0;
    virtual TSF_RESULT RequestAttrsAtPosition(int32_t pos, uint32_t count, const TsfGuid* ids, uint32_t flags) = 0;
    virtual TSF_RESULT RequestAttrsTransitioningAtPosition(int32_t pos, uint32_t count, const TsfGuid* ids,
                                                           uint32_t flags) = 0;
    virtual TSF_RESULT FindNextAttrTransition(int32_t start, int32_t halt, uint32_t count, const TsfGuid* ids,
                                              uint32_t flags, int32_t* next, bool* found, int32_t* offset) = 0;
    // Collects the values gathered by the preceding attribute request, so it has meaning only
    // after one of those calls.
    virtual TSF_RESULT RetrieveRequestedAttrs(uint32_t count, TsfAttrVal* values, uint32_t* fetched) = 0;
    // Positions count from 0, so the end is also the text's length.
    virtual TSF_RESULT GetEndACP(int32_t* end) = 0;
    virtual TSF_RESULT GetActiveView(uint32_t* view) = 0;
    virtual TSF_RESULT GetACPFromPoint(uint32_t view, int32_t x, int32_t y, uint32_t flags, int32_t* pos) = 0;
    // Screen pixels; *clipped when the range is not wholly inside the window.
    virtual TSF_RESULT GetTextExt(uint32_t view, int32_t start, int32_t end, TsfRect* rect, bool* clipped) = 0;
    virtual TSF_RESULT GetScreenExt(uint32_t view, TsfRect* rect) = 0;
    virtual TSF_RESULT GetWnd(uint32_t view, void** window) = 0;
};
