// Sounds: the play calls, a sound's creation on its cache entry, its start on the device,
// its volume and its destruction; the global collections every other pass walks.

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Sound/SndMusic.h"
#include "Engine/Sound/SndPlayGlobals.h"
#include "Engine/Sound/Snd.h"

using namespace ISndPlay;

namespace {

// Must be the same for creating and looking up a sound's handle.
constexpr uint32_t SND_SOUND_ACCESS_KEY = HandleKey('a', 's', 'n', 'd');
constexpr uint32_t SND_SYSTEM_FLAGS = SND_FLAG_COUNTED | SND_FLAG_STREAMING | SND_FLAG_HANDLELESS | SND_FLAG_MUSIC_FILE;

// Null means that the handle has no sound: it has ended, was detached, or has not been made yet.
// Only a handle that does not resolve asserts.
CSoundImp* SndSoundOf(HSound handle) {
    CSoundHandle* obj = handle ? (CSoundHandle*)HandleGet(HandleOf(handle), SND_SOUND_ACCESS_KEY) : nullptr;
    ASSERT_TEXT(obj, "handle");
    return obj->m_sound;
}

}  // namespace

namespace ISndPlay {
// Each sound mirrors its place in these four collections with a flag (m_inQueue, m_inCheck,
// m_in3dLoop, m_inEnv). Flag and collection must change together, because the removals from the
// vectors trust the flag and erase what std::find returns without a check.
std::vector<CSoundImp*> s_queue;
// Started sounds that do not loop and so end by themselves.
std::list<CSoundImp*> s_checkSnd;
// Looping positioned sounds; they stay here while virtual, when s_queue no longer has them.
std::vector<CSoundImp*> s_3dLoop;
std::vector<CSoundImp*> s_envList;
// Streams whose buffer has arrived, not those still being prepared; m_holdsStream marks the sounds
// counted.
uint32_t s_streamingCount;

// Ranks from 0 to 6, used to choose which sound gives way. Looping outranks every type. High
// priority lifts only types below 2: a type 1 sound goes from 1 to 2, still under the 3 of type 2.
int SndImportance(uint32_t flags) {
    if (flags & SND_FLAG_LOOPING) return 6;
    switch (flags & SND_FLAG_TYPE_MASK) {
    case 4: return 5;
    case 3: return 4;
    case 2: return 3;
    default: break;
    }
    if (flags & SND_FLAG_HIGH_PRIORITY) return 2;
    return (flags & SND_FLAG_TYPE_MASK) == 1 ? 1 : 0;
}

void SndQueueInsert(CSoundImp* sound) {
    if (sound->m_inQueue) return;
    sound->m_inQueue = true;
    s_queue.push_back(sound);
}

// Erasing keeps the others in order, which SndQueueHead needs to settle ties by age.
void SndQueueRemove(CSoundImp* sound) {
    if (!sound->m_inQueue) return;
    sound->m_inQueue = false;
    s_queue.erase(std::find(s_queue.begin(), s_queue.end(), sound));
}

CSoundImp* SndQueueHead() {
    // The least important sound; with ties, the one queued first.
    CSoundImp* head = nullptr;
    // The strict comparison keeps the earlier sound: importances 3, 0, 0 give the second entry.
    for (CSoundImp* sound : s_queue)
        if (!head || SndImportance(sound->m_info.flags) < SndImportance(head->m_info.flags)) head = sound;
    return head;
}

void SndListRemove(std::vector<CSoundImp*>* list, CSoundImp* sound, bool* member) {
    if (!*member) return;
    *member = false;
    list->erase(std::find(list->begin(), list->end(), sound));
}

// Left squared to spare the root, so whatever it is compared with must be squared too.
float SndDistanceSq(const float a[3], const float b[3]) {
    float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Also stores the squared distance in m_audibleDist, for positioned sounds only. With a distance
// of 10 and a squared scale of 4 the limit is 400, so a sound 19 units away is in range and one at
// exactly 20 is not.
bool SndInRange(CSoundImp* sound) {
    if (!(sound->m_info.flags & SND_FLAG_3D)) return true;
    float d2 = SndDistanceSq(sound->m_info.position, SndGetListenerPosition());
    sound->m_audibleDist = d2;
    float r2;
    if ((sound->m_info.flags & SND_FLAG_DISTANCE) && sound->m_info.distance != 0.0f)
        r2 = SndGetMaxDistanceScaleSq() * sound->m_info.distance * sound->m_info.distance;
    else
        r2 = SndGetMaxDistanceSq();
    return d2 < r2;
}

// The parts are added in device units, where 0 is the loudest: type -300, offset -200, value 100
// and category -100 give -500. A sum above 0 becomes 0, and one below SND_UNITS_SILENT stops
// there.
int32_t SndEffectiveVolume(const SndPlayInfo& info, const SndCategory* category) {
    if (!SndIsAppAudible()) return SND_UNITS_SILENT;
    int32_t v = SndGetTypeVolumeUnits(info.flags & SND_FLAG_TYPE_MASK) + info.volumeOffset + info.volumeValue;
    if ((info.flags & SND_FLAG_CATEGORY) && category) v += category->GetVolume();
    v = std::min(v, 0);
    return std::max(v, SND_UNITS_SILENT);
}

void SndPlayOnDevice(CSoundImp* sound) {
    // Worked out again, since the settings may have changed between the sound's creation and its
    // start.
    sound->m_info.volume = SndEffectiveVolume(sound->m_info, sound->m_category);
    if (sound->m_info.flags & SND_FLAG_3D) {
        SndSendEnvironment(sound);
        SndMarkListenerDirty();
    }
    SndGetDevice()->Play(&sound->m_info, &sound->m_source->m_format, sound->m_buffer);
}

// A virtual sound lives on and still reports that it plays. Outside the queue it neither counts
// towards SND_MAX_SOUNDS nor can be picked to give way.
void SndMakeVirtual(CSoundImp* sound) {
    sound->m_virtual = true;
    SndQueueRemove(sound);
    // A stream keeps its device buffer (its task fills it); a sample gives its voice back.
    if (!(sound->m_info.flags & SND_FLAG_STREAMING) && sound->m_buffer) {
        SndGetDevice()->ReleaseSound(sound->m_buffer);
        sound->m_buffer = nullptr;
    }
}
}  // namespace ISndPlay

// Both links are cut first, so SndSoundDestroy does not write to a handle that is going.
CSoundHandle::~CSoundHandle() {
    CSoundImp* sound = m_sound;
    if (!sound) return;
    sound->m_handle = nullptr;
    m_sound = nullptr;
    // Nobody can stop a looping sound or a script host without its handle, nor start a held
    // one; a one-shot ends by itself.
    if ((sound->m_info.flags & SND_FLAG_LOOPING) || sound->m_context || sound->m_held) SndSoundDestroy(sound);
}

// Links the sound to its cache entry and its handle and puts it in the queue; a sample gets no
// device buffer before Start. The flags argument replaces the flags in info.
CSoundImp* ISndPlay::SndSoundCreate(CSndCacheImp* source, CSoundHandle* handle, const SndPlayInfo* info,
                                    uint32_t flags, const SndEnvelopes* envelopes) {
    CSoundImp* sound = new CSoundImp;
    sound->m_info = *info;
    sound->m_info.flags = flags & ~SND_FLAG_HELD;  // the devices never see it
    sound->m_held = (flags & SND_FLAG_HELD) != 0;
    sound->m_source = source;
    SndInitSoundEnv(&sound->m_envProps);
    sound->m_handle = handle;
    if (handle) handle->m_sound = sound;
    source->AddInstance(sound);
    if (!(flags & SND_FLAG_CATEGORY)) {
        sound->m_info.categoryId = SndGetDefaultCategoryId();
        sound->m_info.flags |= SND_FLAG_CATEGORY;
    }
    // Without the flag the caller's value does not count, and it would otherwise enter the volume
    // sum.
    if (!(flags & SND_FLAG_VOLUME)) sound->m_info.volumeValue = 0;
    if (envelopes) sound->m_env = *envelopes;
    uint32_t envFlags = SND_FLAG_VOLUME_ENVELOPE | SND_FLAG_FREQUENCY_ENVELOPE | SND_FLAG_PAN_ENVELOPE;
    // An envelope flag without keys has nothing to follow: it is dropped.
    if (sound->m_env.frequency.keys.empty()) sound->m_info.flags &= ~SND_FLAG_FREQUENCY_ENVELOPE;
    if (sound->m_env.pan.keys.empty()) sound->m_info.flags &= ~SND_FLAG_PAN_ENVELOPE;
    if (sound->m_env.volume.keys.empty()) sound->m_info.flags &= ~SND_FLAG_VOLUME_ENVELOPE;
    // Tested after the empty envelopes lost their flags, so only sounds with something to follow,
    // or with a filter, join the list. Advancing by 0 ms reads each envelope's opening value, so
    // the sound starts on its curve and not on the value in info.
    if (sound->m_info.flags & (envFlags | SND_FLAG_FILTER)) {
        sound->m_inEnv = true;
        s_envList.push_back(sound);
        if (sound->m_info.flags & SND_FLAG_FREQUENCY_ENVELOPE)
            sound->m_info.frequencyRatio = SndEnvelopeAdvance(&sound->m_env.frequency, 0);
        if (sound->m_info.flags & SND_FLAG_PAN_ENVELOPE) sound->m_info.pan = SndEnvelopeAdvance(&sound->m_env.pan, 0);
        if (sound->m_info.flags & SND_FLAG_VOLUME_ENVELOPE)
            sound->m_info.volumeValue = (int32_t)SndEnvelopeAdvance(&sound->m_env.volume, 0);
    }
    sound->m_category = SndGetCategory(sound->m_info.categoryId);
    // Has to precede the volume below, because the type picks which type volume is added. A type
    // the caller gave is kept.
    if ((sound->m_info.flags & SND_FLAG_TYPE_MASK) == 0)
        sound->m_info.flags |= (uint32_t)sound->m_category->GetSoundType() & SND_FLAG_TYPE_MASK;
    sound->m_info.volume = SndEffectiveVolume(sound->m_info, sound->m_category);
    SndQueueInsert(sound);
    return sound;
}

// Returns 1 when the sound has started and 0 when it may not or cannot play. On 0 the sound still
// exists and is still queued; its destruction is left to the caller.
int CSoundImp::Start() {
    ASSERT(m_category);
    m_startTime = m_envTime = m_filterTime = SndGetNow();
    // Comes before the range and loop tests, so a stereo file skips them as an unpositioned sound.
    if ((m_info.flags & (SND_FLAG_3D | SND_FLAG_MOVING)) && m_source->m_format.nChannels > 1)
        m_info.flags &= ~(SND_FLAG_3D | SND_FLAG_MOVING);  // stereo files play unpositioned
    if (m_info.flags & SND_FLAG_3D) {
        // Returns before the sound and category limits, as a virtual sound takes no voice yet.
        if (m_info.flags & SND_FLAG_LOOPING) {
            // Its voice comes from the next voice pass.
            m_in3dLoop = true;
            s_3dLoop.push_back(this);
            SndMakeVirtual(this);
            m_started = true;
            return 1;
        }
        // A one-shot too far away is refused outright, since it could be over before the listener
        // came near. Streams are let through.
        if (!(m_info.flags & SND_FLAG_STREAMING) && !SndInRange(this)) return 0;
    }
    if (s_queue.size() >= SND_MAX_SOUNDS) {
        CSoundImp* head = SndQueueHead();
        // This sound is in the queue already and may itself be the head; the equal case then
        // refuses it, so it never destroys itself. A newcomer of importance 3 replaces a head of
        // 1, but not another 3.
        if (SndImportance(head->m_info.flags) >= SndImportance(m_info.flags)) return 0;
        SndSoundDestroy(head);
    }
    // Follows the removal above, which may just have freed a place in the same category.
    if (m_category->GetNumPlaying() >= m_category->GetLimit()) return 0;
    if (m_info.flags & SND_FLAG_STREAMING) {
        if (!m_buffer) return 0;  // the stream could not be made: nothing to play
    } else {
        ASSERT(!m_buffer);
        m_buffer = m_source->CreateBuffer();
        if (!m_buffer) return 0;
    }
    // The flag records that the category was told, so SndSoundDestroy lowers the count only for
    // sounds that raised it.
    m_info.flags |= SND_FLAG_COUNTED;
    m_category->IncPlaying();
    if (!(m_info.flags & SND_FLAG_LOOPING)) {
        m_inCheck = true;
        s_checkSnd.push_back(this);
    }
    m_started = true;
    SndPlayOnDevice(this);
    return 1;
}

// Called until it returns 1. The first call starts the task and later ones poll it; 1 means
// settled, with m_buffer set on success and null on failure, which Start then refuses.
int CSoundImp::PrepareStream() {
    if (!m_streamTask) {
        ASSERT(!(m_info.flags & SND_FLAG_STREAMING));
        m_streamTask = m_source->StartStream();
        m_info.flags |= SND_FLAG_STREAMING;
        return 0;
    }
    SndDeviceSound* stream = nullptr;
    uint32_t bytes = 0;
    WAVEFORMATEX format = {};
    if (!SndDecodePoll(&m_streamTask, &stream, &bytes, &format)) return 0;
    if (!stream) {
        m_source->m_found = 0;
        return 1;
    }
    // The decoder's format has to be in place before Start, which reads the channel count from it.
    m_source->m_format = format;
    m_source->m_bufferSize = bytes;
    m_source->AddStreamBytes(bytes);
    m_buffer = stream;
    // Marks that the bytes and the stream count were added, so destruction takes both back exactly
    // once.
    m_holdsStream = true;
    ++s_streamingCount;
    return 1;
}

// Virtual sounds and script hosts may have no buffer, yet must not be taken for finished.
int CSoundImp::IsPlaying() {
    if (m_virtual || m_context) return 1;
    return m_buffer ? SndGetDevice()->IsPlaying(m_buffer) : 0;
}

void CSoundImp::ApplyVolume() {
    int32_t volume = SndEffectiveVolume(m_info, m_category);
    // An unchanged volume costs no device call.
    if (volume == m_info.volume) return;
    m_info.volume = volume;
    if (m_buffer) SndGetDevice()->SetVolume(m_buffer, volume);
}

void CSoundImp::SetVolume(float volume) {
    m_info.volumeOffset = SndVolumeToUnits(volume);
    ApplyVolume();
    // The script gets the plain volume, not the device units.
    if (m_context) SndScriptSetVolume(m_context, volume);
}

// Moves are measured from the last accepted position, so small steps add up and are not lost. The
// threshold is a squared distance: at 4, a step of 1 is ignored, and the position is taken once
// the sound is 2 units away.
void CSoundImp::SetPosition(const float position[3]) {
    if (!(m_info.flags & SND_FLAG_MOVING)) return;
    if (SndDistanceSq(position, m_info.position) < SndGetMoveThreshold()) return;
    for (int i = 0; i < 3; ++i) m_info.position[i] = position[i];
    SndMarkListenerDirty();
    if (m_buffer) SndGetDevice()->SetPosition3d(m_buffer, m_info.position);
    if (m_context) SndScriptSetPosition(m_context, m_info.position);
}

// Takes the sound out of every collection before deleting it, since the passes that walk them
// would otherwise meet a dead pointer. Safe to call at any stage: each step checks whether it
// applies.
void ISndPlay::SndSoundDestroy(CSoundImp* sound) {
    if (sound->m_handle) sound->m_handle->m_sound = nullptr;
    if (sound->m_holdsStream) {
        sound->m_source->SubStreamBytes(sound->m_source->m_bufferSize);
        --s_streamingCount;
    }
    sound->m_source->RemoveInstance(sound);
    if (sound->m_buffer) SndGetDevice()->ReleaseSound(sound->m_buffer);
    if (sound->m_info.flags & SND_FLAG_COUNTED) sound->m_category->DecPlaying();
    if (sound->m_streamTask) HandleClose(HandleOf(sound->m_streamTask));  // the stream ends
    SndQueueRemove(sound);
    if (sound->m_inCheck) s_checkSnd.remove(sound);
    SndListRemove(&s_3dLoop, sound, &sound->m_in3dLoop);
    SndListRemove(&s_envList, sound, &sound->m_inEnv);
    SndScriptHostForget(sound);
    delete sound;
}

// The sound is made through the cache, so the handle may stay empty for a while after the call; on
// the null device it stays empty for good.
HSound SndCreateSound(const char16_t* name, const SndPlayInfo* info, const SndEnvelopes* envelopes) {
    ASSERT_TEXT(name, "filename");
    SndPlayInfo request = *info;
    CSoundHandle* handle = nullptr;
    HSound result = nullptr;
    if (request.flags & SND_FLAG_NO_HANDLE) {
        // Without a handle nobody could ever stop a loop.
        ASSERT((request.flags & SND_FLAG_LOOPING) == 0);
        request.flags |= SND_FLAG_HANDLELESS;
    } else {
        handle = new CSoundHandle;
        result = (HSound)(void*)HandleCreate(handle, "HSound", SND_SOUND_ACCESS_KEY, nullptr, nullptr);
    }
    if (SndIsNullDevice()) return result;
    // A zero distance means none was given, so the range test uses the global maximum.
    if ((request.flags & SND_FLAG_DISTANCE) && request.distance == 0.0f) request.flags &= ~SND_FLAG_DISTANCE;
    if (request.flags & SND_FLAG_PAN) request.flags &= ~SND_FLAG_3D;  // a panned sound is never positioned
    SndCacheRequest(name, handle, request.flags, &request, envelopes);
    return result;
}

HSound SndPlay(const char16_t* name, uint32_t flags) {
    constexpr uint32_t NOT_ALLOWED = 0xf0001f80;
    ASSERT_TEXT(!(flags & NOT_ALLOWED), "! (flags & NOT_ALLOWED)");
    SndPlayInfo info = {};
    info.flags = flags;
    return SndCreateSound(name, &info);
}

// Sets the position and distance flags itself; a distance of 0 falls back to the global maximum.
HSound SndPlay3d(const char16_t* name, uint32_t flags, const float position[3], float distance) {
    constexpr uint32_t NOT_ALLOWED = 0xf0000380;
    ASSERT_TEXT(!(flags & NOT_ALLOWED), "! (flags & NOT_ALLOWED)");
    SndPlayInfo info = {};
    info.flags = flags | SND_FLAG_3D | SND_FLAG_DISTANCE;
    info.distance = distance;
    for (int i = 0; i < 3; ++i) info.position[i] = position[i];
    return SndCreateSound(name, &info);
}

void SndStop(HSound handle, uint32_t fadeMs) {
    CSoundImp* sound = SndSoundOf(handle);
    if (!sound) return;
    if (sound->m_context) SndScriptStop(sound->m_context, fadeMs);
    // Started before the destruction, which releases the buffer. The handle is empty afterwards,
    // so a second stop does nothing.
    if (fadeMs && sound->m_buffer) SndStartFade(sound->m_buffer, fadeMs, sound->m_info.volume);
    SndSoundDestroy(sound);
}

// Emptying the queue alone is not enough, because virtual loops are not in it. Each destruction
// removes the sound from the list being emptied, which is what ends the loops.
void SndDestroyAllSounds() {
    SndDestroyScriptHosts();
    while (!s_3dLoop.empty()) SndSoundDestroy(s_3dLoop.back());
    while (!s_queue.empty()) SndSoundDestroy(s_queue.back());
    while (!s_checkSnd.empty()) SndSoundDestroy(s_checkSnd.back());
    while (!s_envList.empty()) SndSoundDestroy(s_envList.back());
}

void SndStopAll(uint32_t fadeMs) {
    // This walk only starts fades; destroying here would change the queue while it is being
    // walked.
    for (CSoundImp* sound : s_queue)
        if (!sound->m_virtual && sound->m_buffer && fadeMs)
            SndStartFade(sound->m_buffer, fadeMs, sound->m_info.volume);
    SndStopMusic();
    SndDestroyAllSounds();
    SndDestroyAllMusic();
}

void SndSetVolume(HSound handle, float volume) {
    CSoundImp* sound = SndSoundOf(handle);
    ASSERT(volume >= SND_MIN_VOLUME);
    ASSERT(volume <= SND_MAX_VOLUME);
    if (sound) sound->SetVolume(volume);
}

int SndSetPosition(HSound handle, const float position[3]) {
    CSoundImp* sound = SndSoundOf(handle);
    if (!sound) return 0;
    sound->SetPosition(position);
    return 1;
}

// Says whether the handle still has a sound, so a virtual one counts and a detached one does not.
int SndIsPlaying(HSound handle) { return SndSoundOf(handle) != nullptr; }

// A script host answers for itself; any other sound reads the level kept in its cache entry.
float SndGetLevel(HSound handle) {
    CSoundImp* sound = SndSoundOf(handle);
    if (!sound) return 0.0f;
    return sound->m_context ? SndScriptGetLevel(sound->m_context) : sound->m_source->m_level;
}

// Cuts both links without the destructor's rules, so closing the handle later no longer ends even
// a looping or held sound.
void SndDetach(HSound handle) {
    CSoundImp* sound = SndSoundOf(handle);
    if (!sound) return;
    sound->m_handle->m_sound = nullptr;
    sound->m_handle = nullptr;
}

// Virtual sounds are not in the queue and so are not counted either.
uint32_t SndGetQueuedSoundCount() {
    uint32_t n = 0;
    for (CSoundImp* sound : s_queue)
        if (!(sound->m_info.flags & SND_FLAG_STREAMING)) ++n;
    return n;
}

uint32_t SndGetStreamingCount() { return s_streamingCount; }
