// Types, results and identifiers of the text-services stand-in (Tsf.h): the 16-byte
// identifiers that name classes, interfaces, categories and compartments, the result
// codes, and the small records the interfaces pass.
#pragma once

#include <cstdint>

// A 16-byte identifier {data1-data2-data3-data4[0..1]-data4[2..7]}.
struct TsfGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
bool operator==(const TsfGuid& a, const TsfGuid& b);
inline bool operator!=(const TsfGuid& a, const TsfGuid& b) { return !(a == b); }

// Results: negative values are failures. Two pairs share their values, as the interfaces
// they belong to define them.
typedef int32_t TSF_RESULT;
enum : int32_t {
    TSF_OK = 0,
    TSF_FALSE = 1,
    TSF_S_ASYNC = 0x00040300,          // a lock is granted later
    TSF_S_SAMEFORMATETC = 0x00040130,  // the canonical format is the one asked for
    TSF_E_NOTIMPL = (int32_t)0x80004001,
    TSF_E_NOINTERFACE = (int32_t)0x80004002,
    TSF_E_FAIL = (int32_t)0x80004005,
    TSF_E_UNEXPECTED = (int32_t)0x8000FFFF,
    TSF_E_INVALIDARG = (int32_t)0x80070057,
    TSF_E_CLASSNOTREG = (int32_t)0x80040154,
    TSF_E_NOCONNECTION = (int32_t)0x80040200,  // an unknown sink
    TSF_E_INVALIDPOS = (int32_t)0x80040200,    // a character position outside the text
    TSF_E_ADVISELIMIT = (int32_t)0x80040201,   // another sink is advised already
    TSF_E_NOLOCK = (int32_t)0x80040201,        // the call needs a lock that is not held
    TSF_E_NOLAYOUT = (int32_t)0x80040206,
    TSF_E_SYNCHRONOUS = (int32_t)0x80040208,  // a synchronous lock asked while locked
    TSF_E_TYMED = (int32_t)0x80040069,
    TSF_E_FORMATETC = (int32_t)0x8004006A,
    TSF_E_DVASPECT = (int32_t)0x8004006B,
    TSF_E_MEDIUMFULL = (int32_t)0x80030070,
};
inline bool TsfFailed(TSF_RESULT result) { return result < 0; }

// Lock requests, active ends, insertion and layout codes of the text store.
enum : uint32_t {
    TSF_LF_SYNC = 1,
    TSF_LF_READ = 2,
    TSF_LF_READWRITE = 6,
    TSF_AE_NONE = 0,
    TSF_AE_START = 1,
    TSF_AE_END = 2,
    TSF_IAS_NOQUERY = 1,
    TSF_IAS_QUERYONLY = 2,
    TSF_SS_REGIONS = 2,
    TSF_LC_CHANGE = 2,
    TSF_RT_PLAIN = 0,
    TSF_DEFAULT_SELECTION = 0xFFFFFFFFu,
};

// Thread manager, profiles and candidate lists.
enum : uint32_t {
    TSF_TMAE_UIELEMENTENABLEDONLY = 4,
    TSF_POPF_ALL = 1,
    TSF_IPSINK_FLAG_ACTIVE = 1,
    TSF_PROFILETYPE_INPUTPROCESSOR = 1,
    TSF_CLUIE_STRING = 8,
    TSF_GTP_INCL_TEXT = 1,  // an edit's updates include the ranges whose text changed
};

// A variant as compartments and attributes carry it: a 32-bit integer or a truth value
// (non-zero true), or nothing.
enum : uint16_t { TSF_VT_EMPTY = 0, TSF_VT_I4 = 3, TSF_VT_BOOL = 11 };
struct TsfVariant {
    uint16_t vt;
    int32_t value;
};

// A display attribute, as far as it is read here: the class of the run it marks (0 input,
// 1 selected converted, 2 converted, 3 selected unconverted, 4 input error, 5 fixed
// converted; any other value a class of the input method's own).
struct TsfDisplayAttribute {
    int32_t attr;
};

struct TsfRect {
    int32_t left, top, right, bottom;
};

