// The text-services stand-in: the interfaces through which the input-method layer talks to
// input methods that offer compositions, candidate lists and reading strings as objects,
// as plain C++ classes with reference counts and interface queries. Objects come from
// TsfCreateInstance. This system has no text-services framework, so nothing is created
// unless a test has installed a provider (TsfTestHooks.h); callers then take their other
// path. The interfaces a client implements for the framework are in TsfClient.h.
// The window thread only: the framework calls back on the thread that activated it.
// Not here: any framework of our own, properties other than reading a range's value,
// embedded objects.
#pragma once

#include <cstdint>

#include "Platform/Tsf/TsfTypes.h"

// --- Objects --------------------------------------------------------------------------------

// The calling thread's use of the framework: TSF_E_FAIL without a provider. Each success
// is paired with a TsfUninitialize.
TSF_RESULT TsfInitialize();
void TsfUninitialize();
// A new object of class clsid, answering interface iid (one reference for the caller);
// TSF_E_CLASSNOTREG without a provider.
TSF_RESULT TsfCreateInstance(const TsfGuid& clsid, const TsfGuid& iid, void** out);

// Memory blocks handed over in media: zeroed; null when size is 0 or memory is short.
TsfGlobal* TsfGlobalAlloc(uint32_t size);
void TsfGlobalFree(TsfGlobal* global);
// Frees a medium's block (or releases its release object instead) and empties it.
void TsfReleaseMedium(TsfStgMedium* medium);

// --- Interfaces -----------------------------------------------------------------------------

class TsfUnknown {
public:
    // TSF_E_NOINTERFACE (and null) for an interface the object does not have.
    virtual TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;  // frees at 0

protected:
    virtual ~TsfUnknown() = default;
};

class TsfContext;
class TsfDocumentMgr;
class TsfProperty;
class TsfCompartmentMgr;

// Advising sinks: the cookie names the connection.
class TsfSource : public TsfUnknown {
public:
    virtual TSF_RESULT AdviseSink(const TsfGuid& iid, TsfUnknown* sink, uint32_t* cookie) = 0;
    virtual TSF_RESULT UnadviseSink(uint32_t cookie) = 0;
};

class TsfThreadMgr : public TsfUnknown {
public:
    virtual TSF_RESULT Deactivate() = 0;
    virtual TSF_RESULT CreateDocumentMgr(TsfDocumentMgr** out) = 0;
    // The document manager whose context takes the keyboard.
    virtual TSF_RESULT SetFocus(TsfDocumentMgr* documentMgr) = 0;
    virtual TSF_RESULT GetGlobalCompartment(TsfCompartmentMgr** out) = 0;
};

class TsfThreadMgrEx : public TsfUnknown {
public:
    virtual TSF_RESULT ActivateEx(uint32_t* clientId, uint32_t flags) = 0;
};

// Keys for the input method; *eaten tells whether it takes (or took) the key.
class TsfKeystrokeMgr : public TsfUnknown {
public:
    virtual TSF_RESULT TestKeyDown(uintptr_t wParam, intptr_t lParam, bool* eaten) = 0;
    virtual TSF_RESULT KeyDown(uintptr_t wParam, intptr_t lParam, bool* eaten) = 0;
    virtual TSF_RESULT TestKeyUp(uintptr_t wParam, intptr_t lParam, bool* eaten) = 0;
    virtual TSF_RESULT KeyUp(uintptr_t wParam, intptr_t lParam, bool* eaten) = 0;
};

// The window system's message pump, seen by the framework: *result as the pump's own calls
// give it (waiting: 1 a message, 0 the quit message, -1 none can arrive).
class TsfMessagePump : public TsfUnknown {
public:
    virtual TSF_RESULT PeekMessage(TsfMsg* msg, bool* result) = 0;
    virtual TSF_RESULT GetMessage(TsfMsg* msg, int32_t* result) = 0;
};

// Identifiers stand for small numbers (atoms) where a property holds them.
class TsfCategoryMgr : public TsfUnknown {
public:
    virtual TSF_RESULT RegisterGUID(const TsfGuid& guid, uint32_t* atom) = 0;
    virtual TSF_RESULT GetGUID(uint32_t atom, TsfGuid* guid) = 0;
};

// How an input method wants a run of its composition shown.
class TsfDisplayAttributeInfo : public TsfUnknown {
public:
    virtual TSF_RESULT GetAttributeInfo(TsfDisplayAttribute* attribute) = 0;
};

class TsfDisplayAttributeMgr : public TsfUnknown {
public:
    // The display attribute an input method registered under guid.
    virtual TSF_RESULT GetDisplayAttributeInfo(const TsfGuid& guid, TsfDisplayAttributeInfo** out) = 0;
};

class TsfInputProcessorProfiles : public TsfUnknown {
public:
    virtual TSF_RESULT GetCurrentLanguage(uint16_t* langId) = 0;
};

