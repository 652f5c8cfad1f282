/*
 * Plays the text-services framework in-process: the installed provider answers every creation
 * request from one heap-allocated FakeTsf, and clients receive pointers to its members.
 * FakeTsfInstall must come first, because CreateInstance and several methods find the shared state
 * through s_fake. Handing out an object raises its count and Release only lowers it, so
 * HeldReferences can show what a client kept. Tests script the answers by setting fields, while
 * many of the client's calls go to the call log. Sinks are kept one to a slot, from AdviseSink
 * until UnadviseSink with the matching cookie.
 */
#include "support/fakes/FakeTsf.h"

#include <cstdio>

#include "support/CallLog.h"

namespace {

// Null unless a fake is installed. Objects also use it to reach their siblings, as a context does
// to hand out the attribute property.
FakeTsf* s_fake = nullptr;

// Hands out `object` as the interface the caller asked for, or refuses.
template <typename Iface, typename Object>
TSF_RESULT Give(Object* object, void** out) {
    // An object with several interface bases has a different address for each, so the cast must
    // happen before the pointer is stored through void**.
    Iface* iface = static_cast<Iface*>(object);
    iface->AddRef();
    *out = iface;
    return TSF_OK;
}

// Clears the out pointer because COM's QueryInterface contract asks for null when the interface is
// not supported.
TSF_RESULT Refuse(void** out) {
    *out = nullptr;
    return TSF_E_NOINTERFACE;
}

std::string Hex(uint64_t value) {
    // The longest result is "0x", 16 digits and the terminator, 19 characters in all, so 24 is
    // enough.
    char text[24];
    snprintf(text, sizeof text, "0x%llX", (unsigned long long)value);
    return text;
}

// Each class maps to one member of the installed fake, so creating a class twice gives the same
// object with a higher count.
TSF_RESULT CreateInstance(const TsfGuid& clsid, const TsfGuid& iid, void** out) {
    FakeTsf& f = *s_fake;
    // Tested before the known classes, so a test can make one of them fail while the others still
    // work.
    if (f.failClass && *f.failClass == clsid) return TSF_E_FAIL;
    if (clsid == TSF_CLSID_THREAD_MGR) return f.threadMgr.QueryInterface(iid, out);
    if (clsid == TSF_CLSID_CATEGORY_MGR) return f.categoryMgr.QueryInterface(iid, out);
    if (clsid == TSF_CLSID_DISPLAY_ATTRIBUTE_MGR) return f.displayAttributeMgr.QueryInterface(iid, out);
    if (clsid == TSF_CLSID_INPUT_PROCESSOR_PROFILES) return f.profiles.QueryInterface(iid, out);
    return TSF_E_CLASSNOTREG;
}

// Has static storage, so the address given to TsfInstall stays valid across installs.
const TsfProvider PROVIDER = {CreateInstance};

}  // namespace

FakeTsf& FakeTsfInstall() {
    // Drops an earlier fake first, so each install starts with zero counts, no sinks and default
    // answers.
    FakeTsfUninstall();
    s_fake = new FakeTsf();
    // The names tell the two managers apart in the call log, as in "CreateContext real client 7".
    s_fake->documentMgrs[0].name = "real";
    s_fake->documentMgrs[1].name = "empty";
    // Set passes this identifier to the sink's OnChange, so it has to agree with the one
    // GetCompartment matches for the same member.
    s_fake->openClose.guid = TSF_GUID_COMPARTMENT_KEYBOARD_OPENCLOSE;
    s_fake->koreanMode.guid = TSF_GUID_COMPARTMENT_KOREAN_MODE;
    TsfInstall(&PROVIDER);
    return *s_fake;
}

void FakeTsfUninstall() {
    // The provider is withdrawn before the object is freed, because CreateInstance dereferences
    // s_fake. With no fake installed the delete acts on null and does nothing.
    TsfInstall(nullptr);
    delete s_fake;
    s_fake = nullptr;
}

namespace {
// Every range carries its own count, since enumerators hand them out one by one.
uint32_t RangeReferences(const std::deque<FakeTsfRange>& ranges) {
    uint32_t refs = 0;
    for (const FakeTsfRange& range : ranges) refs += range.refs;
    return refs;
}
}  // namespace

