// Music tracks: the list (current track at the head, requests in order behind it), the
// per-update state machine of the current track, its stop with a fade and its destruction.

#include "Engine/Sound/SndMusic.h"

#include <algorithm>
#include <list>
#include <string>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Services/Riff.h"
#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndDecode.h"
#include "Engine/Sound/SndPlayGlobals.h"
#include "Engine/Sound/Snd.h"

namespace {

// Handles are created and looked up with this same key, so both calls have to change together.
constexpr uint32_t SND_MUSIC_ACCESS_KEY = HandleKey('a', 'm', 'u', 's');

// Track and handle point at each other, and whichever goes first clears the other's pointer. A
// handle can therefore outlive its track, and a track can finish stopping after its handle has
// closed.
struct CMusicTrack;

// What HMusic names. Its last release stops the track.
class CMusicHandle : public CRefObj {
public:
    ~CMusicHandle() override;
    CMusicTrack* m_track = nullptr;
};

// Made by SndPlayMusic, held by s_music and deleted only in SndMusicDestroy, which also gives back
// the file, the data lock, the decode task and the device sound.
struct CMusicTrack {
    CMusicHandle* m_handle = nullptr;
    HDecodeTask m_decodeTask = nullptr;
    SndPlayInfo m_info = {};
    SndEnvelopes m_env;
    SndDeviceSound* m_sound = nullptr;
    int m_state = SND_MUSIC_OPENING;
    HFile m_file = nullptr;
    uint32_t m_bufferSize = 0;
    // The locked contents of m_file, which the decode task is started on; the lock is kept until
    // the track is destroyed.
    const void* m_data = nullptr;
    uint32_t m_dataSize = 0;
    // When the volume envelope last stepped; playing starts it, so time spent loading is not
    // counted.
    uint32_t m_volumeTime = 0;
    uint32_t m_fadeMs = SND_MUSIC_FADE_MS;
    std::u16string m_name;
};

std::list<CMusicTrack*> s_music;  // the current track first, the newest request last
int32_t s_block[SND_MUSIC_BLOCK_VALUES] = {1, 0, 0, 0, 0, 0};

CMusicTrack* SndMusicCurrent() { return s_music.empty() ? nullptr : s_music.front(); }

// Null is a normal answer: the track has ended, or the null device never made one. Only a handle
// that does not resolve asserts.
CMusicTrack* SndMusicTrackOf(HMusic music) {
    CMusicHandle* obj = music ? (CMusicHandle*)HandleGet(HandleOf(music), SND_MUSIC_ACCESS_KEY) : nullptr;
    ASSERT_TEXT(obj, "handle");
    return obj->m_track;
}

int32_t SndMusicVolume(const CMusicTrack* track) {
    return ISndPlay::SndEffectiveVolume(track->m_info, SndGetCategory(track->m_info.categoryId));
}

// m_info.volume follows what the device was last told, because a later fade starts from it.
void SndMusicApplyVolume(CMusicTrack* track) {
    int32_t volume = SndMusicVolume(track);
    track->m_info.volume = volume;
    if (track->m_sound) SndGetDevice()->SetVolume(track->m_sound, volume);
}

// The stream task has gone: a track still current and stopping is now stopped.
int SndMusicTaskGone(void* arg) {
    CMusicTrack* track = (CMusicTrack*)arg;
    // Only the state changes here; the next SndUpdateMusic finds the track stopped and destroys
    // it.
    if (track == SndMusicCurrent() && track->m_state == SND_MUSIC_STOPPING) track->m_state = SND_MUSIC_STOPPED;
    return 0;
}

// A second stop returns early and leaves the first one's fade alone. A track that has no decode
// task yet, such as one still waiting in the list, becomes stopped at once. The track itself stays
// in the list until an update or a drop destroys it.
void SndMusicStop(CMusicTrack* track) {
    if (track->m_state == SND_MUSIC_STOPPING || track->m_state == SND_MUSIC_STOPPED) return;
    if (track->m_sound) {
        CSndDevice* device = SndGetDevice();
        // The fade needs the sound, so it starts before the track gives it up. Once m_sound is
        // null, later volume changes no longer reach the device.
        if (device->IsPlaying(track->m_sound)) SndStartFade(track->m_sound, track->m_fadeMs, track->m_info.volume);
        device->ReleaseSound(track->m_sound);
        track->m_sound = nullptr;
    }
    if (track->m_decodeTask) {
        // Stopping before the callback is set: a task that is already gone calls it at
        // once, and the track must then be seen stopping, or it would never move on.
        track->m_state = SND_MUSIC_STOPPING;
        SndDecodeSetCallback(track->m_decodeTask, SndMusicTaskGone, track);
    } else {
        track->m_state = SND_MUSIC_STOPPED;
    }
}

// Unlinks the handle first, so that it never names a deleted track, and unlocks the data while its
// file is still open.
void SndMusicDestroy(CMusicTrack* track) {
    if (track->m_handle) track->m_handle->m_track = nullptr;
    if (track->m_data) FileUnlockData(track->m_file, track->m_data);
    if (track->m_decodeTask) {
        // The callback's argument is this track, so it is cleared before the task handle closes;
        // otherwise the task could call back with a deleted track.
        SndDecodeSetCallback(track->m_decodeTask, nullptr, nullptr);
        HandleClose(HandleOf(track->m_decodeTask));
    }
    if (track->m_file) HandleClose(HandleOf(track->m_file));
    if (track->m_sound) SndGetDevice()->ReleaseSound(track->m_sound);
    s_music.remove(track);
    delete track;
}

// A name that carries an archive file id is logged by that number, any other name as text.
void SndMusicLogOpenFailure(const char16_t* name, uint32_t error) {
    uint32_t stream = 0;
    uint32_t fileId = ExtractArchiveFileId(name, &stream);
    if (fileId)
        LogMsgA(LOG_ERROR, "Music '%#08x' failed to open (%d)", fileId, (int)error);
    else
        LogMsgA(LOG_ERROR, "Music '%S' failed to open (%d)", name, (int)error);
}

// Returning 0 makes SndUpdateMusic destroy the track and go on to the newest request, so a file
// that does not open cannot block the list.
int SndMusicOpen(CMusicTrack* track) {
    // No add-on is loaded here (SndMusicAddOn.h), so every track opens its file.
    if (!(track->m_info.flags & SND_FLAG_MUSIC_FILE)) SndAddOnOpen(s_block);
    uint32_t error = 0;
    track->m_file = FileOpen(track->m_name.c_str(), FILE_OPEN_READ, &error);
    if (!track->m_file) {
        SndMusicLogOpenFailure(track->m_name.c_str(), error);
        return 0;
    }
    track->m_state = SND_MUSIC_LOADING;
    return 1;
}

// Runs over several updates in two phases, told apart by m_decodeTask: first wait for the file,
// lock it and start decoding, then poll until the device sound arrives. 1 means the track lives
// on, 0 drops it.
int SndMusicLoad(CMusicTrack* track) {
    if (track->m_decodeTask) {
        SndDeviceSound* sound = nullptr;
        uint32_t bytes = 0;
        WAVEFORMATEX format = {};
        // False means not decided yet. True with a null sound means that decoding gave nothing to
        // play.
        if (!SndDecodePoll(&track->m_decodeTask, &sound, &bytes, &format)) return 1;
        if (!sound) return 0;
        track->m_sound = sound;
        track->m_bufferSize = bytes;
        // Worked out before Play, which takes the volume from m_info, so changes made while the
        // track was waiting count from the start.
        track->m_info.volume = SndMusicVolume(track);
        SndGetDevice()->Play(&track->m_info, &format, sound);
        track->m_volumeTime = SndGetNow();
        track->m_state = SND_MUSIC_PLAYING;
        return 1;
    }
    if (!FileIsReady(track->m_file)) return 1;
    uint32_t size = 0;
    track->m_data = FileLockData(track->m_file, &size);
    track->m_dataSize = size;
    // An empty file, or a sound script given as music, is dropped without a word.
    if (!track->m_data || !size || RiffGetType(size, track->m_data) == RIFF_TYPE_SOUND) return 0;
    track->m_decodeTask = SndDecodeStartFile(track->m_file, track->m_data, size, SND_FLAG_STREAMING);
    ASSERT_TEXT(track->m_decodeTask, "m_decodeTask");
    return 1;
}

int SndMusicPlay(CMusicTrack* track) {
    if (!track->m_sound) return 1;
    uint32_t now = SndGetNow();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 20 is 36 ms. A
    // late update passes its whole gap, so 70 ms advance the envelope by 70 and not by 50.
    if (now - track->m_volumeTime >= SND_MUSIC_STEP_MS) {
        uint32_t dt = now - track->m_volumeTime;
        track->m_volumeTime = now;
        if (track->m_info.flags & SND_FLAG_VOLUME_ENVELOPE) {
            int32_t value = (int32_t)SndEnvelopeAdvance(&track->m_env.volume, dt);
            // The cast drops the fraction, so -100.2 and -100.9 are both -100 and the device is
            // not called again.
            if (value != track->m_info.volumeValue) {
                track->m_info.volumeValue = value;
                SndMusicApplyVolume(track);
            }
            // The last value stays in volumeValue; only the stepping ends.
            if (SndEnvelopeFinished(&track->m_env.volume)) track->m_info.flags &= ~SND_FLAG_VOLUME_ENVELOPE;
        }
    }
    // A sound that ended by itself takes the same path as a stop, without a fade because it no
    // longer plays. The track goes on a later update.
    if (!SndGetDevice()->IsPlaying(track->m_sound)) SndMusicStop(track);
    return 1;
}

// 0 when the track is finished and goes.
int SndMusicUpdateTrack(CMusicTrack* track) {
    switch (track->m_state) {
    case SND_MUSIC_OPENING: return SndMusicOpen(track);
    case SND_MUSIC_LOADING: return SndMusicLoad(track);
    case SND_MUSIC_PLAYING: return SndMusicPlay(track);
    // Nothing is polled here: SndMusicTaskGone moves the track on.
    case SND_MUSIC_STOPPING: return 1;
    case SND_MUSIC_STOPPED: return 0;
    default: break;
    }
    ASSERT_TEXT(false, "No valid case for switch variable 'm_state'");
    return 0;
}

// Both links are cut before the stop, since the track lives on without its handle.
CMusicHandle::~CMusicHandle() {
    CMusicTrack* track = m_track;
    if (!track) return;
    track->m_handle = nullptr;
    m_track = nullptr;
    SndMusicStop(track);
}

// Destroys from the back, so the current track at the front is the one left.
void SndMusicDropWaiting() {
    while (s_music.size() > 1) SndMusicDestroy(s_music.back());
}

}  // namespace

