// Cache entries: lookup by folded name and play mode, the asynchronous load (file, then a
// whole-file decode task, or the data kept for streams), the instances waiting on an entry,
// and the byte budget with its least-recently-used eviction.

#include "Engine/Sound/SndCache.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Base/Os/Win32/Os.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Services/Riff.h"
#include "Engine/Sound/SndCacheTestHooks.h"
#include "Engine/Sound/SndLevelFilter.h"
#include "Engine/Sound/SndPlayInternal.h"
#include "Engine/Sound/Snd.h"

using namespace ISndPlay;

namespace {

constexpr uint32_t SND_CACHE_NAME_MAX = 260;
// A file up to this size is decoded whole; a larger one streams, unless it must be trimmed
// and loops (a stream cannot drop samples at its seam).
constexpr uint32_t SND_STREAM_MIN_BYTES = 0x40000;
constexpr uint32_t SND_MODE_BITS = SND_FLAG_PAN | SND_FLAG_FREQUENCY | SND_FLAG_3D;

std::unordered_map<std::u16string, CSndCacheImp*> s_cache;
std::list<CSndCacheImp*> s_pending;
std::list<CSndCacheImp*> s_lru;  // idle entries, least recently used first
uint32_t s_cacheBytes;
uint32_t s_budget = 0x1000000;

std::u16string SndCacheKey(const std::u16string& name, uint32_t flags) {
    std::u16string key = name;
    for (char16_t& c : key)
        if (c >= u'A' && c <= u'Z') c = (char16_t)(c - u'A' + u'a');
    key += (char16_t)(0x100 + ((flags & SND_MODE_BITS) >> 8));
    return key;
}

void SndCacheLogMissing(const char16_t* name) {
    uint32_t stream = 0;
    uint32_t fileId = ExtractArchiveFileId(name, &stream);
    if (fileId)
        LogMsgA(LOG_ERROR, "Sound '%#08x' not found", fileId);
    else
        LogMsgA(LOG_ERROR, "Sound '%S' not found", name);
}

void SndCacheSetPending(CSndCacheImp* entry, bool pending) {
    if (pending == entry->m_inPending) return;
    entry->m_inPending = pending;
    if (pending) s_pending.push_back(entry);
    else s_pending.remove(entry);
}

void SndCacheReleaseData(CSndCacheImp* entry) {
    if (entry->m_data) {
        ASSERT(entry->m_file);
        FileUnlockData(entry->m_file, entry->m_data);
        entry->m_data = nullptr;
        entry->m_dataSize = 0;
    }
    if (entry->m_file) {
        HandleClose(HandleOf(entry->m_file));
        entry->m_file = nullptr;
    }
}

bool SndCacheShouldStream(const void* data, uint32_t size, uint32_t flags) {
    if (size <= SND_STREAM_MIN_BYTES) return false;
    uint32_t head, tail;
    bool trims = SndDecodeReadTrim(data, size, &head, &tail) && (head || tail);
    return !(trims && (flags & (SND_FLAG_LOOPING | SND_FLAG_TIMEOUT)));
}

// Takes the result of a finished whole-file decode; false while it runs.
bool SndCachePollDecode(CSndCacheImp* entry) {
    SndDeviceSound* sound = nullptr;
    uint32_t bytes = 0;
    if (!SndDecodePoll(&entry->m_task, &sound, &bytes, &entry->m_format)) return false;
    entry->m_found = sound != nullptr;
    entry->m_sound = sound;
    entry->m_bufferSize = bytes;
    entry->m_cacheBytes += bytes;
    s_cacheBytes += bytes;
    SndCacheReleaseData(entry);
    return true;
}

// The load step of an entry's update. False when the entry must wait for its file or its
// decode; the instances are then left as they are.
bool SndCacheLoad(CSndCacheImp* entry) {
    if (entry->m_sound || entry->m_script || (entry->m_flags & SND_FLAG_STREAMING) || !entry->m_found) return true;
    if (entry->m_task) return SndCachePollDecode(entry);
    if (!entry->m_file && entry->m_loadDropped) {
        // A load skipped while the type was quiet: a new request loads the file again.
        entry->m_loadDropped = false;
        entry->m_file = FileOpen(entry->m_name.c_str(), FILE_OPEN_READ, nullptr);
        if (!entry->m_file) SndCacheLogMissing(entry->m_name.c_str());
    }
    if (!entry->m_file) {
        // Dead: the instances go in the same update instead of waiting for nothing.
        entry->m_found = 0;
        return true;
    }
    if (!FileIsReady(entry->m_file)) return false;
    uint32_t size = 0;
    const void* data = FileLockData(entry->m_file, &size);
    if (data && RiffGetType(size, data) == RIFF_TYPE_SOUND) {
        // A sound script: compiled once, kept with the entry; the file is not needed after.
        HRiff riff = RiffOpen(RIFF_CREATE_NO_COPY, size, data);
        entry->m_script = SndScriptCompile(entry->m_name.c_str(), riff);
        HandleClose(HandleOf(riff));
        entry->m_cacheBytes += size;
        s_cacheBytes += size;
        FileUnlockData(entry->m_file, data);
        HandleClose(HandleOf(entry->m_file));
        entry->m_file = nullptr;
        return true;
    }
    uint32_t type = entry->m_flags & SND_FLAG_TYPE_MASK;
    if (!(entry->m_flags & SND_FLAG_LOOPING) && type <= 2 &&
        (SndGetTypeVolume(type) < 0.01f || SndDecodeGetWholeFileCount() >= (uint32_t)SndGetMaxDecodes())) {
        // Quiet one-shots and bursts beyond the decode bound are not worth a decode.
        FileUnlockData(entry->m_file, data);
        HandleClose(HandleOf(entry->m_file));
        entry->m_file = nullptr;
        entry->m_loadDropped = true;
        return true;
    }
    entry->m_data = data;
    entry->m_dataSize = size;
    if (!data || !size) {
        entry->m_found = 0;
        SndCacheReleaseData(entry);
        return true;
    }
    if ((entry->m_flags & SND_FLAG_FILTER) && !entry->m_filter) entry->m_filter = SndFilterCreate(0);
    if (SndCacheShouldStream(data, size, entry->m_flags)) {
        entry->m_flags |= SND_FLAG_STREAMING;
        return true;
    }
    entry->m_task = SndDecodeStartFile(entry->m_file, data, size, entry->m_flags & ~SND_FLAG_STREAMING, entry->m_filter);
    return SndCachePollDecode(entry);
}

void SndCacheUpdate(CSndCacheImp* entry) {
    if (!SndCacheLoad(entry)) {
        SndCacheSetPending(entry, true);  // waiting on its load: looked at every update
        return;
    }
    bool waiting = false;
    // A start may destroy other sounds of this entry (the cap pushes out the least important
    // one), so walk a copy and skip the sounds that are gone.
    std::vector<CSoundImp*> sounds(entry->m_sounds.begin(), entry->m_sounds.end());
    for (CSoundImp* sound : sounds) {
        if (std::find(entry->m_sounds.begin(), entry->m_sounds.end(), sound) == entry->m_sounds.end()) continue;
        if (sound->m_buffer || sound->m_virtual || sound->m_started || sound->m_context || sound->m_held) continue;
        if (entry->m_script) {
            sound->AttachScript(entry->m_script);
            continue;
        }
        if ((entry->m_flags & SND_FLAG_STREAMING) && entry->m_found) {
            if (!sound->PrepareStream()) {
                waiting = true;
                continue;
            }
        }
        if (!sound->Start()) SndSoundDestroy(sound);
    }
    SndCacheSetPending(entry, waiting);
    if (entry->m_filter) SndFilterResetChain(entry->m_filter);
}

void SndCacheEntryDestroy(CSndCacheImp* entry) {
    ASSERT_TEXT(entry->m_sounds.empty(), "!m_sounds.Head()");
    if (entry->m_sound) SndGetDevice()->ReleaseSound(entry->m_sound);
    ASSERT_TEXT(s_cacheBytes >= entry->m_cacheBytes, "s_cacheBytes >= m_cacheBytes");
    s_cacheBytes -= entry->m_cacheBytes;
    if (entry->m_task) HandleClose(HandleOf(entry->m_task));  // an orphaned task is swept
    if (entry->m_script) HandleClose(HandleOf(entry->m_script));
    if (entry->m_filter) SndFilterReleaseLast(entry->m_filter);
    SndCacheReleaseData(entry);
    SndCacheSetPending(entry, false);
    if (entry->m_inLru) s_lru.erase(entry->m_lruIt);
    s_cache.erase(entry->m_key);
    delete entry;
}

}  // namespace