uint32_t FakeTsf::HeldReferences() const {
    // Enumerators, the attribute info and the single ranges are added separately from the objects
    // that gave them out: a client that releases the property but keeps its enumerator still shows
    // up here.
    return threadMgr.refs + categoryMgr.refs + displayAttributeMgr.refs + profiles.refs + documentMgrs[0].refs +
           documentMgrs[1].refs + documentMgrs[0].context.refs + openClose.refs + koreanMode.refs + candidates.refs +
           reading.refs + attributes.refs + attributes.enumerator.refs + editRecord.refs + editRecord.enumerator.refs +
           displayAttributeMgr.info.refs + RangeReferences(attributes.runs) + RangeReferences(editRecord.changed);
}

// --- Ranges and compositions -------------------------------------------------------------

TSF_RESULT FakeTsfRange::QueryInterface(const TsfGuid& iid, void** out) {
    // The unknown interface is answered through the same base each time, because COM compares that
    // pointer to tell whether two interfaces belong to one object.
    if (iid == TSF_IID_UNKNOWN) return Give<TsfRange>(this, out);
    if (iid == TSF_IID_RANGE_ACP) return Give<TsfRangeAcp>(this, out);
    return Refuse(out);
}

// The second value is a length, not an end position: a range over characters 2 to 4 reports 2 and
// 3.
TSF_RESULT FakeTsfRange::GetExtent(int32_t* s, int32_t* l) {
    *s = start;
    *l = length;
    return TSF_OK;
}

TSF_RESULT FakeTsfView::QueryInterface(const TsfGuid& iid, void** out) {
    return iid == TSF_IID_UNKNOWN ? Give<TsfCompositionView>(this, out) : Refuse(out);
}

TSF_RESULT FakeTsfView::GetRange(TsfRange** out) {
    // The reference is counted on the embedded range, not on the view, so the client releases the
    // two independently.
    range.AddRef();
    *out = &range;
    return TSF_OK;
}

// --- Display attributes ------------------------------------------------------------------------

TSF_RESULT FakeTsfEnumRanges::QueryInterface(const TsfGuid& iid, void** out) {
    return iid == TSF_IID_UNKNOWN ? Give<TsfEnumRanges>(this, out) : Refuse(out);
}

// Continues from where the last call stopped and adds a reference to each range for the caller to
// release. With three ranges and a count of 2, the first call gives two and TSF_OK, the second
// gives one and TSF_FALSE, and later ones give none and TSF_FALSE.
TSF_RESULT FakeTsfEnumRanges::Next(uint32_t count, TsfRange** out, uint32_t* fetched) {
    *fetched = 0;
    while (*fetched < count && next < ranges.size()) {
        FakeTsfRange* range = ranges[next++];
        range->AddRef();
        out[(*fetched)++] = range;
    }
    return *fetched == count ? TSF_OK : TSF_FALSE;
}

namespace {
// Hands out `e` over `ranges` from the first.
TSF_RESULT GiveRanges(FakeTsfEnumRanges& e, std::vector<FakeTsfRange*> ranges, TsfEnumRanges** out) {
    // The property and the edit record each embed a single enumerator, so a new request replaces
    // the ranges and position seen through a pointer handed out earlier. Finish one enumeration
    // before starting the next.
    e.ranges = std::move(ranges);
    e.next = 0;
    e.AddRef();
    *out = &e;
    return TSF_OK;
}
}  // namespace

TSF_RESULT FakeTsfProperty::QueryInterface(const TsfGuid& iid, void** out) {
    return iid == TSF_IID_UNKNOWN ? Give<TsfProperty>(this, out) : Refuse(out);
}

// runs and values are parallel: GetValue pairs them by index, so both must grow together.
void FakeTsfProperty::Add(int32_t start, int32_t length, TsfVariant value) {
    // A deque keeps its elements in place when it grows at the end, so range pointers already held
    // by the enumerator or a client stay valid.
    runs.emplace_back();
    runs.back().start = start;
    runs.back().length = length;
    values.push_back(value);
}

TSF_RESULT FakeTsfProperty::EnumRanges(uint32_t editCookie, TsfEnumRanges** out, TsfRange* target) {
    *out = nullptr;
    CallLogAdd("EnumRanges cookie " + std::to_string(editCookie));
    // A null target selects every run. Any other target must be one of the fake's own ranges, as
    // the downcast is not checked.
    const FakeTsfRange* t = static_cast<FakeTsfRange*>(target);
    std::vector<FakeTsfRange*> within;
    // Both spans are half-open, so touching is not overlapping. For a target [2, 5), run [0, 3)
    // counts because 0 < 5 and 2 < 3, while run [5, 6) does not because 5 < 5 is false.
    for (FakeTsfRange& run : runs)
        if (!t || (run.start < t->start + t->length && t->start < run.start + run.length)) within.push_back(&run);
    return GiveRanges(enumerator, std::move(within), out);
}

