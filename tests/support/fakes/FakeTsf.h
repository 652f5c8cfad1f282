// A scripted text-services framework for the input-method layer's tests: one thread
// manager with its keystroke manager, pump, sources, UI-element and compartment managers,
// two document managers whose context keeps the client's text store, the compartments, a
// candidate list, a reading element, and the display attributes of an edit session (the
// ranges it changed, the attribute property's runs and their values). Objects count references but are owned by the
// fake, so a test can check that the client gave every reference back. What the client
// asks of it is written to the call log (support/CallLog.h).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/Tsf/TsfClient.h"
#include "Platform/Tsf/TsfTestHooks.h"

struct FakeTsf;

// Reference counting shared by every fake object.
template <typename... Ifaces>
class FakeTsfObject : public Ifaces... {
public:
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    uint32_t refs = 0;
};

class FakeTsfRange final : public FakeTsfObject<TsfRange, TsfRangeAcp> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT GetExtent(int32_t* start, int32_t* length) override;
    int32_t start = 0, length = 0;
};

// Hands out its ranges in order, from the first again each time it is handed out.
class FakeTsfEnumRanges final : public FakeTsfObject<TsfEnumRanges> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT Next(uint32_t count, TsfRange** ranges, uint32_t* fetched) override;
    std::vector<FakeTsfRange*> ranges;
    size_t next = 0;
};

// The attribute property: runs with their values. EnumRanges gives the runs that overlap
// the target range (as they are, not cut to it).
class FakeTsfProperty final : public FakeTsfObject<TsfProperty> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT EnumRanges(uint32_t editCookie, TsfEnumRanges** out, TsfRange* target) override;
    TSF_RESULT GetValue(uint32_t editCookie, TsfRange* range, TsfVariant* value) override;
    // Adds a run [start, start + length) holding value.
    void Add(int32_t start, int32_t length, TsfVariant value);
    std::deque<FakeTsfRange> runs;
    std::vector<TsfVariant> values;
    FakeTsfEnumRanges enumerator;
    bool failValue = false;  // GetValue fails
};

// An edit session's record: the ranges whose text or attributes changed.
class FakeTsfEditRecord final : public FakeTsfObject<TsfEditRecord> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT GetTextAndPropertyUpdates(uint32_t flags, const TsfGuid* properties, uint32_t count,
                                         TsfEnumRanges** out) override;
    void Add(int32_t start, int32_t length);
    std::deque<FakeTsfRange> changed;
    FakeTsfEnumRanges enumerator;
};

class FakeTsfDisplayAttributeInfo final : public FakeTsfObject<TsfDisplayAttributeInfo> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT GetAttributeInfo(TsfDisplayAttribute* attribute) override;
    int32_t attr = 0;  // of the identifier last asked for
};

class FakeTsfView final : public FakeTsfObject<TsfCompositionView> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT GetRange(TsfRange** out) override;
    FakeTsfRange range;
};

class FakeTsfCompartment final : public FakeTsfObject<TsfCompartment, TsfSource> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT GetValue(TsfVariant* value) override;
    TSF_RESULT AdviseSink(const TsfGuid& iid, TsfUnknown* sink, uint32_t* cookie) override;
    TSF_RESULT UnadviseSink(uint32_t cookie) override;
    // Sets the value and tells the advised sink.
    void Set(TsfVariant value);
    TsfGuid guid = {};
    TsfVariant value = {TSF_VT_EMPTY, 0};
    TsfCompartmentEventSink* sink = nullptr;
};

class FakeTsfAcpSink final : public FakeTsfObject<TsfTextStoreAcpSink, TsfTextStoreAcpServices> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT OnLayoutChange(uint32_t code, uint32_t view) override;
    TSF_RESULT OnLockGranted(uint32_t flags) override;
    // Runs inside each granted lock (with the flags), then is kept for the next grant.
    std::function<void(uint32_t)> onGrant;
};

class FakeTsfContext final : public FakeTsfObject<TsfContext, TsfSource, TsfContextOwnerCompositionServices> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT AdviseSink(const TsfGuid& iid, TsfUnknown* sink, uint32_t* cookie) override;
    TSF_RESULT UnadviseSink(uint32_t cookie) override;
    TSF_RESULT TerminateComposition(TsfComposition* composition) override;
    TSF_RESULT GetProperty(const TsfGuid& guid, TsfProperty** out) override;
    TsfTextStoreAcp* store = nullptr;  // the client's store, while the context lives
    TsfTextEditSink* editSink = nullptr;
    FakeTsfAcpSink acpSink;
};

class FakeTsfDocumentMgr final : public FakeTsfObject<TsfDocumentMgr> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT CreateContext(uint32_t clientId, uint32_t flags, TsfUnknown* store, TsfContext** out,
                             uint32_t* editCookie) override;
    TSF_RESULT Push(TsfContext* context) override;
    TSF_RESULT Pop(uint32_t flags) override;
    const char* name = "";
    FakeTsfContext context;
};