HMusic SndPlayMusic(const char16_t* name, const SndPlayInfo* info, const SndEnvelopes* envelopes) {
    ASSERT_TEXT(!(info->flags & SND_FLAG_NO_HANDLE), "!(info.flags & SND_FLAG_NO_HANDLE)");
    CMusicHandle* handle = new CMusicHandle;
    HMusic result = (HMusic)(void*)HandleCreate(handle, "HMusic", SND_MUSIC_ACCESS_KEY, nullptr, nullptr);
    if (SndIsNullDevice()) return result;
    CMusicTrack* track = new CMusicTrack;
    // The info, the envelopes and the name are copied, so the caller's may go after the call.
    track->m_info = *info;
    if (envelopes) track->m_env = *envelopes;
    // An envelope flag without keys has nothing to follow.
    if (track->m_env.volume.keys.empty()) track->m_info.flags &= ~SND_FLAG_VOLUME_ENVELOPE;
    // Replaces whatever category the caller gave.
    track->m_info.categoryId = SndGetMusicCategoryId();
    track->m_info.flags |= SND_FLAG_STREAMING | SND_FLAG_CATEGORY;
    track->m_name = name;
    track->m_handle = handle;
    handle->m_track = track;
    CMusicTrack* current = SndMusicCurrent();
    // The current track was read before the new one is added, so a request on an empty list does
    // not stop itself. A track that refuses interruption plays to its end first.
    if (current && !(current->m_info.flags & SND_FLAG_MUSIC_NO_INTERRUPT)) SndMusicStop(current);
    s_music.push_back(track);
    return result;
}