TSF_RESULT FakeTsfProperty::GetValue(uint32_t, TsfRange* range, TsfVariant* value) {
    if (failValue) return TSF_E_FAIL;
    // A run is recognised by its address, not its extent: another range with the same start and
    // length is refused, so clients must pass a range that EnumRanges gave them.
    for (size_t i = 0; i < runs.size(); ++i) {
        if (static_cast<TsfRange*>(&runs[i]) != range) continue;
        *value = values[i];
        return TSF_OK;
    }
    return TSF_E_INVALIDARG;
}

TSF_RESULT FakeTsfEditRecord::QueryInterface(const TsfGuid& iid, void** out) {
    return iid == TSF_IID_UNKNOWN ? Give<TsfEditRecord>(this, out) : Refuse(out);
}

// Records only the span. The values a client then reads come from the attribute property, so a
// test usually fills both.
void FakeTsfEditRecord::Add(int32_t start, int32_t length) {
    changed.emplace_back();
    changed.back().start = start;
    changed.back().length = length;
}

TSF_RESULT FakeTsfEditRecord::GetTextAndPropertyUpdates(uint32_t flags, const TsfGuid* properties, uint32_t count,
                                                        TsfEnumRanges** out) {
    *out = nullptr;
    // Exactly one property, the attribute one, is accepted. A refused request returns before the
    // log entry is written.
    if (count != 1 || !properties || properties[0] != TSF_GUID_PROP_ATTRIBUTE) return TSF_E_INVALIDARG;
    CallLogAdd("GetTextAndPropertyUpdates " + std::to_string(flags));
    std::vector<FakeTsfRange*> ranges;
    // Every changed range is returned whatever the flags say; they are only logged for the test to
    // check.
    for (FakeTsfRange& range : changed) ranges.push_back(&range);
    return GiveRanges(enumerator, std::move(ranges), out);
}

TSF_RESULT FakeTsfDisplayAttributeInfo::QueryInterface(const TsfGuid& iid, void** out) {
    return iid == TSF_IID_UNKNOWN ? Give<TsfDisplayAttributeInfo>(this, out) : Refuse(out);
}

TSF_RESULT FakeTsfDisplayAttributeInfo::GetAttributeInfo(TsfDisplayAttribute* attribute) {
    // Only this field is written, so the rest of the caller's structure keeps its earlier
    // contents.
    attribute->attr = attr;
    return TSF_OK;
}

// --- Compartments ----------------------------------------------------------------------------

TSF_RESULT FakeTsfCompartment::QueryInterface(const TsfGuid& iid, void** out) {
    if (iid == TSF_IID_UNKNOWN) return Give<TsfCompartment>(this, out);
    if (iid == TSF_IID_SOURCE) return Give<TsfSource>(this, out);
    return Refuse(out);
}

TSF_RESULT FakeTsfCompartment::GetValue(TsfVariant* v) {
    *v = value;
    return TSF_OK;
}

TSF_RESULT FakeTsfCompartment::AdviseSink(const TsfGuid& iid, TsfUnknown* s, uint32_t* cookie) {
    // There is one slot, so a second sink is refused until the first is unadvised. A wrong
    // interface gets the same error.
    if (sink || iid != TSF_IID_COMPARTMENT_EVENT_SINK) return TSF_E_ADVISELIMIT;
    void* p = nullptr;
    // The query asks the client's object for the sink interface, and the reference it yields is
    // the one UnadviseSink gives back.
    if (TsfFailed(s->QueryInterface(iid, &p))) return TSF_E_INVALIDARG;
    // The cast from void* is valid because p was obtained for exactly this interface, which the
    // first check guarantees.
    sink = (TsfCompartmentEventSink*)p;
    *cookie = 5;
    return TSF_OK;
}

TSF_RESULT FakeTsfCompartment::UnadviseSink(uint32_t cookie) {
    // The cookie must be the 5 that AdviseSink handed out. Unadvising twice fails the second time,
    // as the sink is null by then.
    if (!sink || cookie != 5) return TSF_E_NOCONNECTION;
    sink->Release();
    sink = nullptr;
    return TSF_OK;
}

