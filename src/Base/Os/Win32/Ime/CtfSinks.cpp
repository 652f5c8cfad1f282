/*
 * Receives the framework's notices and turns them into the layer's records. The edit sink queues a
 * composition after each edit session, the profile sink follows the active language, and the
 * watcher tells its callback about compartment changes. All three connect through AdviseOn, which
 * yields a cookie that UnadviseOn needs later. The owner must call Unadvise or Stop before the
 * last Release, since Release itself disconnects nothing.
 */
#include "Base/Os/Win32/Ime/CtfSinks.h"

#include "Base/Os/Win32/Ime/Ctf.h"
#include "Base/Os/Win32/Ime/CtfTextStore.h"
#include "Base/Os/Win32/Ime/ImeInputInternal.h"
#include "Base/Rtl/Err.h"

// The edit sink, the profile sink and the compartment watcher. Errors of the framework
// inside a sink are answered with success and produce no record: the input method has
// nothing to do about them.

using namespace IIme;

namespace {

// Advises `sink` on the source of `object` for interface iid; false on any failure.
bool AdviseOn(TsfUnknown* object, const TsfGuid& iid, TsfUnknown* sink, uint32_t* cookie) {
    TsfSource* source = (TsfSource*)CtfQuery(object, TSF_IID_SOURCE);
    if (!source) return false;
    const bool ok = !TsfFailed(source->AdviseSink(iid, sink, cookie));
    // The source interface is needed only for the call; the connection lives on and is known by
    // its cookie.
    source->Release();
    return ok;
}

void UnadviseOn(TsfUnknown* object, uint32_t cookie) {
    TsfSource* source = (TsfSource*)CtfQuery(object, TSF_IID_SOURCE);
    if (!source) return;
    source->UnadviseSink(cookie);
    source->Release();
}

// The cast goes through Iface so that the caller gets the address of that base, whatever else Self
// derives from. A refused interface leaves *out null and the count unchanged.
template <typename Self, typename Iface>
TSF_RESULT QueryOf(Self* self, const TsfGuid& iid, const TsfGuid& own, void** out) {
    if (!out) return TSF_E_INVALIDARG;
    *out = nullptr;
    if (iid != TSF_IID_UNKNOWN && iid != own) return TSF_E_NOINTERFACE;
    *out = static_cast<Iface*>(self);
    self->AddRef();
    return TSF_OK;
}

}  // namespace

// --- Edit sink -----------------------------------------------------------------------------------

bool CtfEditSink::Advise(TsfContext* context) {
    if (!AdviseOn(context, TSF_IID_TEXT_EDIT_SINK, this, &m_cookie)) return false;
    // The context is kept, with a reference, only once advised, so a non-null m_pic means there is
    // a connection to undo. Unadvise relies on that and may be called twice.
    m_pic = context;
    m_pic->AddRef();
    return true;
}

void CtfEditSink::Unadvise() {
    if (!m_pic) return;
    UnadviseOn(m_pic, m_cookie);
    m_pic->Release();
    m_pic = nullptr;
}

TSF_RESULT CtfEditSink::QueryInterface(const TsfGuid& iid, void** out) {
    return QueryOf<CtfEditSink, TsfTextEditSink>(this, iid, TSF_IID_TEXT_EDIT_SINK, out);
}

uint32_t CtfEditSink::Release() {
    if (--m_refs) return m_refs;
    ASSERT_TEXT(m_pic == nullptr, "m_pic == NULL");
    delete this;
    return 0;
}

TSF_RESULT CtfEditSink::OnEndEdit(TsfContext* context, uint32_t readCookie, TsfEditRecord* record) {
    Ctf& c = CtfGet();
    if (c.shuttingDown || !c.store) return TSF_OK;
    // Attributes are read first, because the composition built next carries them as clauses. The
    // read has to happen inside this callback, as the cookie is granted for it.
    CtfReadDisplayAttributes(context, readCookie, record, c.store);
    // The composition travels as a pointer in the message's last argument.
    Queue(IME_MSG_COMPOSITION, 0, (intptr_t)c.store->BuildComposition());
    return TSF_OK;
}

// --- Profile sink ----------------------------------------------------------------------------------

bool CtfProfileSink::Advise(TsfThreadMgr* threadMgr) {
    if (!AdviseOn(threadMgr, TSF_IID_PROFILE_ACTIVATION_SINK, this, &m_cookie)) return false;
    m_ptm = threadMgr;
    m_ptm->AddRef();
    return true;
}

void CtfProfileSink::Unadvise() {
    if (!m_ptm) return;
    UnadviseOn(m_ptm, m_cookie);
    m_ptm->Release();
    m_ptm = nullptr;
}

TSF_RESULT CtfProfileSink::QueryInterface(const TsfGuid& iid, void** out) {
    return QueryOf<CtfProfileSink, TsfProfileActivationSink>(this, iid, TSF_IID_PROFILE_ACTIVATION_SINK, out);
}

uint32_t CtfProfileSink::Release() {
    if (--m_refs) return m_refs;
    ASSERT_TEXT(m_ptm == nullptr, "m_ptm == NULL");
    delete this;
    return 0;
}

