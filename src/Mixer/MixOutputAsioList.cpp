// The ASIO driver list and host layer. The list finds installed drivers under
// "software\asio" whose COM server file exists; the host layer forwards to the one current
// driver of the process. Only the thread that drives the system calls them.
#include <cstdio>
#include <cstring>

#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixOutputAsio.h"

namespace IMixer {

namespace {
// Borrowed, not owned: the object belongs to an entry of a driver list, and the paths that release
// it clear this pointer first. The host functions below reach the driver only through it.
CAsioDriver* s_current = nullptr;
AsioDriverList* s_currentList = nullptr;

// 0 when the class id names a key under "clsid" whose server file exists, else -1. The
// search stops at the first key that matches, in either case.
int32_t AsioFindServer(const char* classId) {
    char wanted[260];
    // Copies at most 259 characters; the last byte is set by hand so that a cut id is still
    // terminated.
    MixStrCopyN(wanted, classId, sizeof wanted - 1);
    wanted[sizeof wanted - 1] = 0;
    MixStrLower(wanted);
    char key[513];
    for (uint32_t i = 0; AsioRegEnumClass(i, key, sizeof key) == ASIO_REG_OK; ++i) {
        // The comparison uses a lower-case copy, while the key keeps its own spelling for the
        // server lookup.
        char lower[513];
        MixStrCopy(lower, key);
        MixStrLower(lower);
        if (MixStrCmp(lower, wanted) != 0) continue;
        char path[513];
        if (AsioRegClassServer(key, path, sizeof path) != ASIO_REG_OK) return -1;
        return AsioFileExists(path) ? 0 : -1;
    }
    return -1;
}

// "{01234567-89ab-cdef-0123-456789abcdef}" into the class id's bytes (the first three
// fields little-endian); false, leaving `out` alone, for anything else.
bool AsioParseClassId(const char* text, uint8_t out[16]) {
    unsigned a, b, c, d[8];
    // Parsed into temporaries, so `out` is written only once all eleven fields were read.
    if (sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &a, &b, &c, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
               &d[6], &d[7]) != 11)
        return false;
    // The sample id above starts with the bytes 67 45 23 01 ab 89 ef cd; the last eight follow in
    // the order they are written, 01 23 45 and so on.
    const uint8_t head[8] = {(uint8_t)a, (uint8_t)(a >> 8), (uint8_t)(a >> 16), (uint8_t)(a >> 24),
                             (uint8_t)b, (uint8_t)(b >> 8), (uint8_t)c,         (uint8_t)(c >> 8)};
    memcpy(out, head, 8);
    for (int i = 0; i < 8; ++i) out[8 + i] = (uint8_t)d[i];
    return true;
}

// A null list is treated as an empty one.
AsioDriverEntry* AsioFind(const AsioDriverList* list, int32_t id) {
    for (AsioDriverEntry* e = list ? list->m_first : nullptr; e; e = e->m_next)
        if (e->m_id == id) return e;
    return nullptr;
}

// A name in the 32-character form drivers give.
void AsioShortName(const char* name, char out[32]) {
    MixStrCopyN(out, name, 31);
    out[31] = 0;
}
}  // namespace

AsioDriverList* AsioDriverListCreate() {
    AsioDriverList* list = (AsioDriverList*)MIX_CALLOC(sizeof(AsioDriverList));
    if (!list) return nullptr;
    // Points at the link to fill next, so entries keep the registry's order without a walk to the
    // end.
    AsioDriverEntry** tail = &list->m_first;
    char key[129];
    for (uint32_t i = 0; AsioRegEnumDriver(i, key, sizeof key) == ASIO_REG_OK; ++i) {
        char classId[257] = {};
        // A driver without a class id or without a server file is skipped and uses up no id. If
        // the second of three is skipped, the others get ids 0 and 1, so ids also serve as indexes
        // below the count.
        if (AsioRegDriverValue(key, "clsid", classId, sizeof classId) != ASIO_REG_OK) continue;
        if (AsioFindServer(classId) != 0) continue;
        AsioDriverEntry* e = (AsioDriverEntry*)MIX_CALLOC(sizeof(AsioDriverEntry));
        // Out of memory here ends the search but keeps the entries found so far.
        if (!e) break;
        e->m_id = list->m_count++;
        AsioParseClassId(classId, e->m_classId);
        // Without a description, the driver goes by the name of its registry key.
        if (AsioRegDriverValue(key, "description", e->m_name, sizeof e->m_name) != ASIO_REG_OK)
            MixStrCopyN(e->m_name, key, sizeof e->m_name - 1);
        e->m_name[sizeof e->m_name - 1] = 0;
        *tail = e;
        tail = &e->m_next;
    }
    // Must be set explicitly, since the zero left by the allocation would mean that driver 0 is
    // current.
    list->m_current = -1;
    // COM is started only for a list with entries; Destroy makes the matching call under the same
    // condition.
    if (list->m_count > 0) AsioComInitialize();
    return list;
}