void CSndCacheImp::AddInstance(CSoundImp* sound) {
    m_sounds.push_back(sound);
    if (m_inLru) {
        s_lru.erase(m_lruIt);
        m_inLru = false;
    }
}

void CSndCacheImp::RemoveInstance(CSoundImp* sound) {
    m_sounds.remove(sound);
    if (m_sounds.empty() && !m_inLru) {
        m_lruIt = s_lru.insert(s_lru.end(), this);
        m_inLru = true;
    }
}

SndDeviceSound* CSndCacheImp::CreateBuffer() {
    if (!m_found || !m_sound) return nullptr;
    ASSERT(!(m_flags & SND_FLAG_STREAMING));
    SndDeviceSound* dup = SndGetDevice()->DuplicateSound(m_sound);
    if (!dup) {
        // The device could not share the sample: drop it, a later load may do better.
        SndGetDevice()->ReleaseSound(m_sound);
        m_sound = nullptr;
        ASSERT_TEXT(s_cacheBytes >= m_cacheBytes, "s_cacheBytes >= m_cacheBytes");
        s_cacheBytes -= m_cacheBytes;
        m_cacheBytes = 0;
    }
    return dup;
}

HDecodeTask CSndCacheImp::StartStream() {
    return SndDecodeStartFile(m_file, m_data, m_dataSize, m_flags | SND_FLAG_STREAMING, m_filter);
}