void FakeTsfCompartment::Set(TsfVariant v) {
    // Stored before the sink is told, so a client that calls GetValue inside OnChange reads the
    // new value. The sink is told even when the value is unchanged.
    value = v;
    if (sink) sink->OnChange(guid);
}

// --- Contexts and document managers ------------------------------------------------------------

TSF_RESULT FakeTsfAcpSink::QueryInterface(const TsfGuid& iid, void** out) {
    if (iid == TSF_IID_UNKNOWN || iid == TSF_IID_TEXT_STORE_ACP_SINK) return Give<TsfTextStoreAcpSink>(this, out);
    if (iid == TSF_IID_TEXT_STORE_ACP_SERVICES) return Give<TsfTextStoreAcpServices>(this, out);
    return Refuse(out);
}

TSF_RESULT FakeTsfAcpSink::OnLayoutChange(uint32_t code, uint32_t view) {
    CallLogAdd("OnLayoutChange " + std::to_string(code) + " " + std::to_string(view));
    return TSF_OK;
}

TSF_RESULT FakeTsfAcpSink::OnLockGranted(uint32_t flags) {
    // Logged before onGrant runs, so whatever the client does inside the lock follows this entry
    // in the log.
    CallLogAdd("OnLockGranted " + std::to_string(flags));
    // Calling an empty std::function throws, so a grant with no script set is just logged.
    if (onGrant) onGrant(flags);
    return TSF_OK;
}

TSF_RESULT FakeTsfContext::QueryInterface(const TsfGuid& iid, void** out) {
    if (iid == TSF_IID_UNKNOWN) return Give<TsfContext>(this, out);
    if (iid == TSF_IID_SOURCE) return Give<TsfSource>(this, out);
    if (iid == TSF_IID_CONTEXT_OWNER_COMPOSITION_SERVICES) return Give<TsfContextOwnerCompositionServices>(this, out);
    return Refuse(out);
}

TSF_RESULT FakeTsfContext::AdviseSink(const TsfGuid& iid, TsfUnknown* sink, uint32_t* cookie) {
    // One edit sink at a time, under cookie 3. None of the fake's methods call it; a test does so
    // through editSink, passing editRecord.
    if (editSink || iid != TSF_IID_TEXT_EDIT_SINK) return TSF_E_ADVISELIMIT;
    void* p = nullptr;
    if (TsfFailed(sink->QueryInterface(iid, &p))) return TSF_E_INVALIDARG;
    editSink = (TsfTextEditSink*)p;
    *cookie = 3;
    return TSF_OK;
}

TSF_RESULT FakeTsfContext::UnadviseSink(uint32_t cookie) {
    if (!editSink || cookie != 3) return TSF_E_NOCONNECTION;
    editSink->Release();
    editSink = nullptr;
    return TSF_OK;
}

TSF_RESULT FakeTsfContext::TerminateComposition(TsfComposition* composition) {
    // A null composition stands for all of them. The request is only logged, and the client's
    // store is not told of any ending.
    CallLogAdd(composition ? "TerminateComposition one" : "TerminateComposition all");
    return TSF_OK;
}

TSF_RESULT FakeTsfContext::GetProperty(const TsfGuid& guid, TsfProperty** out) {
    *out = nullptr;
    if (guid != TSF_GUID_PROP_ATTRIBUTE) return TSF_E_INVALIDARG;
    // Both document managers' contexts share this one property, and its reference is counted there
    // and not on the context.
    s_fake->attributes.AddRef();
    *out = &s_fake->attributes;
    return TSF_OK;
}

TSF_RESULT FakeTsfDocumentMgr::QueryInterface(const TsfGuid& iid, void** out) {
    return iid == TSF_IID_UNKNOWN ? Give<TsfDocumentMgr>(this, out) : Refuse(out);
}

TSF_RESULT FakeTsfDocumentMgr::CreateContext(uint32_t clientId, uint32_t, TsfUnknown* store, TsfContext** out,
                                             uint32_t* editCookie) {
    void* p = nullptr;
    // Takes a reference on the client's store that lasts until Pop releases it.
    if (TsfFailed(store->QueryInterface(TSF_IID_TEXT_STORE_ACP, &p))) return TSF_E_INVALIDARG;
    context.store = (TsfTextStoreAcp*)p;
    // The store receives its sink while the context is still being created, and the context is
    // handed out only if the store accepts it. The cast picks the base that Pop later passes to
    // UnadviseSink, so the store sees the same pointer both times.
    TSF_RESULT advised = context.store->AdviseSink(TSF_IID_TEXT_STORE_ACP_SINK,
                                                   static_cast<TsfTextStoreAcpSink*>(&context.acpSink), 0xFF);
    if (TsfFailed(advised)) return advised;
    CallLogAdd(std::string("CreateContext ") + name + " client " + std::to_string(clientId));
    context.AddRef();
    *out = &context;
    *editCookie = 9;
    return TSF_OK;
}

