/*
 * Receives begin, update and end calls for input-method interface elements and turns them into
 * queued candidate and reading records. BeginUIElement decides who draws an element,
 * UpdateUIElement reads its current contents into a fresh block, and EndUIElement queues the
 * closing record. The list is remembered by id, not by pointer, so Close and Select look it up
 * again through Element and Behavior. Advise has to succeed before calls arrive, and Unadvise has
 * to run before the last Release, which asserts that the thread manager is gone.
 */
#include <cstring>

#include "Base/Os/Win32/Ime/Ctf.h"
#include "Base/Os/Win32/Ime/CtfSinks.h"
#include "Base/Os/Win32/Ime/ImeInputInternal.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

// Candidate lists and reading strings of the input methods, drawn by the game's own
// candidate and reading windows instead of the input method's: the elements are hidden and
// their contents sent as the same records the other input path builds. The candidate window
// numbers and pages its entries itself, so the lists are re-paged to the pages it shows.

using namespace IIme;

namespace {

constexpr uint32_t CTF_PAGE = 9;          // candidates per page the candidate window shows
constexpr uint32_t CTF_PAGE_WIDE = 10;    // for input methods that page by ten already
constexpr uint32_t CTF_MAX_PAGES = 4096;  // more page starts than this are not taken

// A non-null result carries its own reference, which the callers here give back with Release.
template <typename T>
T* As(TsfUnknown* object, const TsfGuid& iid) {
    return (T*)CtfQuery(object, iid);
}

// The list's page starts (at most CTF_MAX_PAGES); none when it gives none.
void PageStarts(TsfCandidateListUIElement* list, Array<uint32_t>* starts) {
    starts->SetCount(0);
    uint32_t count = 0;
    // The first call passes no buffer and only asks for the number of starts; the second fills the
    // array.
    if (TsfFailed(list->GetPageIndex(nullptr, 0, &count)) || !count) return;
    if (count > CTF_MAX_PAGES) count = CTF_MAX_PAGES;
    starts->SetCount(count);
    uint32_t got = 0;
    if (TsfFailed(list->GetPageIndex(starts->Ptr(), count, &got))) got = 0;
    // The second call may report fewer starts than the first, so the array is cut to what was
    // really written.
    starts->SetCount(got < count ? got : count);
}

// Pages of 9 candidates, or of 10 when the input method had a page that long.
void CtfSplitCandidatePages(TsfCandidateListUIElement* list) {
    // Example: 23 candidates with starts 0, 10, 20 have pages of 10, 10 and 3, so the longest is
    // 10 and the page length stays 10. With starts 0, 5, 10, 15, 20 the longest is 5, so pages of
    // 9 are set: (23 + 8) / 9 = 3 pages, starting at 0, 9 and 18.
    uint32_t total = 0;
    if (TsfFailed(list->GetCount(&total)) || !total) return;
    Array<uint32_t> starts;
    PageStarts(list, &starts);
    uint32_t longest = 0;
    for (uint32_t i = 0; i < starts.Count(); ++i) {
        const uint32_t end = i + 1 < starts.Count() ? starts[i + 1] : total;
        // Starts that do not ascend are skipped, since the unsigned difference would wrap to a
        // huge page length.
        if (end > starts[i] && end - starts[i] > longest) longest = end - starts[i];
    }
    const uint32_t page = longest >= CTF_PAGE_WIDE ? CTF_PAGE_WIDE : CTF_PAGE;
    const uint32_t pages = (total + page - 1) / page;
    starts.SetCount(pages);
    for (uint32_t i = 0; i < pages; ++i) starts[i] = i * page;
    list->SetPageIndex(starts.Ptr(), pages);
}

// Gives the vertical word of the candidate record: 1 for a column, 0 for a row or when the
// language can't be read.
uint32_t VerticalFor(TsfUIElement* element) {
    uint16_t langId = 0;
    TsfInputProcessorProfiles* profiles = CtfGet().profiles;
    if (!profiles || TsfFailed(profiles->GetCurrentLanguage(&langId))) return 0;
    // The low 10 bits are the primary language and the rest the sublanguage: 0x0804 splits into
    // 0x04 and 2, the one pair that goes on to the GUID check.
    const uint32_t primary = langId & 0x3FF, sub = langId >> 10;
    if (primary == 0x11) return 1;
    if (primary != 0x04) return 0;
    if (sub != 2) return 1;
    // One Simplified Chinese input method lays its list out in a row.
    TsfGuid guid = {};
    return !TsfFailed(element->GetGUID(&guid)) && guid == TSF_GUID_CANDIDATE_HORIZONTAL ? 0 : 1;
}

// Writes a candidate: up to its first blank or control character, at most 255 characters,
// then a terminator. Returns the bytes written.
uint32_t WriteCandidate(TsfCandidateListUIElement* list, uint32_t index, uint8_t* at) {
    // The caller must leave 512 bytes at the target: 255 characters and a terminator, two bytes
    // each. A string that can't be read still writes its terminator, so the number of strings
    // keeps matching the count in the header.
    char16_t text[IME_MAX_STRING];
    uint32_t chars = 0;
    if (TsfFailed(list->GetString(index, text, IME_MAX_STRING, &chars))) chars = 0;
    if (chars > IME_MAX_STRING) chars = IME_MAX_STRING;
    uint32_t n = 0;
    for (; n < chars && text[n] > 32; ++n) ByteStoreLe16(at + 2 * n, text[n]);
    ByteStoreLe16(at + 2 * n, 0);
    return (n + 1) * 2;
}

}  // namespace

