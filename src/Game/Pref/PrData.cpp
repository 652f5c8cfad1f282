/*
 * Turns the current preferences into stored bytes and back, by walking the constant tables and
 * calling the get and store functions of each kind. The local path moves named entries through a
 * profile object. The block path writes a 16-bit version followed by typed, length-prefixed
 * records, and on reading checks the version, converts an older block and hands each record to the
 * reader of its type. The writer and reader of a record share no format description, so a change
 * to key order, field width or flag packing has to be made in both. A setting that the input
 * leaves out keeps its current value, so the defaults have to be in place before a load.
 */
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Profile.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Const/Const.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/PrConst.h"
#include "Game/Pref/PrDataBits.h"
#include "Game/Pref/PrefTestHooks.h"
#include "Game/Pref/PrInternal.h"

// The two storage forms of the preferences: the local profile in the data archive, and the
// record blocks of the account and character locations that travel through the servers.
// Blocks come from outside: every read is bounded by the block and a block cut short keeps
// what was read before the cut.

using namespace IPref;

namespace {

const char16_t PREF_SECTION[] = u"Prefs";

// Mask bytes of the 'f', 'v' and 'w' records: a bit for every key of the kind, rounded
// up to whole 32-bit words (flag keys reach 116, value keys 44, window keys 106).
constexpr uint32_t PREF_FLAG_MASK_BYTES = 16;
// Key 44 lies in byte 5, so six bytes would do and two words make eight. WriteValues looks up keys
// 0 to 63 only, so a value with a higher key would be left out until this grows.
constexpr uint32_t PREF_VALUE_MASK_BYTES = 8;
constexpr uint32_t PREF_WINDOW_MASK_BYTES = 16;
// A string's length byte counts its terminator.
constexpr uint32_t PREF_RECORD_STRING_CHARS = 254;
// A record's header: u8 type, u16 body length.
constexpr uint32_t PREF_RECORD_HEADER = 3;
// Window records whose flags masked with this are exactly PREF_WINDOW_SKIP_FLAGS (visible,
// default, no sixth bit) are not written: the reader's defaults give them back.
constexpr uint32_t PREF_WINDOW_SKIP_MASK = 0x43;
constexpr uint32_t PREF_WINDOW_SKIP_FLAGS = 0x03;
// Packed window flags.
constexpr uint8_t PREF_PACKED_H_BYTES = 0x20;
// This bit and the one for the horizontal pair tell the reader the width of each pair: two bytes
// when set, four when clear. The two are independent, so a window takes 5, 7 or 9 bytes with its
// flag byte.
constexpr uint8_t PREF_PACKED_V_BYTES = 0x40;
constexpr uint8_t PREF_PACKED_PINNED = 0x80;

// Applies to account blocks only; PrTestSetBlockLimit can change it.
uint32_t s_blockLimit = PREF_BLOCK_MAX_BYTES;

// --- Writing -------------------------------------------------------------------------------

uint32_t BeginRecord(Array<uint8_t>* out, char type) {
    // The length goes in as zero because the body's size is not known yet. The returned value is
    // the offset of the body, which EndRecord needs to find the length field; an offset stays
    // valid when the array grows, where a pointer might not.
    PutU8(out, (uint8_t)type);
    PutU16(out, 0);
    return out->Count();
}

void EndRecord(Array<uint8_t>* out, uint32_t bodyStart) {
    // Everything appended since BeginRecord counts as body, so records cannot be nested or
    // interleaved. The length field is the two bytes just before the body.
    uint32_t length = out->Count() - bodyStart;
    ASSERT(length <= 0xFFFF);
    ByteStoreLe16(out->Ptr() + bodyStart - 2, (uint16_t)length);
}

// Bits run from the lowest upwards in each byte: key 19 is bit 3 of byte 2, so it sets 0x08 there.
// Neither this nor GetMaskBit checks the key against the mask's size; the callers bound it.
void SetMaskBit(uint8_t* mask, uint32_t key) { mask[key / 8] |= (uint8_t)(1u << (key % 8)); }
bool GetMaskBit(const uint8_t* mask, uint32_t key) { return mask[key / 8] & (1u << (key % 8)); }

// Two masks are written so that the reader can tell a flag that is off from one that the block
// does not carry. The record has a fixed size: 3 bytes of header, 1 of mask length and 2 times 16
// of masks, 36 in all.
void WriteFlags(Array<uint8_t>* out, uint32_t location) {
    uint8_t present[PREF_FLAG_MASK_BYTES] = {};
    uint8_t values[PREF_FLAG_MASK_BYTES] = {};
    const PrFlagInfo* info;
    for (uint32_t pref = 0; PrConstNextFlag(location, &pref, &info); ++pref) {
        ASSERT(info->key < 8 * PREF_FLAG_MASK_BYTES);
        SetMaskBit(present, info->key);
        if (PrGetFlag(pref)) SetMaskBit(values, info->key);
    }
    uint32_t body = BeginRecord(out, 'f');
    PutU8(out, PREF_FLAG_MASK_BYTES);
    out->Append(present, sizeof(present));
    out->Append(values, sizeof(values));
    EndRecord(out, body);
}

// Stores only the bindings that differ from the defaults, as pairs of index and key. ReadKeys
// starts from the bindings in force, not from the defaults, so an omitted binding comes back as
// its default only if the defaults were applied before the read.
void WriteKeys(Array<uint8_t>* out) {
    const uint32_t* keys = PrGetKeys();
    const uint32_t* defaults = ConstKeyGetDefaultBindings();
    uint32_t body = BeginRecord(out, 'K');
    // The count is filled in after the loop, once the number of changed bindings is known.
    uint32_t countAt = out->Count();
    PutU16(out, 0);
    uint32_t count = 0;
    for (uint32_t i = 0; i < KEYS; ++i) {
        if (keys[i] == defaults[i]) continue;
        PutU16(out, i);
        PutU16(out, keys[i]);
        ++count;
    }
    ByteStoreLe16(out->Ptr() + countAt, (uint16_t)count);
    EndRecord(out, body);
}

// Strings carry no key: the reader matches them to preferences purely by their order in the table
// walk. Inserting or reordering strings of a location therefore changes the meaning of existing
// blocks and calls for a new version with a conversion.
void WriteStrings(Array<uint8_t>* out, uint32_t location) {
    uint32_t body = BeginRecord(out, 's');
    const PrStringInfo* info;
    for (uint32_t pref = 0; PrConstNextString(location, &pref, &info); ++pref) {
        const char16_t* text = PrGetString(pref);
        uint32_t chars = StrLen(text);
        // Longer strings are cut: the length byte has no room for more.
        if (chars > PREF_RECORD_STRING_CHARS) chars = PREF_RECORD_STRING_CHARS;
        // At most 254 + 1 = 255, the largest value a byte holds. An empty string is written as
        // length 1 and a lone terminator, which differs from length 0, where the reader leaves the
        // preference alone.
        PutU8(out, chars + 1);
        for (uint32_t i = 0; i < chars; ++i) PutU16(out, text[i]);
        PutU16(out, 0);
    }
    EndRecord(out, body);
}

// Picks the field width, 4 << code bits: 4, 8, 16 or 32. The limits keep the top bit of the three
// narrower fields clear, so 7 takes 4 bits, 8 takes 8 bits and 0x80 already takes 16.
uint32_t SizeCode(uint32_t stored) {
    if (stored < 8) return 0;  // highest set bit below 3
    if (stored < 0x80) return 1;
    if (stored < 0x8000) return 2;
    return 3;
}

void WriteValues(Array<uint8_t>* out, uint32_t location) {
    uint8_t mask[PREF_VALUE_MASK_BYTES] = {};
    Array<uint8_t> stream;
    PrBitWriter writer(&stream);
    // Goes by key rather than by table index because the stream holds no keys: the reader pairs
    // the fields with the set mask bits in ascending order. The fields gather in a separate array
    // since the mask, complete only after the loop, precedes them in the record.
    for (uint32_t key = 0; key < 8 * PREF_VALUE_MASK_BYTES; ++key) {
        uint32_t pref;
        const PrValueInfo* info;
        if (!PrConstFindValueByKey(key, &pref, &info) || info->location != location) continue;
        SetMaskBit(mask, key);
        uint32_t stored = GetStoredValue(pref);
        uint32_t code = SizeCode(stored);
        // The width code comes first so that the reader knows how many bits follow. The value 100
        // gives code 1 and an 8-bit field, 10 bits in all, and the next value starts right after
        // it without byte alignment.
        writer.Write(2, code);
        writer.Write(4u << code, stored);
    }
    // The last partly filled byte has to reach the stream before its size is taken below.
    writer.Flush();
    uint32_t body = BeginRecord(out, 'v');
    PutU8(out, PREF_VALUE_MASK_BYTES);
    out->Append(mask, sizeof(mask));
    if (stream.Count()) out->Append(stream.Ptr(), stream.Count());
    EndRecord(out, body);
}

// A pair of a window's numbers as a position and an extent, each bounded to what its
// field holds.
void PackPair(Array<uint8_t>* out, int64_t position, int64_t extent, bool bytes) {
    // A negative extent becomes 0, since the field is unsigned. The byte form relies on the caller
    // having asked FitsBytes; the wide form clamps, so a position of 40000 is stored as 32767.
    if (extent < 0) extent = 0;
    if (bytes) {
        PutU8(out, (uint8_t)(int8_t)position);
        PutU8(out, (uint32_t)extent);
        return;
    }
    position = position < INT16_MIN ? INT16_MIN : position > INT16_MAX ? INT16_MAX : position;
    extent = extent > UINT16_MAX ? UINT16_MAX : extent;
    PutU16(out, (uint16_t)(int16_t)position);
    PutU16(out, (uint32_t)extent);
}

// Keeps the position within a signed byte and the extent within an unsigned one, so the casts in
// PackPair lose nothing.
bool FitsBytes(int64_t position, int64_t extent) { return extent <= 254 && position >= -126 && position <= 126; }

void PackWindow(Array<uint8_t>* out, const PrWindow& w) {
    // Fractions are lost here, as a block holds whole numbers only. The 64-bit type leaves room
    // for the sums and differences below before they are clamped.
    int64_t a = MathRoundToInt(w.a), b = MathRoundToInt(w.b), c = MathRoundToInt(w.c), d = MathRoundToInt(w.d);
    int64_t hPos, hExt, vPos, vExt;
    // Reduces two numbers to a position and an extent, in a way that depends on the anchor flags.
    // With anchor A, a = 100 and c = 300 give position 100 and extent 200; with neither A nor C, a
    // = 50 and c = 150 give 50 and 200. If both flags are set A wins, and ReadWindows has to test
    // them in the same order.
    if (w.flags & PREF_WINDOW_ANCHOR_A) hPos = a, hExt = c - a;
    else if (w.flags & PREF_WINDOW_ANCHOR_C) hPos = c, hExt = a - c;
    else hPos = a, hExt = a + c;
    if (w.flags & PREF_WINDOW_ANCHOR_B) vPos = b, vExt = d - b;
    else if (w.flags & PREF_WINDOW_ANCHOR_D) vPos = d, vExt = b - d;
    else vPos = b, vExt = b + d;
    // The extent is raised to 0 as PackPair will do, so the width is chosen for the number that is
    // really written.
    bool hBytes = FitsBytes(hPos, hExt < 0 ? 0 : hExt);
    bool vBytes = FitsBytes(vPos, vExt < 0 ? 0 : vExt);
    // Flag bits 2 to 5 move down to bits 1 to 4, so 0x14 becomes 0x0A. Bit 1 of the window's flags
    // is not carried over, which frees the upper three bits for the two widths and the pinned
    // flag.
    uint8_t packed = (uint8_t)((w.flags & PREF_WINDOW_VISIBLE) | ((w.flags >> 2) & 0x0F) << 1);
    if (hBytes) packed |= PREF_PACKED_H_BYTES;
    if (vBytes) packed |= PREF_PACKED_V_BYTES;
    if (w.flags & PREF_WINDOW_PINNED) packed |= PREF_PACKED_PINNED;
    PutU8(out, packed);
    PackPair(out, hPos, hExt, hBytes);
    PackPair(out, vPos, vExt, vBytes);
}

// Writes the windows of the location in ascending key order while the record stays within
// `room` bytes (its header excluded); the ones left out keep their defaults on reading.
void WriteWindows(Array<uint8_t>* out, uint32_t location, uint32_t room) {
    uint8_t mask[PREF_WINDOW_MASK_BYTES] = {};
    Array<uint8_t> packed;
    uint32_t dropped = 0;
    for (uint32_t key = 0; key < 8 * PREF_WINDOW_MASK_BYTES; ++key) {
        uint32_t pref;
        const PrWindowInfo* info;
        if (!PrConstFindWindowByKey(key, &pref, &info) || info->location != location) continue;
        PrWindow window;
        PrGetWindow(pref, &window);
        if ((window.flags & PREF_WINDOW_SKIP_MASK) == PREF_WINDOW_SKIP_FLAGS) continue;
        uint32_t before = packed.Count();
        PackWindow(&packed, window);
        // The 1 is the mask length byte. A window that does not fit is taken back out, but the
        // loop goes on, because a later one with a shorter form may still fit.
        if (1 + sizeof(mask) + packed.Count() > room) {
            packed.SetCount(before);
            ++dropped;
            continue;
        }
        // Set only once the window is sure to stay: a mask bit without its bytes would make the
        // reader misread every window after it.
        SetMaskBit(mask, key);
    }
    if (dropped) LogMsg(LOG_DEBUG, u"Pref: %u window records left out of a full block", dropped);
    uint32_t body = BeginRecord(out, 'w');
    PutU8(out, PREF_WINDOW_MASK_BYTES);
    out->Append(mask, sizeof(mask));
    if (packed.Count()) out->Append(packed.Ptr(), packed.Count());
    EndRecord(out, body);
}

// --- Reading -------------------------------------------------------------------------------

bool ReadFlags(PrReader* r, uint32_t location) {
    uint32_t n;
    const uint8_t *present, *values;
    // The mask length comes from the block, not from this build's constant, so a record with
    // shorter or longer masks still reads. Both masks have to be whole before the first flag is
    // stored.
    if (!r->U8(&n) || !r->Bytes(n, &present) || !r->Bytes(n, &values)) return false;
    for (uint32_t key = 0; key < 8 * n; ++key) {
        if (!GetMaskBit(present, key)) continue;
        uint32_t pref;
        const PrFlagInfo* info;
        if (PrConstFindFlagByKey(key, &pref, &info) && info->location == location)
            StoreFlag(pref, GetMaskBit(values, key), false);
    }
    return true;
}

// Both key record forms: 'K' with 16-bit fields, 'k' with 8-bit ones.
bool ReadKeys(PrReader* r, uint32_t location, bool wide) {
    uint32_t keys[KEYS];
    // Works on a copy of the bindings in force, so entries missing from the record keep their keys
    // and the table is stored in one go.
    MemCopy(keys, PrGetKeys(), sizeof(keys));
    uint32_t count;
    bool whole = wide ? r->U16(&count) : r->U8(&count);
    // The test of whole comes first because count is not set when its read failed.
    for (uint32_t i = 0; whole && i < count; ++i) {
        uint32_t index, key;
        whole = wide ? r->U16(&index) && r->U16(&key) : r->U8(&index) && r->U8(&key);
        // The index is checked before it is used on the fixed array; a bad one ends the reading,
        // and the bindings read before it are still stored below.
        if (whole && index >= KEYS) whole = false;
        if (whole) keys[index] = key;
    }
    // Bindings belong to the account: in a character block the record is parsed to find out
    // whether it is whole, but nothing is stored.
    if (location == PREF_LOCATION_ACCT) {
        StoreKeys(keys, false);
        HandKeysToFrame();
    }
    return whole;
}

bool ReadStrings(PrReader* r, uint32_t location) {
    const PrStringInfo* info;
    for (uint32_t pref = 0; PrConstNextString(location, &pref, &info); ++pref) {
        uint32_t n;
        const uint8_t* chars;
        // Takes all n characters even if the buffer below holds fewer, so the next string starts
        // at the right place. If the record ends early, the remaining strings keep their values.
        if (!r->U8(&n) || !r->Bytes(2 * n, &chars)) return false;
        if (!n) continue;
        char16_t text[PREF_STRING_CHARS];
        uint32_t len = 0;
        while (len < n && len < PREF_STRING_CHARS - 1) {
            char16_t ch = ByteLoadLe16(chars + 2 * len);
            if (!ch) break;
            text[len++] = ch;
        }
        text[len] = 0;
        StoreString(pref, text, false);
    }
    return true;
}

bool ReadValues(PrReader* r, uint32_t location) {
    uint32_t n;
    const uint8_t* mask;
    if (!r->U8(&n) || !r->Bytes(n, &mask)) return false;
    // Starts behind the mask, so it has to be created after the mask was read.
    PrBitReader bits(r->p, r->Left());
    for (uint32_t key = 0; key < 8 * n; ++key) {
        if (!GetMaskBit(mask, key)) continue;
        // The bits are consumed before the key is looked up: an unknown key, or one of another
        // location, must still advance the stream for the values after it.
        uint32_t code = bits.Read(2);
        uint32_t stored = bits.Read(4u << code);
        // Checked before the store, so a value made of bits past the end of the record is not
        // kept.
        if (bits.Overrun()) return false;
        uint32_t pref;
        const PrValueInfo* info;
        if (PrConstFindValueByKey(key, &pref, &info) && info->location == location) SetStoredValue(pref, stored, false);
    }
    return true;
}

// The inverse of PackPair. The position is sign-extended and the extent is not: in the byte form
// 0xFB reads as position -5 but as extent 251.
bool ReadPair(PrReader* r, bool bytes, int32_t* position, int32_t* extent) {
    uint32_t p, e;
    if (bytes) {
        if (!r->U8(&p) || !r->U8(&e)) return false;
        *position = (int8_t)p;
    } else {
        if (!r->U16(&p) || !r->U16(&e)) return false;
        *position = (int16_t)p;
    }
    *extent = (int32_t)e;
    return true;
}

bool ReadWindows(PrReader* r, uint32_t location) {
    uint32_t n;
    const uint8_t* mask;
    if (!r->U8(&n) || !r->Bytes(n, &mask)) return false;
    for (uint32_t key = 0; key < 8 * n; ++key) {
        if (!GetMaskBit(mask, key)) continue;
        uint32_t packed;
        int32_t hPos, hExt, vPos, vExt;
        // The whole entry is read before its key is looked up, so that a window this location does
        // not have is stepped over by its actual size.
        if (!r->U8(&packed) || !ReadPair(r, packed & PREF_PACKED_H_BYTES, &hPos, &hExt) ||
            !ReadPair(r, packed & PREF_PACKED_V_BYTES, &vPos, &vExt))
            return false;
        uint32_t pref;
        const PrWindowInfo* info;
        if (!PrConstFindWindowByKey(key, &pref, &info) || info->location != location) continue;
        PrWindow w = {};
        // Rebuilds the flags first, as the anchor bits decide how the pairs are turned back below.
        // Bit 1 stays clear, so flags built here do not match the pattern that WriteWindows skips.
        w.flags = (packed & PREF_WINDOW_VISIBLE) | ((packed >> 1) & 0x0F) << 2;
        if (packed & PREF_PACKED_PINNED) w.flags |= PREF_WINDOW_PINNED;
        // Undoes the packing: with anchor A, position 100 and extent 200 give c = 300; with
        // neither anchor, position 50 and extent 200 give c = 200 - 50 = 150.
        if (w.flags & PREF_WINDOW_ANCHOR_A) w.a = (float)hPos, w.c = (float)(hPos + hExt);
        else if (w.flags & PREF_WINDOW_ANCHOR_C) w.c = (float)hPos, w.a = (float)(hPos + hExt);
        else w.a = (float)hPos, w.c = (float)(hExt - hPos);
        if (w.flags & PREF_WINDOW_ANCHOR_B) w.b = (float)vPos, w.d = (float)(vPos + vExt);
        else if (w.flags & PREF_WINDOW_ANCHOR_D) w.d = (float)vPos, w.b = (float)(vPos + vExt);
        else w.b = (float)vPos, w.d = (float)(vExt - vPos);
        StoreWindow(pref, w, false);
    }
    return true;
}

void ReadRecords(uint32_t location, uint32_t bytes, const uint8_t* data) {
    // Skips the version word; the caller has made sure that at least two bytes are there.
    PrReader block = {data + 2, data + bytes};
    while (block.Left()) {
        uint32_t type, length;
        const uint8_t* body;
        if (!block.U8(&type) || !block.U16(&length) || !block.Bytes(length, &body)) return;
        // Each record gets a reader limited to its own body, so a damaged record cannot run into
        // the next one, and bytes a reader leaves over at the end are skipped.
        PrReader r = {body, body + length};
        bool whole = true;
        switch (type) {
            case 'f': whole = ReadFlags(&r, location); break;
            case 'K': whole = ReadKeys(&r, location, true); break;
            case 'k': whole = ReadKeys(&r, location, false); break;
            case 's': whole = ReadStrings(&r, location); break;
            case 'v': whole = ReadValues(&r, location); break;
            case 'w': whole = ReadWindows(&r, location); break;
            default: break;  // a record of another kind is skipped by its length
        }
        // An incomplete record ends the whole block; what it and the records before it stored
        // stays in force.
        if (!whole) return;
    }
}

// Windows whose layout changed with a block version: a block of that version resets them.
struct PrWindowReset {
    uint16_t version;
    uint32_t window;
};
constexpr PrWindowReset PREF_WINDOW_RESETS[] = {{4, 19}, {4, 59}, {5, 7}, {6, 76}, {7, 58}};

}  // namespace