TSF_RESULT CtfProfileSink::OnActivated(uint32_t profileType, uint16_t langId, const TsfGuid&, const TsfGuid& category,
                                       const TsfGuid& profile, uint32_t, uint32_t flags) {
    // Deactivations and profiles of other categories, such as speech, are ignored; only a keyboard
    // profile becoming active changes the language.
    if (!(flags & TSF_IPSINK_FLAG_ACTIVE) || category != TSF_GUID_TFCAT_TIP_KEYBOARD) return TSF_OK;
    Ctf& c = CtfGet();
    if (profileType != TSF_PROFILETYPE_INPUTPROCESSOR) {
        // A plain keyboard layout: no input method language.
        c.langId = 0;
        CtfReportState();
        return TSF_OK;
    }
    // Stored before the report, which takes both the language and the choice of compartment from
    // it.
    c.langId = langId;
    CtfReportState();
    c.firstLabel = profile == TSF_GUID_PROFILE_LABEL_ZERO ? 0 : 1;
    if (c.watcher) {
        // Watching again replaces the entry of the same identifier, so repeated activations do not
        // pile up connections, and a compartment that could not be had earlier gets another try.
        c.watcher->Watch(TSF_GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, false);
        c.watcher->Watch(TSF_GUID_COMPARTMENT_KOREAN_MODE, false);
    }
    return TSF_OK;
}

// --- Compartment watcher ---------------------------------------------------------------------------

CtfCompartment::CtfCompartment(TsfThreadMgr* threadMgr, Callback callback, void* value)
    : m_ptm(threadMgr), m_callback(callback), m_value(value) {}

// Keeps one entry per identifier. An old connection is dropped first and the entry reset, so a
// failure further down leaves an entry without a compartment, which Value and Stop pass over.
bool CtfCompartment::Watch(const TsfGuid& guid, bool global) {
    Entry* entry = nullptr;
    for (uint32_t i = 0; i < m_entries.Count(); ++i)
        if (m_entries[i].guid == guid) entry = m_entries.At(i);
    if (entry && entry->compartment) {
        UnadviseOn(entry->compartment, entry->cookie);
        entry->compartment->Release();
    }
    if (!entry) {
        m_entries.SetCount(m_entries.Count() + 1);
        // Taken after the array has grown, since growing may move the entries.
        entry = m_entries.Top();
    }
    *entry = {guid, nullptr, 0, global};
    TsfCompartmentMgr* mgr = nullptr;
    if (global) {
        if (TsfFailed(m_ptm->GetGlobalCompartment(&mgr))) mgr = nullptr;
    } else {
        // Both ways yield a reference, released as soon as the compartment has been fetched.
        mgr = (TsfCompartmentMgr*)CtfQuery(m_ptm, TSF_IID_COMPARTMENT_MGR);
    }
    if (!mgr) return false;
    TsfCompartment* compartment = nullptr;
    const bool got = !TsfFailed(mgr->GetCompartment(guid, &compartment)) && compartment;
    mgr->Release();
    if (!got) return false;
    if (!AdviseOn(compartment, TSF_IID_COMPARTMENT_EVENT_SINK, this, &entry->cookie)) {
        compartment->Release();
        return false;
    }
    // Stored only once the sink is advised, so a compartment in the list always has a valid
    // cookie. The reference from GetCompartment stays with the entry.
    entry->compartment = compartment;
    return true;
}

// Gives 0 for an identifier that is not watched, for a failed read and for an empty compartment
// alike, so callers cannot tell these from a stored 0.
int32_t CtfCompartment::Value(const TsfGuid& guid) {
    for (uint32_t i = 0; i < m_entries.Count(); ++i) {
        if (m_entries[i].guid != guid || !m_entries[i].compartment) continue;
        TsfVariant var = {TSF_VT_EMPTY, 0};
        if (TsfFailed(m_entries[i].compartment->GetValue(&var))) return 0;
        // A compartment nobody has set yet holds nothing: the input method is closed.
        if (var.vt == TSF_VT_EMPTY) return 0;
        ASSERT_TEXT(var.vt == TSF_VT_I4, "var.vt == VT_I4");
        return var.value;
    }
    return 0;
}

// Disconnects and releases each live compartment, then empties the list. Value gives 0 from then
// on, and a second call finds nothing to do.
void CtfCompartment::Stop() {
    for (uint32_t i = 0; i < m_entries.Count(); ++i) {
        Entry& entry = m_entries[i];
        if (!entry.compartment) continue;
        UnadviseOn(entry.compartment, entry.cookie);
        entry.compartment->Release();
    }
    m_entries.SetCapacity(0, 0);
}

TSF_RESULT CtfCompartment::QueryInterface(const TsfGuid& iid, void** out) {
    return QueryOf<CtfCompartment, TsfCompartmentEventSink>(this, iid, TSF_IID_COMPARTMENT_EVENT_SINK, out);
}

uint32_t CtfCompartment::Release() {
    if (--m_refs) return m_refs;
    // Frees only the list's storage. Compartments still in it would be neither unadvised nor
    // released, which is why Stop has to come first.
    m_entries.SetCapacity(0, 0);
    delete this;
    return 0;
}

TSF_RESULT CtfCompartment::OnChange(const TsfGuid& guid) {
    // The callback gets the identifier but not the new value; it reads that through Value if it
    // needs it.
    if (m_callback) m_callback(guid, m_value);
    return TSF_OK;
}