TSF_RESULT FakeTsfDocumentMgr::Push(TsfContext*) {
    // The context argument is not looked at, since each manager has just the one embedded context.
    CallLogAdd(std::string("Push ") + name);
    return TSF_OK;
}

TSF_RESULT FakeTsfDocumentMgr::Pop(uint32_t flags) {
    CallLogAdd(std::string("Pop ") + name + " " + std::to_string(flags));
    // Any Pop detaches the store, whatever the flags. A second Pop finds it null and only logs.
    if (context.store) {
        // The sink is withdrawn before Release, because that may be the last reference and destroy
        // the store.
        context.store->UnadviseSink(static_cast<TsfTextStoreAcpSink*>(&context.acpSink));
        context.store->Release();
        context.store = nullptr;
    }
    return TSF_OK;
}

// --- UI elements ---------------------------------------------------------------------------------

TSF_RESULT FakeTsfCandidates::QueryInterface(const TsfGuid& iid, void** out) {
    if (iid == TSF_IID_UNKNOWN || iid == TSF_IID_CANDIDATE_LIST_UI_ELEMENT)
        return Give<TsfCandidateListUIElement>(this, out);
    if (iid == TSF_IID_CANDIDATE_LIST_BEHAVIOR) return Give<TsfCandidateListBehavior>(this, out);
    return Refuse(out);
}

TSF_RESULT FakeTsfCandidates::GetGUID(TsfGuid* g) {
    *g = guid;
    return TSF_OK;
}

TSF_RESULT FakeTsfCandidates::GetUpdatedFlags(uint32_t* f) {
    *f = flags;
    return TSF_OK;
}

TSF_RESULT FakeTsfCandidates::GetCount(uint32_t* count) {
    *count = (uint32_t)strings.size();
    return TSF_OK;
}

TSF_RESULT FakeTsfCandidates::GetSelection(uint32_t* index) {
    // A negative selection scripts a list with nothing selected; index is then left unwritten.
    if (selection < 0) return TSF_E_FAIL;
    *index = (uint32_t)selection;
    return TSF_OK;
}

TSF_RESULT FakeTsfCandidates::GetString(uint32_t index, char16_t* dst, uint32_t dstChars, uint32_t* chars) {
    if (index >= strings.size()) return TSF_E_INVALIDARG;
    // Copies as much as fits and adds no terminator, so the caller must rely on chars. A
    // three-character string with room for two yields its first two and chars 2.
    const std::u16string& s = strings[index];
    *chars = s.size() < dstChars ? (uint32_t)s.size() : dstChars;
    s.copy(dst, *chars);
    return TSF_OK;
}

TSF_RESULT FakeTsfCandidates::GetPageIndex(uint32_t* index, uint32_t size, uint32_t* pageCount) {
    *pageCount = (uint32_t)pageStarts.size();
    // pageCount is already set to the full number of pages, so a client can pass null to learn the
    // size and then call again with an array. With pages starting at 0, 5 and 9 and a size of 2,
    // it writes 0 and 5 and still reports 3.
    if (!index) return TSF_OK;
    for (uint32_t i = 0; i < size && i < pageStarts.size(); ++i) index[i] = pageStarts[i];
    return TSF_OK;
}

TSF_RESULT FakeTsfCandidates::SetPageIndex(const uint32_t* index, uint32_t pageCount) {
    // Replaces the scripted pages, so a later GetPageIndex returns the client's own paging. The
    // current page is left alone.
    pageStarts.assign(index, index + pageCount);
    std::string text = "SetPageIndex";
    for (uint32_t start : pageStarts) text += " " + std::to_string(start);
    CallLogAdd(text);
    return TSF_OK;
}

TSF_RESULT FakeTsfCandidates::GetCurrentPage(uint32_t* p) {
    *p = page;
    return TSF_OK;
}