// Zero restores the normal limit.
void PrTestSetBlockLimit(uint32_t bytes) { s_blockLimit = bytes ? bytes : PREF_BLOCK_MAX_BYTES; }

// --- The local profile ---------------------------------------------------------------------

void PrDataReadLocal() {
    char16_t path[3];
    MakeArchiveFilePath(PREF_LOCAL_FILE_ID, path);
    // The current setting is handed over as the fallback for each entry, so an entry missing from
    // the file changes nothing. If the file cannot be added, all preferences stay as they are.
    HProfile profile = ProfileCreate();
    if (ProfileAddFile(profile, path)) {
        const PrFlagInfo* flag;
        for (uint32_t pref = 0; PrConstNextFlag(PREF_LOCATION_LOCAL, &pref, &flag); ++pref)
            StoreFlag(pref, ProfileGetUnsigned(profile, PREF_SECTION, flag->name, PrGetFlag(pref), 0), false);
        // Enumerations are walked without a location because the blocks have no record for them.
        // The file holds the index into the value table, not the value, so reordering a table
        // changes what saved files mean.
        for (uint32_t pref = 0; pref < PREF_ENUMS; ++pref) {
            const PrEnumInfo& info = PrConstGetEnumInfo(pref);
            // An index the file holds past the table is clamped to the table.
            StoreEnumIndex(pref, ProfileGetUnsigned(profile, PREF_SECTION, info.name, GetEnumIndex(pref), 0), false);
        }
        const PrValueInfo* value;
        for (uint32_t pref = 0; PrConstNextValue(PREF_LOCATION_LOCAL, &pref, &value); ++pref)
            SetStoredValue(pref, ProfileGetUnsigned(profile, PREF_SECTION, value->name, GetStoredValue(pref), 0),
                           false);
        const PrStringInfo* string;
        for (uint32_t pref = 0; PrConstNextString(PREF_LOCATION_LOCAL, &pref, &string); ++pref)
            StoreString(pref, ProfileGetString(profile, PREF_SECTION, string->name, PrGetString(pref), 0), false);
    }
    HandleClose(HandleOf(profile));
}