void CSndCacheImp::StepFilter(uint32_t dtMs) {
    if (!m_filter) return;
    SndFilterSetElapsed(m_filter, dtMs);
    m_filter->GetLevel(&m_level);
}

void CSndCacheImp::AddStreamBytes(uint32_t bytes) {
    m_cacheBytes += bytes;
    s_cacheBytes += bytes;
}

void CSndCacheImp::SubStreamBytes(uint32_t bytes) {
    ASSERT_TEXT(s_cacheBytes >= bytes, "s_cacheBytes >= m_bufferSize");
    ASSERT_TEXT(m_cacheBytes >= bytes, "m_cacheBytes >= m_bufferSize");
    s_cacheBytes -= bytes;
    m_cacheBytes -= bytes;
}

void ISndPlay::SndCacheRequest(const char16_t* name, CSoundHandle* handle, uint32_t flags, const SndPlayInfo* info,
                               const SndEnvelopes* envelopes) {
    std::u16string copy(name);
    if (copy.size() > SND_CACHE_NAME_MAX) copy.resize(SND_CACHE_NAME_MAX);
    std::u16string key = SndCacheKey(copy, flags);
    auto it = s_cache.find(key);
    CSndCacheImp* entry;
    if (it != s_cache.end()) {
        entry = it->second;
        if ((flags & SND_FLAG_SINGLE) && !entry->m_sounds.empty()) return;
    } else {
        entry = new CSndCacheImp;
        entry->m_flags = flags;
        entry->m_name = copy;
        entry->m_key = key;
        s_cache.emplace(key, entry);
        entry->m_file = FileOpen(copy.c_str(), FILE_OPEN_READ, nullptr);
        if (!entry->m_file) {
            SndCacheLogMissing(copy.c_str());
            entry->m_found = 0;
        }
        SndCacheSetPending(entry, true);
    }
    SndSoundCreate(entry, handle, info, flags, envelopes);
    SndCacheUpdate(entry);
}

void ISndPlay::SndCacheUpdateEntry(CSndCacheImp* entry) { SndCacheUpdate(entry); }

uint32_t SndCacheBudgetFor(uint32_t totalMb, int32_t deviceSetting) {
    if (totalMb < 272 || deviceSetting == SND_DEVICE_OPENAL) return 0x1000000;
    if (totalMb < 400) return 0x2000000;
    return 0x4000000;
}

void SndCacheSetBudget() {
    OsMemoryStatus status;
    OsGetMemoryStatus(&status);
    s_budget = SndCacheBudgetFor(status.totalPhysMb, SndGetDeviceSetting());
}

void SndCacheSetBudgetBytes(uint32_t bytes) { s_budget = bytes; }

void SndCacheUpdatePending() {
    // Entries may leave the list (or be destroyed with their last sound) as they update.
    std::vector<CSndCacheImp*> pending(s_pending.begin(), s_pending.end());
    for (CSndCacheImp* entry : pending)
        if (s_cache.count(entry->m_key) && entry->m_inPending) SndCacheUpdate(entry);
}

void SndCacheEvict() {
    while (s_cacheBytes >= s_budget && !s_lru.empty()) SndCacheEntryDestroy(s_lru.front());
}

void SndCacheReapplyTypeVolume(uint32_t type) {
    for (auto& [key, entry] : s_cache)
        for (CSoundImp* sound : entry->m_sounds)
            if ((sound->m_info.flags & SND_FLAG_TYPE_MASK) == type) sound->ApplyVolume();
}

// Entries holding compiled scripts survive a restart: their hosts run on.
static void SndCacheDestroyEntries(bool keepScripts) {
    std::vector<CSndCacheImp*> all;
    for (auto& [key, entry] : s_cache)
        if (!keepScripts || !entry->m_script) all.push_back(entry);
    for (CSndCacheImp* entry : all) SndCacheEntryDestroy(entry);
}

void SndCacheFlush() { SndCacheDestroyEntries(true); }

void SndCacheDestroy() {
    SndCacheDestroyEntries(false);
    ASSERT_TEXT(s_pending.empty(), "!s_pending.Head()");
    ASSERT_TEXT(s_lru.empty(), "!s_lru.Head()");
}

uint32_t SndCacheGetBytes() { return s_cacheBytes; }
uint32_t SndCacheGetBudget() { return s_budget; }