TSF_RESULT FakeTsfCandidates::SetSelection(uint32_t index) {
    // Only logged: GetSelection keeps answering with the scripted selection until the test changes
    // it.
    CallLogAdd("Candidates.SetSelection " + std::to_string(index));
    return TSF_OK;
}

TSF_RESULT FakeTsfCandidates::Finalize() {
    // Neither this nor Abort ends the element or calls the UI sink; a test that needs the
    // follow-up must make those calls itself.
    CallLogAdd("Candidates.Finalize");
    return TSF_OK;
}

TSF_RESULT FakeTsfCandidates::Abort() {
    CallLogAdd("Candidates.Abort");
    return TSF_OK;
}

TSF_RESULT FakeTsfReading::QueryInterface(const TsfGuid& iid, void** out) {
    if (iid == TSF_IID_UNKNOWN || iid == TSF_IID_READING_INFORMATION_UI_ELEMENT)
        return Give<TsfReadingInformationUIElement>(this, out);
    return Refuse(out);
}

TSF_RESULT FakeTsfReading::GetGUID(TsfGuid* g) {
    *g = {};
    return TSF_OK;
}

// Truncates like the candidates' GetString and likewise adds no terminator; an empty text gives
// chars 0.
TSF_RESULT FakeTsfReading::GetString(char16_t* dst, uint32_t dstChars, uint32_t* chars) {
    *chars = text.size() < dstChars ? (uint32_t)text.size() : dstChars;
    text.copy(dst, *chars);
    return TSF_OK;
}

TSF_RESULT FakeTsfReading::GetErrorIndex(uint32_t* index) {
    *index = errorIndex;
    return TSF_OK;
}

TSF_RESULT FakeTsfReading::IsVerticalOrderPreferred(bool* v) {
    *v = vertical;
    return TSF_OK;
}

// --- Thread manager ------------------------------------------------------------------------------

TSF_RESULT FakeTsfThreadMgr::QueryInterface(const TsfGuid& iid, void** out) {
    // All seven interfaces live on one object and share one count, so a reference taken through
    // any of them keeps HeldReferences above zero until it is released.
    if (iid == TSF_IID_UNKNOWN || iid == TSF_IID_THREAD_MGR) return Give<TsfThreadMgr>(this, out);
    if (iid == TSF_IID_THREAD_MGR_EX) return Give<TsfThreadMgrEx>(this, out);
    if (iid == TSF_IID_KEYSTROKE_MGR) return Give<TsfKeystrokeMgr>(this, out);
    if (iid == TSF_IID_MESSAGE_PUMP) return Give<TsfMessagePump>(this, out);
    if (iid == TSF_IID_SOURCE) return Give<TsfSource>(this, out);
    if (iid == TSF_IID_UI_ELEMENT_MGR) return Give<TsfUIElementMgr>(this, out);
    if (iid == TSF_IID_COMPARTMENT_MGR) return Give<TsfCompartmentMgr>(this, out);
    return Refuse(out);
}

TSF_RESULT FakeTsfThreadMgr::Deactivate() {
    // Leaves sinks and references as they are, so giving those back remains the client's job.
    CallLogAdd("Deactivate");
    return TSF_OK;
}

TSF_RESULT FakeTsfThreadMgr::CreateDocumentMgr(TsfDocumentMgr** out) {
    // This member is a counter, unlike the array of the same name in FakeTsf. It hands out "real"
    // first and "empty" second, and releasing a manager does not free its place, so a third
    // request fails.
    if (documentMgrs >= 2) return TSF_E_FAIL;
    FakeTsfDocumentMgr* dim = &s_fake->documentMgrs[documentMgrs++];
    dim->AddRef();
    *out = dim;
    return TSF_OK;
}

TSF_RESULT FakeTsfThreadMgr::SetFocus(TsfDocumentMgr* documentMgr) {
    // Reads the manager's name, so the argument must be one of the fake's own managers and not
    // null.
    CallLogAdd(std::string("SetFocus ") + static_cast<FakeTsfDocumentMgr*>(documentMgr)->name);
    return TSF_OK;
}

TSF_RESULT FakeTsfThreadMgr::GetGlobalCompartment(TsfCompartmentMgr** out) {
    // The thread manager acts as its own global compartment manager, so thread and global lookups
    // reach the same compartments.
    AddRef();
    *out = this;
    return TSF_OK;
}