void SndSetMusicVolume(HMusic music, float volume) {
    CMusicTrack* track = SndMusicTrackOf(music);
    if (!track) return;
    // Kept apart from the envelope's value, so the two add up and neither overwrites the other.
    track->m_info.volumeOffset = SndVolumeToUnits(std::clamp(volume, 0.0f, 1.0f));
    SndMusicApplyVolume(track);
}

// A track still waiting or stopping counts as well.
int SndIsMusicPlaying(HMusic music) { return SndMusicTrackOf(music) != nullptr; }

void SndStopAllMusic(uint32_t fadeMs) {
    CMusicTrack* current = SndMusicCurrent();
    if (!current) return;
    SndMusicDropWaiting();
    // Set before the stop, which reads it. A track already stopping keeps the fade it began with.
    current->m_fadeMs = std::min(fadeMs, SND_MUSIC_MAX_FADE_MS);
    SndMusicStop(current);
}

void SndStopMusic() {
    CMusicTrack* current = SndMusicCurrent();
    if (!current) return;
    SndMusicDropWaiting();
    SndMusicStop(current);
}

void SndDestroyAllMusic() {
    while (!s_music.empty()) SndMusicDestroy(s_music.back());
}

// Only the head advances; waiting tracks stay unopened. With A, B, C and D in the list and A
// finished, A, B and C are destroyed and D opens on the next update.
void SndUpdateMusic() {
    CMusicTrack* current = SndMusicCurrent();
    if (!current || SndMusicUpdateTrack(current)) return;
    SndMusicDestroy(current);
    if (s_music.empty()) return;
    // The newest request wins; the ones that waited between it and the old track go.
    CMusicTrack* newest = s_music.back();
    // Taken out first, so that emptying the list spares it.
    s_music.pop_back();
    SndDestroyAllMusic();
    s_music.push_back(newest);
}