bool CtfUiElementSink::Advise(TsfThreadMgr* threadMgr) {
    TsfSource* source = As<TsfSource>(threadMgr, TSF_IID_SOURCE);
    if (!source) return false;
    const bool ok = !TsfFailed(source->AdviseSink(TSF_IID_UI_ELEMENT_SINK, this, &m_cookie));
    source->Release();
    if (!ok) return false;
    // The reference is taken only once the sink is registered, so a non-null m_ptm also tells
    // Unadvise that there is a cookie to give back.
    m_ptm = threadMgr;
    m_ptm->AddRef();
    return true;
}

void CtfUiElementSink::Unadvise() {
    if (!m_ptm) return;
    if (TsfSource* source = As<TsfSource>(m_ptm, TSF_IID_SOURCE)) {
        source->UnadviseSink(m_cookie);
        source->Release();
    }
    m_ptm->Release();
    m_ptm = nullptr;
}

TSF_RESULT CtfUiElementSink::QueryInterface(const TsfGuid& iid, void** out) {
    if (!out) return TSF_E_INVALIDARG;
    *out = nullptr;
    if (iid != TSF_IID_UNKNOWN && iid != TSF_IID_UI_ELEMENT_SINK) return TSF_E_NOINTERFACE;
    *out = static_cast<TsfUIElementSink*>(this);
    AddRef();
    return TSF_OK;
}

// Deletes the object with the last reference. Unadvise must have cleared m_ptm by then, or the
// thread manager's reference would be left behind.
uint32_t CtfUiElementSink::Release() {
    if (--m_refs) return m_refs;
    ASSERT_TEXT(m_ptm == nullptr, "m_ptm == NULL");
    delete this;
    return 0;
}

// Looks an element up by id; the caller releases the result. Null means the manager could not be
// had or does not give the element.
TsfUIElement* CtfUiElementSink::Element(uint32_t id) {
    TsfUIElementMgr* mgr = As<TsfUIElementMgr>(m_ptm, TSF_IID_UI_ELEMENT_MGR);
    if (!mgr) return nullptr;
    TsfUIElement* element = nullptr;
    if (TsfFailed(mgr->GetUIElement(id, &element))) element = nullptr;
    mgr->Release();
    return element;
}

// The behavior interface of the list last begun or updated, for the caller to release; null when
// the element is gone or does not offer it.
TsfCandidateListBehavior* CtfUiElementSink::Behavior() {
    TsfUIElement* element = Element(m_candidateId);
    if (!element) return nullptr;
    TsfCandidateListBehavior* behavior = As<TsfCandidateListBehavior>(element, TSF_IID_CANDIDATE_LIST_BEHAVIOR);
    element->Release();
    return behavior;
}