TSF_RESULT FakeTsfThreadMgr::ActivateEx(uint32_t* clientId, uint32_t flags) {
    // Logged before the scripted failure, so a test can see the attempt even when activation
    // fails.
    CallLogAdd("ActivateEx " + std::to_string(flags));
    if (failActivate) return TSF_E_FAIL;
    *clientId = 7;
    return TSF_OK;
}

namespace {
// Serves all four key calls with one rule: a key is eaten if it is in eatenKeys, pressed or
// released, tested or real. The narrowing to 32 bits drops sign extension, so an lParam of
// 0xC0000001 shifts down to 3 and counts as a release. With wParam 0x41, KeyUp then logs "KeyUp
// 0x41 up".
TSF_RESULT Key(const char* name, const std::vector<uintptr_t>& eatenKeys, uintptr_t wParam, intptr_t lParam,
               bool* eaten) {
    // A release carries the transition bits; a press has them clear.
    const bool up = (uint32_t)lParam >> 30 == 3;
    CallLogAdd(std::string(name) + " " + Hex(wParam) + (up ? " up" : ""));
    *eaten = false;
    for (uintptr_t key : eatenKeys) *eaten = *eaten || key == wParam;
    return TSF_OK;
}
}  // namespace

TSF_RESULT FakeTsfThreadMgr::TestKeyDown(uintptr_t w, intptr_t l, bool* e) {
    return Key("TestKeyDown", eatenKeys, w, l, e);
}
TSF_RESULT FakeTsfThreadMgr::KeyDown(uintptr_t w, intptr_t l, bool* e) { return Key("KeyDown", eatenKeys, w, l, e); }
TSF_RESULT FakeTsfThreadMgr::TestKeyUp(uintptr_t w, intptr_t l, bool* e) {
    return Key("TestKeyUp", eatenKeys, w, l, e);
}
TSF_RESULT FakeTsfThreadMgr::KeyUp(uintptr_t w, intptr_t l, bool* e) { return Key("KeyUp", eatenKeys, w, l, e); }

TSF_RESULT FakeTsfThreadMgr::PeekMessage(TsfMsg* msg, bool* result) {
    *result = !messages.empty();
    if (*result) *msg = messages.front();
    return TSF_OK;
}

TSF_RESULT FakeTsfThreadMgr::GetMessage(TsfMsg* msg, int32_t* result) {
    // An empty queue does not block. The call itself succeeds while the result is -1, the value
    // Win32's GetMessage uses for an error.
    if (messages.empty()) {
        *result = -1;
        return TSF_OK;
    }
    *msg = messages.front();
    messages.pop_front();
    *result = 1;
    return TSF_OK;
}

TSF_RESULT FakeTsfThreadMgr::AdviseSink(const TsfGuid& iid, TsfUnknown* sink, uint32_t* cookie) {
    void* p = nullptr;
    // The query takes the reference that a free slot keeps until UnadviseSink.
    if (TsfFailed(sink->QueryInterface(iid, &p))) return TSF_E_INVALIDARG;
    if (iid != TSF_IID_UI_ELEMENT_SINK && iid != TSF_IID_PROFILE_ACTIVATION_SINK) return TSF_E_INVALIDARG;
    // Each kind of sink has its own slot and cookie, 1 for UI elements and 2 for profile
    // activation, so one client can hold both at once.
    if (iid == TSF_IID_UI_ELEMENT_SINK && !uiSink) {
        uiSink = (TsfUIElementSink*)p;
        *cookie = 1;
        return TSF_OK;
    }
    if (iid == TSF_IID_PROFILE_ACTIVATION_SINK && !profileSink) {
        profileSink = (TsfProfileActivationSink*)p;
        *cookie = 2;
        return TSF_OK;
    }
    // The slot was already taken, so the reference from the query goes back. The cast must match
    // the requested interface, as p points to that one.
    if (iid == TSF_IID_UI_ELEMENT_SINK) ((TsfUIElementSink*)p)->Release();
    else if (iid == TSF_IID_PROFILE_ACTIVATION_SINK) ((TsfProfileActivationSink*)p)->Release();
    return TSF_E_ADVISELIMIT;
}

// Cookie 1 calls back into the client before releasing it, so the sink must still be able to
// handle EndUIElement while it unadvises. Only element 1, the candidate list, is ended this way.
// Cookie 2 is released without a callback, and a cookie whose slot is empty reports no connection.
TSF_RESULT FakeTsfThreadMgr::UnadviseSink(uint32_t cookie) {
    if (cookie == 1 && uiSink) {
        // A framework going away ends the elements it still shows.
        uiSink->EndUIElement(1);
        uiSink->Release();
        uiSink = nullptr;
        return TSF_OK;
    }
    if (cookie == 2 && profileSink) {
        profileSink->Release();
        profileSink = nullptr;
        return TSF_OK;
    }
    return TSF_E_NOCONNECTION;
}