// Waiting tracks need nothing here, as SndMusicLoad works out their volume when they start.
void SndMusicReapplyTypeVolume(uint32_t type) {
    CMusicTrack* current = SndMusicCurrent();
    if (type != SND_TYPE_MUSIC || !current) return;
    int32_t volume = SndMusicVolume(current);
    current->m_info.volume = volume;
    if (current->m_sound) SndGetDevice()->SetVolume(current->m_sound, volume);
}

void SndSetMusicScriptValues(int32_t a, int32_t b, int32_t c) {
    s_block[3] = a;
    s_block[4] = b;
    s_block[5] = c;
}

void SndMusicSetStateValue(uint32_t index, int32_t value) {
    ASSERT(index < SND_MUSIC_BLOCK_VALUES);
    s_block[index] = value;
}

void SndGetMusicStateBlock(int32_t block[SND_MUSIC_BLOCK_VALUES]) {
    std::copy(s_block, s_block + SND_MUSIC_BLOCK_VALUES, block);
}

uint32_t SndGetMusicTrackCount() { return (uint32_t)s_music.size(); }

int SndGetMusicState(HMusic music) {
    CMusicTrack* track = SndMusicTrackOf(music);
    return track ? track->m_state : -1;
}

uint32_t SndGetMusicFadeTime(HMusic music) {
    CMusicTrack* track = SndMusicTrackOf(music);
    return track ? track->m_fadeMs : 0;
}