// Only asks the input method to abort its list. m_shown stays set here, as EndUIElement clears it
// and queues the closing record.
void CtfUiElementSink::Close() {
    if (!m_shown) return;
    if (TsfCandidateListBehavior* behavior = Behavior()) {
        behavior->Abort();
        behavior->Release();
    }
}

void CtfUiElementSink::Select(uint32_t index) {
    if (TsfCandidateListBehavior* behavior = Behavior()) {
        behavior->SetSelection(index);
        behavior->Release();
    }
}

// The answer starts as true, so whenever the element can't be looked up or is of another kind the
// input method goes on drawing it. Only candidate lists and reading strings are hidden, and only
// while ownUi is off.
TSF_RESULT CtfUiElementSink::BeginUIElement(uint32_t id, bool* show) {
    if (!show) return TSF_E_INVALIDARG;
    *show = true;
    if (Get().ownUi) return TSF_OK;
    TsfUIElement* element = Element(id);
    if (!element) return TSF_OK;
    if (TsfCandidateListUIElement* list = As<TsfCandidateListUIElement>(element, TSF_IID_CANDIDATE_LIST_UI_ELEMENT)) {
        *show = false;
        m_candidateId = id;
        // Counts the hidden lists not yet ended; EndUIElement clears m_shown when the count is
        // back to zero.
        ++m_begins;
        m_vertical = VerticalFor(element);
        list->Release();
    } else if (TsfReadingInformationUIElement* reading =
                   As<TsfReadingInformationUIElement>(element, TSF_IID_READING_INFORMATION_UI_ELEMENT)) {
        *show = false;
        reading->Release();
    }
    element->Release();
    return TSF_OK;
}

// Contents are sent from here and not from BeginUIElement, so a list that has begun but had no
// update has no record yet.
TSF_RESULT CtfUiElementSink::UpdateUIElement(uint32_t id) {
    if (Get().ownUi) return TSF_OK;
    TsfUIElement* element = Element(id);
    if (!element) return TSF_OK;
    if (TsfCandidateListUIElement* list = As<TsfCandidateListUIElement>(element, TSF_IID_CANDIDATE_LIST_UI_ELEMENT)) {
        m_candidateId = id;
        UpdateCandidates(list);
        list->Release();
    } else if (TsfReadingInformationUIElement* reading =
                   As<TsfReadingInformationUIElement>(element, TSF_IID_READING_INFORMATION_UI_ELEMENT)) {
        UpdateReading(reading);
        reading->Release();
    }
    element->Release();
    return TSF_OK;
}

TSF_RESULT CtfUiElementSink::EndUIElement(uint32_t id) {
    TsfUIElement* element = Element(id);
    bool candidate = false, reading = false;
    if (element) {
        TsfCandidateListUIElement* list = As<TsfCandidateListUIElement>(element, TSF_IID_CANDIDATE_LIST_UI_ELEMENT);
        TsfReadingInformationUIElement* info =
            list ? nullptr : As<TsfReadingInformationUIElement>(element, TSF_IID_READING_INFORMATION_UI_ELEMENT);
        candidate = list != nullptr;
        reading = info != nullptr;
        if (list) list->Release();
        if (info) info->Release();
        element->Release();
    } else {
        // An element the manager no longer knows: the list shown last, if any is shown.
        candidate = m_begins && id == m_candidateId;
    }
    const bool shuttingDown = CtfGet().shuttingDown;
    if (candidate) {
        // The test keeps the unsigned count from wrapping when a list ends whose begin was not
        // counted, for example one begun while ownUi was on.
        if (m_begins) --m_begins;
        if (!m_begins) m_shown = false;
        // During shutdown the count and flag are still kept up, but nothing more is queued.
        if (!shuttingDown) Queue(IME_MSG_CAND_CLOSE, 0, 0);
    } else if (reading && !shuttingDown) {
        Queue(IME_MSG_READING_CLOSE, 0, 0);
    }
    return TSF_OK;
}