void AsioDriverListDestroy(AsioDriverList* list) {
    if (!list) return;
    // Noted before the loop frees the entries, for the COM shutdown after it.
    bool had = list->m_first != nullptr;
    for (AsioDriverEntry* e = list->m_first; e;) {
        AsioDriverEntry* next = e->m_next;
        if (e->m_driver) {
            // Cleared before the release so that the host functions do not call into a released
            // object.
            if (e->m_driver == s_current) s_current = nullptr;
            e->m_driver->Release();
        }
        MIX_FREE(e);
        e = next;
    }
    // Comes after the loop because the driver objects must be released while COM is still up.
    if (had) AsioComUninitialize();
    if (s_currentList == list) s_currentList = nullptr;
    MIX_FREE(list);
}

int32_t AsioDriverListCount(const AsioDriverList* list) { return list ? list->m_count : 0; }

int32_t AsioDriverListGetName(const AsioDriverList* list, int32_t id, char* buffer, int32_t size) {
    if (!buffer) return ASIO_LIST_ERR_BAD_PARAM;
    AsioDriverEntry* e = AsioFind(list, id);
    if (!e) return ASIO_LIST_ERR_NOT_FOUND;
    // With no room even for a terminator nothing is written, yet a known id still counts as
    // success.
    if (size <= 0) return ASIO_OK;
    int32_t length = (int32_t)MixStrLen(e->m_name);
    // Strictly less, to leave room for the terminator.
    if (length < size) {
        MixStrCopy(buffer, e->m_name);
        return ASIO_OK;
    }
    // The name, cut, then "..." and the terminator; a buffer too small for the dots gets as
    // many as fit (a cut below zero characters would write before the buffer).
    int32_t keep = size >= 4 ? size - 4 : 0;
    memcpy(buffer, e->m_name, (size_t)keep);
    int32_t at = keep;
    while (at < size - 1) buffer[at++] = '.';
    buffer[at] = 0;
    return ASIO_OK;
}

// Creates the driver object but does not make it current; that is left to Load. The entry holds
// the reference, and the caller only gets a copy of the pointer.
int32_t AsioDriverListOpen(AsioDriverList* list, int32_t id, CAsioDriver** driver) {
    if (!driver) return ASIO_LIST_ERR_BAD_PARAM;
    AsioDriverEntry* e = AsioFind(list, id);
    if (!e) return ASIO_LIST_ERR_NOT_FOUND;
    // An entry holds one object at a time; a second one would overwrite the first without
    // releasing it.
    if (e->m_driver) return ASIO_LIST_ERR_ALREADY_OPEN;
    int32_t r = AsioComCreate(e->m_classId, &e->m_driver);
    if (r != 0) {
        // Keeps the entry marked as closed, so that a later open can try again.
        e->m_driver = nullptr;
        return r;
    }
    *driver = e->m_driver;
    return ASIO_OK;
}

// Closing an entry that is not open succeeds. The list's m_current is left alone, so callers that
// close the current driver reset it themselves.
int32_t AsioDriverListClose(AsioDriverList* list, int32_t id) {
    AsioDriverEntry* e = AsioFind(list, id);
    if (!e) return ASIO_LIST_ERR_NOT_FOUND;
    if (e->m_driver) {
        if (e->m_driver == s_current) s_current = nullptr;
        e->m_driver->Release();
    }
    e->m_driver = nullptr;
    return ASIO_OK;
}

bool AsioDriverListLoad(AsioDriverList* list, const char* name) {
    if (!list || !name) return false;
    char wanted[32];
    // Both sides are cut to the short form, so a full list name and the shortened one from
    // CurrentName find the same entry.
    AsioShortName(name, wanted);
    AsioDriverEntry* target = nullptr;
    for (AsioDriverEntry* e = list->m_first; e && !target; e = e->m_next) {
        char own[32];
        AsioShortName(e->m_name, own);
        if (MixStrCmp(own, wanted) == 0) target = e;
    }
    // Decided before anything is closed, so an unknown name leaves the current driver running.
    if (!target) return false;
    char previous[32] = {};
    // The name must be taken before the close, after which the list no longer reports a current
    // driver.
    bool hadCurrent = AsioDriverListCurrentName(list, previous);
    // Done even when the same driver is wanted again, because Open refuses an entry that is
    // already open.
    if (list->m_current >= 0) AsioDriverListClose(list, list->m_current);
    list->m_current = -1;
    // Also covers a driver loaded through another list, which the close above does not reach.
    s_current = nullptr;
    CAsioDriver* driver = nullptr;
    if (AsioDriverListOpen(list, target->m_id, &driver) == ASIO_OK) {
        list->m_current = target->m_id;
        s_current = driver;
        s_currentList = list;
        return true;
    }
    // Falls back at most one level: the inner call finds no current driver and so has nothing to
    // restore. The result is false even when the fallback loads, since it is not the driver asked
    // for.
    if (hadCurrent && MixStrCmp(previous, wanted) != 0) AsioDriverListLoad(list, previous);
    return false;
}