void PrDataWriteLocal() {
    // Starts from a new profile and does not load the existing file, so only the entries set below
    // are handed to the write.
    HProfile profile = ProfileCreate();
    const PrFlagInfo* flag;
    for (uint32_t pref = 0; PrConstNextFlag(PREF_LOCATION_LOCAL, &pref, &flag); ++pref)
        ProfileSetUnsigned(profile, PREF_SECTION, flag->name, PrGetFlag(pref) ? 1 : 0, 0);
    for (uint32_t pref = 0; pref < PREF_ENUMS; ++pref)
        ProfileSetUnsigned(profile, PREF_SECTION, PrConstGetEnumInfo(pref).name, GetEnumIndex(pref), 0);
    const PrValueInfo* value;
    for (uint32_t pref = 0; PrConstNextValue(PREF_LOCATION_LOCAL, &pref, &value); ++pref)
        ProfileSetUnsigned(profile, PREF_SECTION, value->name, PrGetValue(pref), 0);
    const PrStringInfo* string;
    for (uint32_t pref = 0; PrConstNextString(PREF_LOCATION_LOCAL, &pref, &string); ++pref)
        ProfileSetString(profile, PREF_SECTION, string->name, PrGetString(pref), 0);
    char16_t path[3];
    MakeArchiveFilePath(PREF_LOCAL_FILE_ID, path);
    // A failure is only logged; the caller gets no result.
    if (!ProfileWrite(profile, path)) LogMsg(LOG_ERROR, u"Failed to write preferences file to archive.");
    HandleClose(HandleOf(profile));
}

