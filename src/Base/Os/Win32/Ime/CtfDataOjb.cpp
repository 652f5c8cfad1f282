/*
 * Hands out a fixed copy of some text as a data object. CtfDataOjbCreate makes the copy with its
 * terminator, and the object owns that block until its last Release. GetData allocates a medium
 * and fills it through GetDataHere, which also serves callers that bring their own memory.
 * Storing, listing formats and change notices answer as not implemented.
 */
#include "Base/Os/Win32/Ime/CtfDataOjb.h"

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"

namespace {

// Its one format: 16-bit text of the content, in a memory block, every index.
class CtfDataOjb final : public TsfDataObject {
public:
    // Takes over the block, which must come from MemAlloc because Release frees it with MemFree.
    CtfDataOjb(uint8_t* block, uint32_t bytes) : m_block(block), m_bytes(bytes) {}

    TSF_RESULT QueryInterface(const TsfGuid& iid, void** out) override {
        if (!out) return TSF_E_INVALIDARG;
        *out = nullptr;
        if (iid != TSF_IID_UNKNOWN && iid != TSF_IID_DATA_OBJECT) return TSF_E_NOINTERFACE;
        *out = static_cast<TsfDataObject*>(this);
        AddRef();
        return TSF_OK;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override {
        if (--m_refs) return m_refs;
        MemFree(m_block);
        delete this;
        return 0;
    }

    TSF_RESULT GetData(const TsfFormatEtc* format, TsfStgMedium* medium) override {
        if (!format || !medium || format->format != TSF_CF_UNICODETEXT) return TSF_E_INVALIDARG;
        *medium = {TSF_TYMED_HGLOBAL, TsfGlobalAlloc(m_bytes), nullptr};
        if (!medium->global) return TSF_E_FAIL;
        TSF_RESULT result = GetDataHere(format, medium);
        // The new memory goes back on failure; on success it belongs to the caller, as the null
        // third field names no other owner.
        if (TsfFailed(result)) TsfReleaseMedium(medium);
        return result;
    }
    TSF_RESULT GetDataHere(const TsfFormatEtc* format, TsfStgMedium* medium) override {
        if (!format || !medium) return TSF_E_INVALIDARG;
        if (format->format != TSF_CF_UNICODETEXT) return TSF_E_FORMATETC;
        if (!(medium->tymed & TSF_TYMED_HGLOBAL)) return TSF_E_TYMED;
        // The caller's block may be larger than the text but never smaller; nothing is cut to fit.
        if (!medium->global || medium->global->size < m_bytes) return TSF_E_MEDIUMFULL;
        memcpy(medium->global->bytes, m_block, m_bytes);
        return TSF_OK;
    }
    TSF_RESULT QueryGetData(const TsfFormatEtc* format) override {
        if (!format) return TSF_E_INVALIDARG;
        if (!(format->aspect & TSF_DVASPECT_CONTENT)) return TSF_E_DVASPECT;
        if (format->format == TSF_CF_UNICODETEXT && (format->tymed & TSF_TYMED_HGLOBAL)) return TSF_OK;
        return TSF_E_TYMED;
    }
    TSF_RESULT GetCanonicalFormatEtc(const TsfFormatEtc*, TsfFormatEtc* out) override {
        if (!out) return TSF_E_INVALIDARG;
        out->targetDevice = nullptr;
        return TSF_S_SAMEFORMATETC;
    }
    TSF_RESULT SetData(const TsfFormatEtc*, TsfStgMedium*, bool) override { return TSF_E_NOTIMPL; }
    TSF_RESULT EnumFormatEtc(uint32_t, TsfUnknown**) override { return TSF_E_NOTIMPL; }
    TSF_RESULT DAdvise(const TsfFormatEtc*, uint32_t, TsfUnknown*, uint32_t*) override { return TSF_E_NOTIMPL; }
    TSF_RESULT DUnadvise(uint32_t) override { return TSF_E_NOTIMPL; }
    TSF_RESULT EnumDAdvise(TsfUnknown**) override { return TSF_E_NOTIMPL; }

private:
    // Private, so the object can only end through Release.
    ~CtfDataOjb() override = default;
    // Starts at 1, the reference that the creator hands to its caller.
    uint32_t m_refs = 1;
    uint8_t* m_block;  // the text as little-endian 16-bit units with its terminator
    uint32_t m_bytes;
};

}  // namespace

TsfDataObject* CtfDataOjbCreate(const char16_t* text, uint32_t chars) {
    // Three characters take 8 bytes. The loop below writes only the first 6, and the zeroed
    // allocation supplies the terminator; with no characters the text is not read at all.
    const uint32_t bytes = (chars + 1) * 2;
    uint8_t* block = (uint8_t*)MemAlloc(bytes, MEM_FLAG_ZERO, __FILE__, __LINE__);
    for (uint32_t i = 0; i < chars; ++i) ByteStoreLe16(block + i * 2, text[i]);
    return new CtfDataOjb(block, bytes);
}