struct TsfSelection {
    int32_t start, end;
    uint32_t activeEnd;  // TSF_AE_*
    bool interim;        // the selection is an interim character
};

struct TsfRunInfo {
    uint32_t chars;
    uint32_t type;  // TSF_RT_PLAIN
};

struct TsfTextChange {
    int32_t start, oldEnd, newEnd;
};

struct TsfStatus {
    uint32_t dynamicFlags, staticFlags;
};

struct TsfAttrVal {
    TsfGuid id;
    uint32_t overlapId;
    TsfVariant value;
};

// A message of the window system as the message pump passes it.
struct TsfMsg {
    void* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Data exchange: one format (clipboard format, target device, aspect, index, medium
// types) and a medium that holds a block of memory.
enum : uint32_t { TSF_CF_UNICODETEXT = 13, TSF_DVASPECT_CONTENT = 1, TSF_TYMED_HGLOBAL = 1 };
struct TsfFormatEtc {
    uint32_t format;
    void* targetDevice;
    uint32_t aspect;
    int32_t index;
    uint32_t tymed;
};
// A block of memory passed through a medium; whoever holds the medium frees it with
// TsfReleaseMedium.
struct TsfGlobal {
    uint8_t* bytes;
    uint32_t size;
};
class TsfUnknown;
struct TsfStgMedium {
    uint32_t tymed;
    TsfGlobal* global;
    TsfUnknown* releaseObject;
};

// --- Identifiers ---------------------------------------------------------------------------

// Classes.
extern const TsfGuid TSF_CLSID_THREAD_MGR, TSF_CLSID_CATEGORY_MGR, TSF_CLSID_DISPLAY_ATTRIBUTE_MGR,
    TSF_CLSID_INPUT_PROCESSOR_PROFILES;
// Interfaces.
extern const TsfGuid TSF_IID_UNKNOWN, TSF_IID_THREAD_MGR, TSF_IID_THREAD_MGR_EX, TSF_IID_CATEGORY_MGR,
    TSF_IID_KEYSTROKE_MGR, TSF_IID_MESSAGE_PUMP, TSF_IID_DISPLAY_ATTRIBUTE_MGR, TSF_IID_SOURCE, TSF_IID_UI_ELEMENT_SINK,
    TSF_IID_INPUT_PROCESSOR_PROFILES, TSF_IID_PROFILE_ACTIVATION_SINK, TSF_IID_TEXT_EDIT_SINK, TSF_IID_TEXT_STORE_ACP,
    TSF_IID_TEXT_STORE_ACP_SINK, TSF_IID_TEXT_STORE_ACP_SERVICES, TSF_IID_CONTEXT_OWNER_COMPOSITION_SINK,
    TSF_IID_CONTEXT_OWNER_COMPOSITION_SERVICES, TSF_IID_RANGE_ACP, TSF_IID_UI_ELEMENT_MGR,
    TSF_IID_CANDIDATE_LIST_UI_ELEMENT, TSF_IID_CANDIDATE_LIST_BEHAVIOR, TSF_IID_READING_INFORMATION_UI_ELEMENT,
    TSF_IID_COMPARTMENT_MGR, TSF_IID_COMPARTMENT_EVENT_SINK, TSF_IID_DATA_OBJECT;
// Categories, compartments, profiles and attributes.
extern const TsfGuid TSF_GUID_NULL, TSF_GUID_TFCAT_TIP_KEYBOARD, TSF_GUID_COMPARTMENT_KEYBOARD_OPENCLOSE,
    TSF_GUID_COMPARTMENT_KOREAN_MODE;
// The property whose values are display-attribute atoms (VT_I4).
extern const TsfGuid TSF_GUID_PROP_ATTRIBUTE;
// The profile whose candidates are numbered from 0, and the candidate list shown in a row.
extern const TsfGuid TSF_GUID_PROFILE_LABEL_ZERO, TSF_GUID_CANDIDATE_HORIZONTAL;
// The three attributes a text store offers: an atom (VT_I4), a number (VT_I4) and a truth
// value (VT_BOOL).
extern const TsfGuid TSF_GUID_ATTR_ATOM, TSF_GUID_ATTR_NUMBER, TSF_GUID_ATTR_FLAG;