// --- Record blocks -------------------------------------------------------------------------

void PrDataBuildBlock(uint32_t location, Array<uint8_t>* block) {
    ASSERT_TEXT(location == PREF_LOCATION_ACCT || location == PREF_LOCATION_CHAR,
                "location == PREF_LOCATION_ACCT || location == PREF_LOCATION_CHAR");
    block->SetCount(0);
    PutU16(block, location == PREF_LOCATION_ACCT ? PREF_ACCT_VERSION : PREF_CHAR_VERSION);
    WriteFlags(block, location);
    if (location == PREF_LOCATION_ACCT) WriteKeys(block);
    WriteStrings(block, location);
    WriteValues(block, location);
    // The network client takes no more than PREF_BLOCK_MAX_BYTES: the window records,
    // written last, give way first. The character block has one window.
    uint32_t room = 0xFFFF;
    // The header is counted in advance because WriteWindows measures the body alone. With a limit
    // of 1024 and 600 bytes already written, room is 421: after 17 bytes of mask, 44 windows of 9
    // bytes fit (413) and a 45th does not (422).
    if (location == PREF_LOCATION_ACCT) {
        uint32_t used = block->Count() + PREF_RECORD_HEADER;
        room = used < s_blockLimit ? s_blockLimit - used : 0;
    }
    WriteWindows(block, location, room);
    if (location == PREF_LOCATION_ACCT) ASSERT(block->Count() <= s_blockLimit);
}