class FakeTsfCandidates final : public FakeTsfObject<TsfCandidateListUIElement, TsfCandidateListBehavior> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT GetGUID(TsfGuid* guid) override;
    TSF_RESULT GetUpdatedFlags(uint32_t* flags) override;
    TSF_RESULT GetCount(uint32_t* count) override;
    TSF_RESULT GetSelection(uint32_t* index) override;
    TSF_RESULT GetString(uint32_t index, char16_t* dst, uint32_t dstChars, uint32_t* chars) override;
    TSF_RESULT GetPageIndex(uint32_t* index, uint32_t size, uint32_t* pageCount) override;
    TSF_RESULT SetPageIndex(const uint32_t* index, uint32_t pageCount) override;
    TSF_RESULT GetCurrentPage(uint32_t* page) override;
    TSF_RESULT SetSelection(uint32_t index) override;
    TSF_RESULT Finalize() override;
    TSF_RESULT Abort() override;
    TsfGuid guid = {};
    uint32_t flags = TSF_CLUIE_STRING;
    std::vector<std::u16string> strings;
    std::vector<uint32_t> pageStarts;
    uint32_t page = 0;
    int32_t selection = 0;  // -1: GetSelection fails
};

class FakeTsfReading final : public FakeTsfObject<TsfReadingInformationUIElement> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT GetGUID(TsfGuid* guid) override;
    TSF_RESULT GetString(char16_t* dst, uint32_t dstChars, uint32_t* chars) override;
    TSF_RESULT GetErrorIndex(uint32_t* index) override;
    TSF_RESULT IsVerticalOrderPreferred(bool* vertical) override;
    std::u16string text;
    bool vertical = false;
    uint32_t errorIndex = 0;
};

class FakeTsfThreadMgr final : public FakeTsfObject<TsfThreadMgr, TsfThreadMgrEx, TsfKeystrokeMgr, TsfMessagePump,
                                                    TsfSource, TsfUIElementMgr, TsfCompartmentMgr> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT Deactivate() override;
    TSF_RESULT CreateDocumentMgr(TsfDocumentMgr** out) override;
    TSF_RESULT SetFocus(TsfDocumentMgr* documentMgr) override;
    TSF_RESULT GetGlobalCompartment(TsfCompartmentMgr** out) override;
    TSF_RESULT ActivateEx(uint32_t* clientId, uint32_t flags) override;
    TSF_RESULT TestKeyDown(uintptr_t wParam, intptr_t lParam, bool* eaten) override;
    TSF_RESULT KeyDown(uintptr_t wParam, intptr_t lParam, bool* eaten) override;
    TSF_RESULT TestKeyUp(uintptr_t wParam, intptr_t lParam, bool* eaten) override;
    TSF_RESULT KeyUp(uintptr_t wParam, intptr_t lParam, bool* eaten) override;
    TSF_RESULT PeekMessage(TsfMsg* msg, bool* result) override;
    TSF_RESULT GetMessage(TsfMsg* msg, int32_t* result) override;
    TSF_RESULT AdviseSink(const TsfGuid& iid, TsfUnknown* sink, uint32_t* cookie) override;
    TSF_RESULT UnadviseSink(uint32_t cookie) override;
    TSF_RESULT GetUIElement(uint32_t id, TsfUIElement** out) override;
    TSF_RESULT GetCompartment(const TsfGuid& guid, TsfCompartment** out) override;
    uint32_t documentMgrs = 0;
    TsfUIElementSink* uiSink = nullptr;
    TsfProfileActivationSink* profileSink = nullptr;
    std::deque<TsfMsg> messages;  // what the pump gives, in order
    std::vector<uintptr_t> eatenKeys;
    bool failActivate = false;
};

class FakeTsfCategoryMgr final : public FakeTsfObject<TsfCategoryMgr> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT RegisterGUID(const TsfGuid& guid, uint32_t* atom) override;
    // An atom the display-attribute manager knows stands for the identifier {atom-0-0-...};
    // any other atom is refused.
    TSF_RESULT GetGUID(uint32_t atom, TsfGuid* guid) override;
};

class FakeTsfDisplayAttributeMgr final : public FakeTsfObject<TsfDisplayAttributeMgr> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT GetDisplayAttributeInfo(const TsfGuid& guid, TsfDisplayAttributeInfo** out) override;
    std::map<uint32_t, int32_t> attrOfAtom;  // the display attributes input methods registered
    FakeTsfDisplayAttributeInfo info;
};

class FakeTsfProfiles final : public FakeTsfObject<TsfInputProcessorProfiles> {
public:
    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    TSF_RESULT GetCurrentLanguage(uint16_t* langId) override;
    uint16_t langId = 0x0411;
};

struct FakeTsf {
    FakeTsfThreadMgr threadMgr;
    FakeTsfCategoryMgr categoryMgr;
    FakeTsfDisplayAttributeMgr displayAttributeMgr;
    FakeTsfProfiles profiles;
    FakeTsfDocumentMgr documentMgrs[2];  // the first made is the real one
    FakeTsfCompartment openClose, koreanMode;
    FakeTsfCandidates candidates;        // UI element 1
    FakeTsfReading reading;              // UI element 2
    FakeTsfProperty attributes;          // the context's attribute property
    FakeTsfEditRecord editRecord;        // for the test to pass to the edit sink
    const TsfGuid* failClass = nullptr;  // creating this class fails

    // References the client still holds on the fake's objects (0 once it let go of all).
    uint32_t HeldReferences() const;
};

// Installs a new fake as the framework's provider; Uninstall removes and frees it.
FakeTsf& FakeTsfInstall();
void FakeTsfUninstall();
