// The client's sinks: the edit sink on the text store's context, the UI-element and
// profile sinks on the thread manager, and the compartment watcher. Each is reference
// counted and must be unadvised before its last release. The window thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Platform/Tsf/TsfClient.h"

// Sends the composition record at the end of every edit session of the context.
class CtfEditSink final : public TsfTextEditSink {
public:
    // Advised on the context's source; false (not advised) on a failure.
    bool Advise(TsfContext* context);
    void Unadvise();

    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override;
    TSF_RESULT OnEndEdit(TsfContext* context, uint32_t readCookie, TsfEditRecord* record) override;

private:
    uint32_t m_refs = 1;
    TsfContext* m_pic = nullptr;  // the context it is advised on
    uint32_t m_cookie = 0;
};

// Hides the input methods' candidate lists and reading strings and sends them as records.
class CtfUiElementSink final : public TsfUIElementSink {
public:
    bool Advise(TsfThreadMgr* threadMgr);
    void Unadvise();
    // The candidate element's behaviour: Abort after an open record went out; a selection.
    void Close();
    void Select(uint32_t index);

    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override;
    TSF_RESULT BeginUIElement(uint32_t id, bool* show) override;
    TSF_RESULT UpdateUIElement(uint32_t id) override;
    TSF_RESULT EndUIElement(uint32_t id) override;

private:
    TsfUIElement* Element(uint32_t id);
    void UpdateCandidates(TsfCandidateListUIElement* list);
    void UpdateReading(TsfReadingInformationUIElement* reading);
    TsfCandidateListBehavior* Behavior();

    uint32_t m_refs = 1;
    TsfThreadMgr* m_ptm = nullptr;  // the thread manager it is advised on
    uint32_t m_cookie = 0;
    uint32_t m_candidateId = 0;
    bool m_shown = false;  // an open record went out since the last begin
    uint32_t m_begins = 0;
    uint32_t m_vertical = 0;
};

// Follows the active input method's profile: its language and candidate numbering.
class CtfProfileSink final : public TsfProfileActivationSink {
public:
    bool Advise(TsfThreadMgr* threadMgr);
    void Unadvise();

    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override;
    TSF_RESULT OnActivated(uint32_t profileType, uint16_t langId, const TsfGuid& clsid, const TsfGuid& category,
                           const TsfGuid& profile, uint32_t layout, uint32_t flags) override;

private:
    uint32_t m_refs = 1;
    TsfThreadMgr* m_ptm = nullptr;
    uint32_t m_cookie = 0;
};

// Watches compartments: every change calls back with the compartment's identifier and the
// watcher's value.
class CtfCompartment final : public TsfCompartmentEventSink {
public:
    typedef void (*Callback)(const TsfGuid& guid, void* value);
    CtfCompartment(TsfThreadMgr* threadMgr, Callback callback, void* value);
    // Starts (or restarts) watching one compartment, the thread manager's own or its
    // global one; false when it cannot be reached.
    bool Watch(const TsfGuid& guid, bool global);
    // The compartment's value: 0 while never set or when it cannot be read. Any other
    // type than a 32-bit integer is fatal ("var.vt == VT_I4").
    int32_t Value(const TsfGuid& guid);
    // Unadvises and releases every compartment.
    void Stop();

    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override;
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override;
    TSF_RESULT OnChange(const TsfGuid& guid) override;

private:
    struct Entry {
        TsfGuid guid;
        TsfCompartment* compartment;
        uint32_t cookie;
        bool global;
    };
    ~CtfCompartment() override = default;

    uint32_t m_refs = 1;
    TsfThreadMgr* m_ptm;
    Callback m_callback;
    void* m_value;
    Array<Entry> m_entries{10};
};