TSF_RESULT FakeTsfThreadMgr::GetUIElement(uint32_t id, TsfUIElement** out) {
    *out = nullptr;
    TsfUIElement* element = nullptr;
    // The cast settles which base leads to TsfUIElement, as the candidate list also implements
    // TsfCandidateListBehavior.
    if (id == 1) element = static_cast<TsfCandidateListUIElement*>(&s_fake->candidates);
    else if (id == 2) element = &s_fake->reading;
    else return TSF_E_INVALIDARG;
    element->AddRef();
    *out = element;
    return TSF_OK;
}

TSF_RESULT FakeTsfThreadMgr::GetCompartment(const TsfGuid& guid, TsfCompartment** out) {
    // The compartments are members of the fake, so a sink the client advises here is the one the
    // test's Set notifies.
    FakeTsfCompartment* c = guid == TSF_GUID_COMPARTMENT_KEYBOARD_OPENCLOSE ? &s_fake->openClose
                            : guid == TSF_GUID_COMPARTMENT_KOREAN_MODE      ? &s_fake->koreanMode
                                                                            : nullptr;
    if (!c) return TSF_E_INVALIDARG;
    c->AddRef();
    *out = c;
    return TSF_OK;
}

// --- Managers ------------------------------------------------------------------------------------

TSF_RESULT FakeTsfCategoryMgr::QueryInterface(const TsfGuid& iid, void** out) {
    return iid == TSF_IID_UNKNOWN || iid == TSF_IID_CATEGORY_MGR ? Give<TsfCategoryMgr>(this, out) : Refuse(out);
}

// Every identifier gets the same atom and nothing is recorded, so GetGUID accepts 42 only if the
// test has put it in attrOfAtom.
TSF_RESULT FakeTsfCategoryMgr::RegisterGUID(const TsfGuid&, uint32_t* atom) {
    *atom = 42;
    return TSF_OK;
}

TSF_RESULT FakeTsfCategoryMgr::GetGUID(uint32_t atom, TsfGuid* guid) {
    // The atom travels inside the identifier. If attrOfAtom maps 5 to 2, GetGUID(5) returns data1
    // 5, and GetDisplayAttributeInfo looks that up to find attribute 2.
    const std::map<uint32_t, int32_t>& known = s_fake->displayAttributeMgr.attrOfAtom;
    if (!known.count(atom)) return TSF_E_INVALIDARG;
    *guid = {atom, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    return TSF_OK;
}

TSF_RESULT FakeTsfDisplayAttributeMgr::QueryInterface(const TsfGuid& iid, void** out) {
    return iid == TSF_IID_UNKNOWN || iid == TSF_IID_DISPLAY_ATTRIBUTE_MGR ? Give<TsfDisplayAttributeMgr>(this, out)
                                                                          : Refuse(out);
}

TSF_RESULT FakeTsfDisplayAttributeMgr::GetDisplayAttributeInfo(const TsfGuid& guid, TsfDisplayAttributeInfo** out) {
    *out = nullptr;
    auto found = attrOfAtom.find(guid.data1);
    // GetGUID leaves data2 at zero, so an identifier with it set is refused even when data1
    // happens to match an atom.
    if (guid.data2 || found == attrOfAtom.end()) return TSF_E_INVALIDARG;
    // One info object serves all lookups, so a client should read its attribute before asking for
    // the next: an earlier pointer shows the latest value.
    info.attr = found->second;
    info.AddRef();
    *out = &info;
    return TSF_OK;
}

TSF_RESULT FakeTsfProfiles::QueryInterface(const TsfGuid& iid, void** out) {
    return iid == TSF_IID_UNKNOWN || iid == TSF_IID_INPUT_PROCESSOR_PROFILES
               ? Give<TsfInputProcessorProfiles>(this, out)
               : Refuse(out);
}

// Reads the field on each call, so a test can switch languages by changing langId. The profile
// sink is not told; the test calls it when the client should notice.
TSF_RESULT FakeTsfProfiles::GetCurrentLanguage(uint16_t* l) {
    *l = langId;
    return TSF_OK;
}