// Succeeds only while the current entry has its object open; otherwise the name comes back empty.
bool AsioDriverListCurrentName(const AsioDriverList* list, char name[32]) {
    name[0] = 0;
    AsioDriverEntry* e = list && list->m_current >= 0 ? AsioFind(list, list->m_current) : nullptr;
    if (!e || !e->m_driver) return false;
    AsioShortName(e->m_name, name);
    return true;
}

int32_t AsioHostInit(AsioDriverInfo* info) {
    // Filled in first, so that the record is readable even when there is no driver.
    info->m_driverVersion = 0;
    MixStrCopy(info->m_name, "No ASIO Driver");
    if (!s_current) return ASIO_ERR_NOT_PRESENT;
    if (!s_current->Init(info->m_systemReference)) {
        // The message has to be fetched before the driver is closed below.
        s_current->GetErrorMessage(info->m_errorMessage);
        info->m_errorMessage[sizeof info->m_errorMessage - 1] = 0;
        // A driver that refuses init is dropped at once.
        if (s_currentList && s_currentList->m_current >= 0) {
            AsioDriverListClose(s_currentList, s_currentList->m_current);
            // With no current driver in the list, the output's Close skips both the disposal and
            // the exit.
            s_currentList->m_current = -1;
        }
        s_current = nullptr;
        return ASIO_ERR_NOT_PRESENT;
    }
    MixStrCopy(info->m_errorMessage, "No ASIO Driver Error");
    s_current->GetDriverName(info->m_name);
    // The driver writes the name itself, so the last byte is forced to zero.
    info->m_name[sizeof info->m_name - 1] = 0;
    info->m_driverVersion = s_current->GetDriverVersion();
    return ASIO_OK;
}

// Releases the current driver's object, so its buffers must be disposed beforehand. Succeeds
// without a driver, unlike the other host calls.
int32_t AsioHostExit() {
    if (s_current && s_currentList && s_currentList->m_current >= 0) {
        AsioDriverListClose(s_currentList, s_currentList->m_current);
        s_currentList->m_current = -1;
    }
    s_current = nullptr;
    return ASIO_OK;
}

// With a driver present, its own result code is passed on unchanged, here and in the calls below.
int32_t AsioHostStart() { return s_current ? s_current->Start() : ASIO_ERR_NOT_PRESENT; }
int32_t AsioHostStop() { return s_current ? s_current->Stop() : ASIO_ERR_NOT_PRESENT; }

// Without a driver the counts are zeroed, so callers do not read stale values; the buffer sizes
// below are handled the same way.
int32_t AsioHostGetChannels(int32_t* inputs, int32_t* outputs) {
    if (!s_current) {
        *inputs = *outputs = 0;
        return ASIO_ERR_NOT_PRESENT;
    }
    return s_current->GetChannels(inputs, outputs);
}

int32_t AsioHostGetBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred, int32_t* granularity) {
    if (!s_current) {
        *minimum = *maximum = *preferred = *granularity = 0;
        return ASIO_ERR_NOT_PRESENT;
    }
    return s_current->GetBufferSize(minimum, maximum, preferred, granularity);
}

// Without a driver the rate is left as the caller set it.
int32_t AsioHostGetSampleRate(double* rate) {
    return s_current ? s_current->GetSampleRate(rate) : ASIO_ERR_NOT_PRESENT;
}

int32_t AsioHostGetSamplePosition(int64_t* position, int64_t* systemTime) {
    return s_current ? s_current->GetSamplePosition(position, systemTime) : ASIO_ERR_NOT_PRESENT;
}

int32_t AsioHostGetChannelInfo(AsioChannelInfo* info) {
    if (!s_current) {
        // The same unknown type that Init starts its channels with, which the conversions leave
        // alone.
        info->type = -1;
        info->group = 0;
        MixStrCopy(info->name, "None");
        return ASIO_ERR_NOT_PRESENT;
    }
    return s_current->GetChannelInfo(info);
}

int32_t AsioHostCreateBuffers(AsioBufferInfo* infos, int32_t count, int32_t size, const AsioCallbacks* callbacks) {
    if (!s_current) {
        // Both halves of each channel's double buffer are cleared, so no entry keeps an old
        // pointer.
        for (int32_t i = 0; i < count; ++i) infos[i].buffers[0] = infos[i].buffers[1] = nullptr;
        return ASIO_ERR_NOT_PRESENT;
    }
    return s_current->CreateBuffers(infos, count, size, callbacks);
}

int32_t AsioHostDisposeBuffers() { return s_current ? s_current->DisposeBuffers() : ASIO_ERR_NOT_PRESENT; }
// Serves both as Init's test for support and as the signal at the end of a switch.
int32_t AsioHostOutputReady() { return s_current ? s_current->OutputReady() : ASIO_ERR_NOT_PRESENT; }

}  // namespace IMixer
