// The text-services client of the input-method layer: when the framework is present it
// offers the focused edit's text to input methods through a text store, follows their
// compositions, turns their candidate-list and reading elements into the layer's records,
// and reports their open state. Every record leaves through the layer's internal messages
// (ImeInputInternal.h). The window thread only; the framework calls back on it while the
// pump runs.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Platform/Tsf/Tsf.h"

class CtfTextStore;
class CtfEditSink;
class CtfUiElementSink;
class CtfProfileSink;
class CtfCompartment;

// --- Life --------------------------------------------------------------------------------------

// Creates the framework's objects and advises the thread sinks; false (with everything
// released again) on any failure, and the layer then keeps its own path.
bool CtfStart();
// Activates the framework for the window and puts the text store in the real document
// manager's context; false on a failure, after which the caller shuts the client down.
bool CtfAttachWindow(HWindow window);
// Releases everything; no record is queued from here on.
void CtfShutdown();

// --- Device commands ---------------------------------------------------------------------------

// Focus on the real document manager (and the state reported) / on the empty one.
void CtfEnable();
void CtfDisable();
// The candidate element's behaviour: closed (only after an open record went out), or a
// candidate chosen by absolute index.
void CtfCloseCandidates();
void CtfSelectCandidate(uint32_t index);
// Ends every composition of the context.
void CtfTerminateComposition();
// The device's display mode changed: uiLess forbids the input method's own windows.
void CtfSetOwnUi(bool uiLess);
// The window's focus changed: the document manager the enabled flag calls for.
void CtfSetFocus();

// --- From the edit ---------------------------------------------------------------------------

void CtfSetText(const char16_t* text, uint32_t chars);
void CtfSetSelection(uint32_t active, uint32_t a, uint32_t b);
void CtfSetCaretRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// --- Message pump ------------------------------------------------------------------------------

// The pump through the framework; key messages are offered to the input method first and
// *consumed is set for a key it ate.
bool CtfPeekMessage(WindowMsg* msg);
int32_t CtfGetMessage(WindowMsg* msg, bool* consumed);
// A press and release of a virtual key, for the input method only.
void CtfPressKey(uint32_t vk);

namespace IIme {

struct Ctf {
    bool initialized;
    bool activated;
    bool enabled;       // the real document manager has the focus
    bool shuttingDown;  // no record leaves any more
    uint32_t clientId;
    uint32_t firstLabel;  // 1, or 0 for the profile that numbers its candidates from 0
    uint16_t langId;      // the active profile's language
    TsfThreadMgr* threadMgr;
    TsfCategoryMgr* categoryMgr;
    TsfKeystrokeMgr* keystrokeMgr;
    TsfMessagePump* pump;
    TsfDisplayAttributeMgr* displayAttributeMgr;
    TsfInputProcessorProfiles* profiles;
    TsfDocumentMgr* documentMgr;       // holds the text store's context
    TsfDocumentMgr* emptyDocumentMgr;  // focused to switch input off
    CtfUiElementSink* uiSink;
    CtfProfileSink* profileSink;
    CtfTextStore* store;
    TsfContext* context;
    uint32_t editCookie;
    CtfEditSink* editSink;
    CtfCompartment* watcher;
};
Ctf& CtfGet();

// Records may leave: the client runs, is enabled and is not shutting down.
bool CtfMayReport();
// The layer's language for a language id (0 for one without an input method here).
uint32_t CtfLanguageOf(uint16_t langId);
// Queues the state record for the active language with the open state its compartment
// gives (only while records may leave).
void CtfReportState();
// An object's interface `iid` (a reference for the caller), or null for none.
void* CtfQuery(TsfUnknown* object, const TsfGuid& iid);
// A range's character extent; false when the framework cannot give it or it is negative.
bool CtfExtent(TsfRange* range, int32_t* start, int32_t* length);

}  // namespace IIme