void CtfUiElementSink::UpdateCandidates(TsfCandidateListUIElement* list) {
    uint32_t flags = 0;
    // Re-paging comes before the current page and the starts are read, so that both refer to the
    // new pages. It is done only when the strings changed.
    if (!TsfFailed(list->GetUpdatedFlags(&flags)) && (flags & TSF_CLUIE_STRING)) CtfSplitCandidatePages(list);
    uint32_t total = 0, selection = 0, page = 0;
    if (TsfFailed(list->GetCount(&total)) || TsfFailed(list->GetCurrentPage(&page))) return;
    const int32_t selected = TsfFailed(list->GetSelection(&selection)) ? -1 : (int32_t)selection;
    Array<uint32_t> starts;
    PageStarts(list, &starts);
    // Example: 23 candidates paged by 9 and current page 2 give pageStart 18 and, with no later
    // start, next = 23, so 5 entries. Without any starts the page runs from 0. The clamps below
    // keep the subtraction from wrapping.
    uint32_t pageStart = page < starts.Count() ? starts[page] : 0;
    uint32_t next = page + 1 < starts.Count() ? starts[page + 1] : total;
    if (pageStart > total) pageStart = total;
    if (next > total) next = total;
    if (next < pageStart) next = pageStart;
    const uint32_t inPage = next - pageStart < IME_CAND_MAX_PAGE ? next - pageStart : IME_CAND_MAX_PAGE;
    // Checked before the allocation, so leaving here has no block to free.
    if (CtfGet().shuttingDown) return;
    // The fixed size fits the worst page exactly: a 32-byte header plus 10 strings of 256
    // characters at two bytes is 5152. Raising the page limit or the string limit means raising it
    // too.
    uint8_t* block = (uint8_t*)MemAlloc(IME_CAND_ALLOC_BYTES, MEM_FLAG_ZERO, __FILE__, __LINE__);
    uint32_t bytes = 0;
    for (uint32_t i = 0; i < inPage; ++i)
        bytes += WriteCandidate(list, pageStart + i, block + IME_CAND_HEADER_BYTES + bytes);
    // The page size word is at least 9 even on a short page, while the next word holds the real
    // number of entries: the 5 entries above give 9 and 5. A missing selection goes out as -1 in
    // unsigned form.
    const uint32_t header[8] = {
        m_vertical, total, CtfGet().firstLabel, (uint32_t)selected, pageStart, inPage > CTF_PAGE ? inPage : CTF_PAGE,
        inPage,     bytes};
    for (uint32_t i = 0; i < 8; ++i) ByteStoreLe32(block + i * 4, header[i]);
    // The block now belongs to the queued message. The first update after the list was closed
    // opens the window, later ones change it.
    Queue(m_shown ? IME_MSG_CAND_CHANGE : IME_MSG_CAND_OPEN, 0, (intptr_t)block);
    m_shown = true;
}

// Sends the reading string as a new record on each update. A string that can't be read gives a
// record with a count of 0.
void CtfUiElementSink::UpdateReading(TsfReadingInformationUIElement* reading) {
    char16_t text[IME_MAX_STRING];
    uint32_t chars = 0, error = 0;
    bool vertical = false;
    if (TsfFailed(reading->GetString(text, IME_MAX_STRING, &chars))) chars = 0;
    if (chars > IME_MAX_STRING) chars = IME_MAX_STRING;
    if (TsfFailed(reading->IsVerticalOrderPreferred(&vertical))) vertical = false;
    const int32_t selected = TsfFailed(reading->GetErrorIndex(&error)) ? -1 : (int32_t)error;
    if (CtfGet().shuttingDown) return;
    // Each reading character is its own string.
    const uint32_t bytes = chars * 4;
    uint8_t* block = (uint8_t*)MemAlloc(IME_READING_HEADER_BYTES + bytes, 0, __FILE__, __LINE__);
    // The first word is the horizontal flag, hence the negation; the candidate record carries the
    // vertical one.
    const uint32_t header[4] = {!vertical, chars, (uint32_t)selected, bytes};
    for (uint32_t i = 0; i < 4; ++i) ByteStoreLe32(block + i * 4, header[i]);
    for (uint32_t i = 0; i < chars; ++i) {
        ByteStoreLe16(block + IME_READING_HEADER_BYTES + i * 4, text[i]);
        ByteStoreLe16(block + IME_READING_HEADER_BYTES + i * 4 + 2, 0);
    }
    Queue(IME_MSG_READING, 0, (intptr_t)block);
}