class TsfDocumentMgr : public TsfUnknown {
public:
    // A context over `store` (a text store's object) for the client; editCookie names it
    // in edit sessions.
    virtual TSF_RESULT CreateContext(uint32_t clientId, uint32_t flags, TsfUnknown* store, TsfContext** out,
                                     uint32_t* editCookie) = 0;
    virtual TSF_RESULT Push(TsfContext* context) = 0;
    virtual TSF_RESULT Pop(uint32_t flags) = 0;
};

// A context: its sinks through TsfSource, its compositions through
// TsfContextOwnerCompositionServices, what its text carries through its properties.
class TsfContext : public TsfUnknown {
public:
    virtual TSF_RESULT GetProperty(const TsfGuid& guid, TsfProperty** out) = 0;
};

class TsfComposition : public TsfUnknown {};

class TsfContextOwnerCompositionServices : public TsfUnknown {
public:
    // Null ends every composition of the context.
    virtual TSF_RESULT TerminateComposition(TsfComposition* composition) = 0;
};

// A range of a context's text; its character positions through TsfRangeAcp.
class TsfRange : public TsfUnknown {};

class TsfRangeAcp : public TsfUnknown {
public:
    virtual TSF_RESULT GetExtent(int32_t* start, int32_t* length) = 0;
};

class TsfCompositionView : public TsfUnknown {
public:
    virtual TSF_RESULT GetRange(TsfRange** out) = 0;
};

// Ranges one at a time: TSF_OK while it gave as many as asked for, TSF_FALSE at the end.
class TsfEnumRanges : public TsfUnknown {
public:
    virtual TSF_RESULT Next(uint32_t count, TsfRange** ranges, uint32_t* fetched) = 0;
};

// A property of a context's text: the ranges that carry a value, read with the cookie of
// the edit session that may read them.
class TsfProperty : public TsfUnknown {
public:
    // The ranges with a value that lie within target (null: the whole text).
    virtual TSF_RESULT EnumRanges(uint32_t editCookie, TsfEnumRanges** out, TsfRange* target) = 0;
    virtual TSF_RESULT GetValue(uint32_t editCookie, TsfRange* range, TsfVariant* value) = 0;
};

// What an edit session changed.
class TsfEditRecord : public TsfUnknown {
public:
    // The ranges whose text (with TSF_GTP_INCL_TEXT) or any of the count properties changed.
    virtual TSF_RESULT GetTextAndPropertyUpdates(uint32_t flags, const TsfGuid* properties, uint32_t count,
                                                 TsfEnumRanges** out) = 0;
};

class TsfCompartment : public TsfUnknown {
public:
    virtual TSF_RESULT GetValue(TsfVariant* value) = 0;  // TSF_VT_EMPTY while never set
};

class TsfCompartmentMgr : public TsfUnknown {
public:
    virtual TSF_RESULT GetCompartment(const TsfGuid& guid, TsfCompartment** out) = 0;
};

// --- UI elements ------------------------------------------------------------------------------

class TsfUIElement : public TsfUnknown {
public:
    virtual TSF_RESULT GetGUID(TsfGuid* guid) = 0;
};

class TsfUIElementMgr : public TsfUnknown {
public:
    virtual TSF_RESULT GetUIElement(uint32_t id, TsfUIElement** out) = 0;
};

class TsfCandidateListUIElement : public TsfUIElement {
public:
    virtual TSF_RESULT GetUpdatedFlags(uint32_t* flags) = 0;  // TSF_CLUIE_*
    virtual TSF_RESULT GetCount(uint32_t* count) = 0;
    virtual TSF_RESULT GetSelection(uint32_t* index) = 0;
    // Copies at most dstChars characters of candidate `index` (no terminator added);
    // *chars = the characters copied.
    virtual TSF_RESULT GetString(uint32_t index, char16_t* dst, uint32_t dstChars, uint32_t* chars) = 0;
    // The first candidate of each page: with a null index (or size 0) only *pageCount.
    virtual TSF_RESULT GetPageIndex(uint32_t* index, uint32_t size, uint32_t* pageCount) = 0;
    virtual TSF_RESULT SetPageIndex(const uint32_t* index, uint32_t pageCount) = 0;
    virtual TSF_RESULT GetCurrentPage(uint32_t* page) = 0;
};

class TsfCandidateListBehavior : public TsfUnknown {
public:
    virtual TSF_RESULT SetSelection(uint32_t index) = 0;
    virtual TSF_RESULT Finalize() = 0;
    virtual TSF_RESULT Abort() = 0;
};

class TsfReadingInformationUIElement : public TsfUIElement {
public:
    // As the candidate list's GetString, for the reading string.
    virtual TSF_RESULT GetString(char16_t* dst, uint32_t dstChars, uint32_t* chars) = 0;
    virtual TSF_RESULT GetErrorIndex(uint32_t* index) = 0;
    virtual TSF_RESULT IsVerticalOrderPreferred(bool* vertical) = 0;
};
