#include "Base/Rtl/Byte.h"
#include "Base/Services/Buffer.h"
#include "Base/Rtl/Err.h"
#include "Game/Pref/PrConst.h"
#include "Game/Pref/PrDataBits.h"
#include "Game/Pref/PrInternal.h"

// The version converters of the record blocks. Each turns a block of version v into v + 1
// and fails on a record it does not know or that is cut short, so that a block from an
// older client is either brought up to date whole or ignored. Blocks before account
// version 4 and character version 5 carry no length fields: their records are measured by
// their contents.

using namespace IPref;

namespace {

// Window keys whose windows became hidden by default with account version 4.
constexpr uint32_t PREF_V4_HIDDEN_FIRST = 44;
constexpr uint32_t PREF_V4_HIDDEN_LAST = 72;
constexpr uint8_t PREF_PACKED_VISIBLE = 0x01;
constexpr uint8_t PREF_PACKED_H_BYTES = 0x20;
constexpr uint8_t PREF_PACKED_V_BYTES = 0x40;

void PutBytes(Array<uint8_t>* out, const uint8_t* data, uint32_t bytes) {
    if (bytes) out->Append(data, bytes);
}

// Starts the output of a step: checks the input's version and writes the next one.
bool BeginStep(uint32_t srcBytes, const uint8_t* src, uint32_t from, PrReader* r, Array<uint8_t>* out) {
    *r = PrReader{src, src + srcBytes};
    uint32_t version;
    if (!r->U16(&version) || version != from) return false;
    PutU16(out, from + 1);
    return true;
}

// An old key record {u8 count, count byte pairs}, copied whole.
bool TakeOldKeys(PrReader* r, const uint8_t** start, uint32_t* bytes) {
    const uint8_t* at = r->p;
    uint32_t count;
    const uint8_t* pairs;
    if (!r->U8(&count) || !r->Bytes(2 * count, &pairs)) return false;
    *start = at;
    *bytes = 1 + 2 * count;
    return true;
}

// An old string record: for each account string, {u8 n, n 16-bit characters}.
bool TakeOldStrings(PrReader* r, uint32_t location, const uint8_t** start, uint32_t* bytes) {
    const uint8_t* at = r->p;
    const PrStringInfo* info;
    for (uint32_t pref = 0; PrConstNextString(location, &pref, &info); ++pref) {
        uint32_t n;
        const uint8_t* chars;
        if (!r->U8(&n) || !r->Bytes(2 * n, &chars)) return false;
    }
    *start = at;
    *bytes = (uint32_t)(r->p - at);
    return true;
}

// An old window record {u8 n, n mask bytes, a packed window per set bit}, copied into out;
// windows whose key lies in [hideFirst, hideLast] lose their visible bit.
bool TakeOldWindows(PrReader* r, uint32_t hideFirst, uint32_t hideLast, Array<uint8_t>* out) {
    uint32_t n;
    const uint8_t* mask;
    if (!r->U8(&n) || !r->Bytes(n, &mask)) return false;
    PutU8(out, n);
    PutBytes(out, mask, n);
    for (uint32_t key = 0; key < 8 * n; ++key) {
        if (!(mask[key / 8] & (1u << (key % 8)))) continue;
        uint32_t packed;
        if (!r->U8(&packed)) return false;
        uint32_t pairBytes = ((packed & PREF_PACKED_H_BYTES) ? 2 : 4) + ((packed & PREF_PACKED_V_BYTES) ? 2 : 4);
        const uint8_t* pairs;
        if (!r->Bytes(pairBytes, &pairs)) return false;
        if (key >= hideFirst && key <= hideLast) packed &= ~(uint32_t)PREF_PACKED_VISIBLE;
        PutU8(out, packed);
        PutBytes(out, pairs, pairBytes);
    }
    return true;
}

// --- Account -------------------------------------------------------------------------------

bool PrConvertAcct1(uint32_t srcBytes, const uint8_t* src, void*, Array<uint8_t>* out) {
    PrReader r;
    if (!BeginStep(srcBytes, src, 1, &r, out)) return false;
    while (r.Left()) {
        uint32_t type, bits;
        const uint8_t* keys;
        uint32_t keyBytes;
        if (!r.U8(&type)) return false;
        PutU8(out, type);
        switch (type) {
            case 'f':
                if (!r.U16(&bits)) return false;
                PutU16(out, 0x0078);
                PutU16(out, (bits & 0x38) | (~bits & 0x40));
                break;
            case 'k':
                if (!TakeOldKeys(&r, &keys, &keyBytes)) return false;
                PutBytes(out, keys, keyBytes);
                break;
            default: return false;
        }
    }
    return true;
}

bool PrConvertAcct2(uint32_t srcBytes, const uint8_t* src, void*, Array<uint8_t>* out) {
    PrReader r;
    if (!BeginStep(srcBytes, src, 2, &r, out)) return false;
    while (r.Left()) {
        uint32_t type, present, values;
        const uint8_t* keys;
        uint32_t keyBytes;
        if (!r.U8(&type)) return false;
        PutU8(out, type);
        switch (type) {
            case 'f':
                if (!r.U16(&present) || !r.U16(&values)) return false;
                PutU8(out, 2);
                PutU16(out, present);
                PutU16(out, values);
                break;
            case 'k':
                if (!TakeOldKeys(&r, &keys, &keyBytes)) return false;
                PutBytes(out, keys, keyBytes);
                break;
            default: return false;
        }
    }
    return true;
}

bool PrConvertAcct3(uint32_t srcBytes, const uint8_t* src, void*, Array<uint8_t>* out) {
    PrReader r;
    if (!BeginStep(srcBytes, src, 3, &r, out)) return false;
    while (r.Left()) {
        uint32_t type, n;
        if (!r.U8(&type)) return false;
        PutU8(out, type);
        uint32_t lengthAt = out->Count();
        PutU16(out, 0);
        const uint8_t* body;
        uint32_t bodyBytes;
        switch (type) {
            case 'f': {
                const uint8_t* masks;
                if (!r.U8(&n) || !r.Bytes(2 * n, &masks)) return false;
                PutU8(out, n);
                PutBytes(out, masks, 2 * n);
                break;
            }
            case 'k':
                if (!TakeOldKeys(&r, &body, &bodyBytes)) return false;
                PutBytes(out, body, bodyBytes);
                break;
            case 's':
                if (!TakeOldStrings(&r, PREF_LOCATION_ACCT, &body, &bodyBytes)) return false;
                PutBytes(out, body, bodyBytes);
                break;
            case 'w':
                if (!TakeOldWindows(&r, PREF_V4_HIDDEN_FIRST, PREF_V4_HIDDEN_LAST, out)) return false;
                break;
            default: return false;
        }
        uint32_t length = out->Count() - lengthAt - 2;
        if (length > 0xFFFF) return false;
        ByteStoreLe16(out->Ptr() + lengthAt, (uint16_t)length);
    }
    return true;
}

// From version 4 on, records carry their lengths and later versions changed only what a
// reader does after reading (window resets): the records pass unchanged.
bool PrConvertRaiseVersion(uint32_t srcBytes, const uint8_t* src, Array<uint8_t>* out) {
    if (srcBytes < 2) return false;
    PutU16(out, ByteLoadLe16(src) + 1u);
    PutBytes(out, src + 2, srcBytes - 2);
    return true;
}

bool PrConvertAcctLater(uint32_t srcBytes, const uint8_t* src, void*, Array<uint8_t>* out) {
    return PrConvertRaiseVersion(srcBytes, src, out);
}

// --- Character -----------------------------------------------------------------------------

bool PrConvertChar2(uint32_t srcBytes, const uint8_t* src, void*, Array<uint8_t>* out) {
    PrReader r;
    if (!BeginStep(srcBytes, src, 2, &r, out)) return false;
    uint32_t bits;
    if (!r.U8(&bits)) return false;
    uint32_t pairBytes = r.Left();
    if (pairBytes % 2 || pairBytes / 2 > 0xFF) return false;
    PutU8(out, 'f');
    PutU8(out, ((bits & 1) ? 0x08 : 0) | ((bits & 2) ? 0x10 : 0) | ((bits & 4) ? 0x20 : 0));
    PutU8(out, 0);
    if (pairBytes) {
        PutU8(out, 'k');
        PutU8(out, pairBytes / 2);
        PutBytes(out, r.p, pairBytes);
    }
    return true;
}

bool PrConvertChar3(uint32_t srcBytes, const uint8_t* src, void*, Array<uint8_t>* out) {
    PrReader r;
    if (!BeginStep(srcBytes, src, 3, &r, out)) return false;
    while (r.Left()) {
        uint32_t type, m;
        const uint8_t* keys;
        uint32_t keyBytes;
        if (!r.U8(&type)) return false;
        PutU8(out, type);
        switch (type) {
            case 'f':
                if (!r.U16(&m)) return false;
                PutU16(out, m);
                PutU16(out, m);
                break;
            case 'k':
                if (!TakeOldKeys(&r, &keys, &keyBytes)) return false;
                PutBytes(out, keys, keyBytes);
                break;
            default: return false;
        }
    }
    return true;
}

bool PrConvertChar4(uint32_t srcBytes, const uint8_t* src, void*, Array<uint8_t>* out) {
    PrReader r;
    if (!BeginStep(srcBytes, src, 4, &r, out)) return false;
    while (r.Left()) {
        uint32_t type, present, values;
        const uint8_t* keys;
        uint32_t keyBytes;
        Array<uint8_t> dropped;
        if (!r.U8(&type)) return false;
        switch (type) {
            case 'f':
                if (!r.U16(&present) || !r.U16(&values)) return false;
                PutU8(out, 'f');
                PutU16(out, 5);
                PutU8(out, 2);
                PutU16(out, present);
                PutU16(out, values);
                break;
            case 'k':
                if (!TakeOldKeys(&r, &keys, &keyBytes)) return false;
                break;
            case 'w':
                if (!TakeOldWindows(&r, 1, 0, &dropped)) return false;
                break;
            default: return false;
        }
    }
    return true;
}

// Indexed by the version a step starts from; a missing step cannot be converted.
const BufferConverter s_acctConverters[PREF_ACCT_VERSION] = {
    nullptr,
    PrConvertAcct1,
    PrConvertAcct2,
    PrConvertAcct3,
    PrConvertAcctLater,
    PrConvertAcctLater,
    PrConvertAcctLater,
    PrConvertAcctLater,
};
const BufferConverter s_charConverters[PREF_CHAR_VERSION] = {
    nullptr, nullptr, PrConvertChar2, PrConvertChar3, PrConvertChar4,
};

}  // namespace

bool PrDataConvertBlock(uint32_t location, uint32_t bytes, const uint8_t* data, Array<uint8_t>* out) {
    if (bytes < 2) return false;
    uint32_t version = ByteLoadLe16(data);
    const BufferConverter* converters;
    uint32_t current;
    switch (location) {
        case PREF_LOCATION_ACCT:
            converters = s_acctConverters;
            current = PREF_ACCT_VERSION;
            break;
        case PREF_LOCATION_CHAR:
            converters = s_charConverters;
            current = PREF_CHAR_VERSION;
            break;
        default: FATAL_SWITCH(location);
    }
    if (version >= current) return false;
    return BufferConvertChain(bytes, data, version, current, converters, nullptr, out) == current;
}