bool PrDataWriteBlock(uint32_t location) {
    // The array is local, so the pointer passed to either send function is valid only during the
    // call.
    Array<uint8_t> block;
    PrDataBuildBlock(location, &block);
    if (location == PREF_LOCATION_ACCT) return NetGameClientSendAuthData(block.Count(), block.Ptr()) != 0;
    return CharCliSendPrefs(block.Count(), block.Ptr());
}

void PrDataReadBlock(uint32_t location, uint32_t bytes, const uint8_t* data) {
    uint16_t version;
    switch (location) {
        case PREF_LOCATION_ACCT: version = PREF_ACCT_VERSION; break;
        case PREF_LOCATION_CHAR: version = PREF_CHAR_VERSION; break;
        default: FATAL_SWITCH(location);
    }
    // Too short to hold a version, so the block is dropped before any setting changes.
    if (bytes < 2) return;
    uint32_t arrived = ByteLoadLe16(data);
    // A block newer than this build is ignored as a whole, since its layout is not known here.
    if (arrived > version) return;
    // Declared outside the branch because data points into it until ReadRecords has finished.
    Array<uint8_t> converted;
    if (arrived < version) {
        if (!PrDataConvertBlock(location, bytes, data, &converted)) return;
        const uint8_t* filteredVersionPtr = converted.Ptr();
        ASSERT(filteredVersionPtr);
        ASSERT_TEXT(converted.Count() >= 2 && ByteLoadLe16(filteredVersionPtr) == version,
                    "*filteredVersionPtr == version");
        data = converted.Ptr();
        bytes = converted.Count();
    }
    ReadRecords(location, bytes, data);
    if (location != PREF_LOCATION_ACCT) return;
    // Runs after the records so that the reset overrides a layout the block has just stored. It
    // compares the version that arrived, not the converted one, and needs an exact match: a
    // version 4 block resets windows 19 and 59 only.
    for (const PrWindowReset& reset : PREF_WINDOW_RESETS)
        if (reset.version == arrived) ResetWindow(reset.window, false);
}
