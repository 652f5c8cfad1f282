// The sound object: defaults, 3-D settings, modes, loops, markers, subsounds, sentences and
// release. Data access and samples are in MixSoundData.cpp, creation in MixSoundCreate.cpp.
#include "Mixer/MixSound.h"

#include <cstring>

#include "Mixer/MixChannel.h"
#include "Mixer/MixCodec.h"
#include "Mixer/MixFile.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixNonBlocking.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// Holds what a sound carries besides its data: playback defaults, 3-D settings, mode bits, loop
// range, markers and a table of subsounds, and takes all of it down in Release. Positions are kept
// in frames, and ToFrames and FromFrames convert at the edges. A sentence strings subsounds
// together, so SetSentence and SetSubSoundSlot both recompute m_length and reset the loop to the
// whole. Children may borrow the parent's codec, so a codec is released only by a sound whose
// parent doesn't share it. The constructor points the list links back at the sound, which is how a
// list walk gets from a link to its object.
SoundI::SoundI() : m_visible(this), m_callbackSound(this) {
    m_link.m_owner = this;
    m_syncPoints.m_owner = this;
    m_groupLink.m_owner = this;
}

SoundI::~SoundI() = default;

MIX_RESULT SoundI::SetReadPosition(uint32_t frame) {
    m_readPosition = frame;
    return MIX_OK;
}

MIX_RESULT SoundI::GetReadPosition(uint32_t* frame) {
    if (!frame) return MIX_ERR_BAD_PARAM;
    *frame = m_readPosition;
    return MIX_OK;
}

MIX_RESULT SoundI::Release(bool freeObject) {
    if (m_state & SOUND_RELEASING) return MIX_ERR_BAD_HANDLE;
    // Set before the wait, so a second Release arriving meanwhile is refused at the test above.
    m_state |= SOUND_RELEASING;
    // A caller may still be reading the data on another thread: its read ends soon.
    while ((m_openState != MIX_OPENSTATE_READY && m_openState != MIX_OPENSTATE_ERROR) || (m_state & SOUND_READING))
        OsSleep(2);
    // A child that shares its parent's codec leaves the file alone, since the parent and its other
    // children may still read from it.
    if (m_codec && m_codec->m_file && (!m_parent || m_parent->m_codec != m_codec)) m_codec->m_file->Cancel();
    if (m_system) {
        // Channels must let go of the sound before anything they could be using is freed below.
        MIX_RESULT r = m_system->StopChannelsOfSound(this);
        if (r != MIX_OK) return r;
    }
    while (!m_syncPoints.IsEmpty()) RemoveMarker(m_syncPoints.m_next->Owner<MixSyncPoint>());
    for (int32_t i = 0; i < m_subsoundCount && m_subsounds; ++i) {
        SoundI* child = m_subsounds[i];
        if (!child) continue;
        // Borrowed pointers are cleared first, or the child's own Release would free the codec or
        // non-blocking record that this sound still has to release.
        if (child->m_codec == m_codec) child->m_codec = nullptr;
        if (child->m_nonBlocking == m_nonBlocking) child->m_nonBlocking = nullptr;
        // One shared stream can fill several slots. The later ones are emptied here so that it is
        // released once and not once for each slot.
        if (child == m_sharedStream)
            for (int32_t j = i + 1; j < m_subsoundCount; ++j)
                if (m_subsounds[j] == child) m_subsounds[j] = nullptr;
        child->m_parent = nullptr;  // it leaves the slot here, not through SetSubSoundSlot
        // The shared stream is released without freeing its object, because m_sharedStream still
        // points to it and deletes it after the loop.
        child->Release(child != m_sharedStream);
        m_subsounds[i] = nullptr;
    }
    MIX_FREE(m_subsounds);
    m_subsounds = nullptr;
    if (m_sharedStream) MIX_DELETE(m_sharedStream);
    m_sharedStream = nullptr;
    // Comes after the children, whose borrowed pointers to this codec are gone by now.
    if (m_codec && (!m_parent || m_parent->m_codec != m_codec)) m_codec->Release();
    m_codec = nullptr;
    MIX_FREE(m_sentence);
    m_sentence = nullptr;
    MIX_FREE(m_name);
    m_name = nullptr;
    NonBlockingFree(m_nonBlocking);
    m_nonBlocking = nullptr;
    // Takes this sound out of its parent's table. If the parent has a sentence, its length and
    // loop are recomputed there.
    if (m_parent) m_parent->SetSubSoundSlot(m_subsoundIndex, nullptr);
    // SetSoundGroup relinks m_groupLink under this same lock. It may be null, and then the links
    // are changed without it.
    OsCrit* lock = MixLibrary().m_libraryLock;
    if (lock) OsCritEnter(lock);
    m_link.Unlink();
    m_groupLink.Unlink();
    if (lock) OsCritLeave(lock);
    // With freeObject false the members are torn down but the object's memory stays for its owner
    // to delete.
    if (freeObject) MIX_DELETE(this);
    return MIX_OK;
}

MIX_RESULT SoundI::GetSystem(SystemI** system) {
    if (!system) return MIX_ERR_BAD_PARAM;
    *system = m_system;
    return MIX_OK;
}

MIX_RESULT SoundI::Lock(uint32_t, uint32_t, void**, void**, uint32_t*, uint32_t*) { return MIX_ERR_BAD_COMMAND; }
MIX_RESULT SoundI::Unlock(void*, void*, uint32_t, uint32_t) { return MIX_ERR_BAD_COMMAND; }

// Written as !(v > lo) so that NaN, which fails every comparison, comes out as lo instead of
// passing through.
static float SoundClamp(float v, float lo, float hi) { return !(v > lo) ? lo : v > hi ? hi : v; }

// Volume, pan and priority are pulled into range rather than refused: a priority of 300 becomes
// 256. The frequency is stored as given, and it is also the rate for converting milliseconds, so
// changing it shifts what a time in MIX_UNIT_MS means.
MIX_RESULT SoundI::SetPlaybackDefaults(float frequency, float volume, float pan, int32_t priority) {
    m_defFrequency = frequency;
    m_defVolume = SoundClamp(volume, 0, 1);
    m_defPan = SoundClamp(pan, -1, 1);
    m_defPriority = priority < 0 ? 0 : priority > 256 ? 256 : priority;
    return MIX_OK;
}

MIX_RESULT SoundI::GetPlaybackDefaults(float* frequency, float* volume, float* pan, int32_t* priority) {
    if (frequency) *frequency = m_defFrequency;
    if (volume) *volume = m_defVolume;
    if (pan) *pan = m_defPan;
    if (priority) *priority = m_defPriority;
    return MIX_OK;
}

// A negative value leaves that variation as it was, so a caller can change one of the three alone.
MIX_RESULT SoundI::SetVariations(float frequency, float volume, float pan) {
    if (frequency >= 0) m_varFrequency = frequency;
    if (volume >= 0) m_varVolume = volume;
    if (pan >= 0) m_varPan = pan;
    return MIX_OK;
}

MIX_RESULT SoundI::GetVariations(float* frequency, float* volume, float* pan) {
    if (frequency) *frequency = m_varFrequency;
    if (volume) *volume = m_varVolume;
    if (pan) *pan = m_varPan;
    return MIX_OK;
}

MIX_RESULT SoundI::SetDistanceRange(float minimum, float maximum) {
    // The negated comparisons also turn away NaN. Equal distances are allowed, and a refused call
    // changes neither field.
    if (!(minimum >= 0) || !(minimum <= maximum)) return MIX_ERR_BAD_PARAM;
    m_minDistance = minimum;
    m_maxDistance = maximum;
    return MIX_OK;
}

MIX_RESULT SoundI::GetDistanceRange(float* minimum, float* maximum) {
    if (minimum) *minimum = m_minDistance;
    if (maximum) *maximum = m_maxDistance;
    return MIX_OK;
}

// Values out of range are clamped, not refused: an angle of 400 is kept as 360.
MIX_RESULT SoundI::SetConeShape(float inside, float outside, float outsideVolume) {
    m_coneInside = SoundClamp(inside, 0, 360);
    m_coneOutside = SoundClamp(outside, 0, 360);
    m_coneOutsideVolume = SoundClamp(outsideVolume, 0, 1);
    return MIX_OK;
}

MIX_RESULT SoundI::GetConeShape(float* inside, float* outside, float* outsideVolume) {
    if (inside) *inside = m_coneInside;
    if (outside) *outside = m_coneOutside;
    if (outsideVolume) *outsideVolume = m_coneOutsideVolume;
    return MIX_OK;
}

// Keeps the caller's pointer and makes no copy, so the array must stay alive and unchanged while
// the sound uses it. A count of 0 goes back to having no points.
MIX_RESULT SoundI::SetRolloffPoints(const MixVector* points, int32_t count) {
    if (count < 0 || (count > 0 && !points)) return MIX_ERR_BAD_PARAM;
    for (int32_t i = 0; i < count; ++i) {
        // x must rise strictly, so two points at the same distance are refused and neighbouring
        // points have a gap between them.
        if (i > 0 && !(points[i].x > points[i - 1].x)) return MIX_ERR_BAD_PARAM;
        if (i > 0 && !(points[i].y >= 0 && points[i].y <= 1)) return MIX_ERR_BAD_PARAM;
    }
    m_rolloffPoints = count ? points : nullptr;
    m_rolloffCount = count;
    return MIX_OK;
}

MIX_RESULT SoundI::GetRolloffPoints(const MixVector** points, int32_t* count) {
    if (points) *points = m_rolloffPoints;
    if (count) *count = m_rolloffCount;
    return MIX_OK;
}

// Two sounds match when both or neither are streams and both or neither are compressed samples;
// the exclusive or leaves just the bit in which they could differ.
static bool SoundSameKind(const SoundI* a, const SoundI* b) {
    return a->IsStream() == b->IsStream() &&
           ((a->m_mode ^ b->m_mode) & MIX_MODE_COMPRESSED_SAMPLE) == 0;
}

// Puts a sound in a slot, or empties the slot when sound is null. The sound that was there is
// detached but not released, so it is the caller's to deal with. All checks come before the first
// change, so a refused call leaves the table as it was.
MIX_RESULT SoundI::SetSubSoundSlot(int32_t index, SoundI* sound) {
    if (index < 0 || index >= m_subsoundCount || !m_subsounds) return MIX_ERR_BAD_PARAM;
    // A sound has a single m_parent, so it must leave its old slot before it can take a new one.
    if (sound && sound->m_parent) return MIX_ERR_SUBSOUND_TAKEN;
    if (m_sharedStream) return MIX_ERR_SUBSOUND_CANT_MOVE;
    // A sentence plays its subsounds one after another as one sound, so a newcomer must match the
    // parent's kind, format and channel count.
    if (sound && m_sentence) {
        if (!SoundSameKind(this, sound)) return MIX_ERR_SUBSOUND_MODE;
        if (sound->m_format != m_format || sound->m_channels != m_channels) return MIX_ERR_FORMAT;
        if (!(sound->m_mode & MIX_MODE_SOFTWARE) && !sound->IsStream()) return MIX_ERR_NEEDS_SOFTWARE;
    }
    SoundI* old = m_subsounds[index];
    uint32_t oldLength = old ? old->m_length : 0, newLength = sound ? sound->m_length : 0;
    if (old) {
        old->m_parent = nullptr;
        old->m_subsoundIndex = 0;
        // The codec belongs to this sound; a detached child that kept the pointer would take it
        // for its own and release it.
        if (old->m_codec == m_codec) old->m_codec = nullptr;
        --m_subsoundsFilled;
    }
    m_subsounds[index] = sound;
    if (sound) {
        sound->m_parent = this;
        sound->m_subsoundIndex = index;
        ++m_subsoundsFilled;
    }
    if (!m_sentence) return MIX_OK;
    // Signed and 64 bits wide because a replacement may be shorter: 1000 frames giving way to 400
    // is a change of -600.
    int64_t change = (int64_t)newLength - (int64_t)oldLength;
    m_length = (uint32_t)((int64_t)m_length + change);
    for (int32_t i = 0; i < m_sentenceCount; ++i)
        if (m_sentence[i].m_subsound == index) m_sentence[i].m_length = newLength;
    // An old loop range could reach past the new length, so the loop goes back to the whole
    // sentence.
    m_loopStart = 0;
    m_loopLength = m_length;
    // Channels playing the sentence follow: new loop points, and a later entry moves.
    if (m_system) {
        for (MixLink* l = m_system->m_playingChannels.m_next; l != &m_system->m_playingChannels; l = l->m_next) {
            ChannelI* c = l->Owner<ChannelI>();
            for (int32_t i = 0; i < c->m_realCount; ++i) {
                ChannelReal* real = c->m_real[i];
                // One channel can drive several real voices. Those playing another sound, or not
                // mixed in software, are left alone.
                if (real->m_sound != this || !(real->m_mode & MIX_MODE_SOFTWARE)) continue;
                real->m_length = m_length;
                real->SetLoopPoints(m_loopStart, m_loopLength);
                if (real->m_sentenceEntry < m_sentenceCount && m_sentence[real->m_sentenceEntry].m_subsound > index)
                    real->m_position = (uint32_t)((int64_t)real->m_position + change);
            }
        }
    }
    return MIX_OK;
}

// An empty slot is a success with a null sound. The result is nulled before the checks that
// follow, so a failure never leaves an old pointer in it.
MIX_RESULT SoundI::GetSubSoundSlot(int32_t index, SoundI** sound) {
    if (!sound) return MIX_ERR_BAD_PARAM;
    *sound = nullptr;
    if (index < 0 || index >= m_subsoundCount || !m_subsounds) return MIX_ERR_BAD_PARAM;
    if (m_openState == MIX_OPENSTATE_SEEKING) return MIX_ERR_NOT_READY;
    *sound = m_subsounds[index];
    return MIX_OK;
}

// indices lists the slots in playing order, and a slot may appear more than once. Null indices
// with a count of 3 mean slots 0, 1 and 2; null with a count of 0 drops the sentence.
MIX_RESULT SoundI::SetSentence(const int32_t* indices, int32_t count) {
    if ((indices && count == 0) || count < 0 || m_subsoundCount == 0) return MIX_ERR_BAD_PARAM;
    if (!(m_mode & MIX_MODE_SOFTWARE) && !IsStream()) return MIX_ERR_NEEDS_SOFTWARE;
    const SoundI* first = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        int32_t slot = indices ? indices[i] : i;
        if (slot < 0 || slot >= m_subsoundCount) return MIX_ERR_BAD_PARAM;
        const SoundI* s = m_subsounds[slot];
        // Empty slots are allowed and count as 0 frames; SetSubSoundSlot fills in the length when
        // a sound arrives.
        if (!s) continue;
        if (!SoundSameKind(this, s)) return MIX_ERR_SUBSOUND_MODE;
        // Formats are compared with the first filled slot, not with the parent.
        if (first && (s->m_format != first->m_format || s->m_channels != first->m_channels)) return MIX_ERR_FORMAT;
        if (!first) first = s;
    }
    // Held while the entry array is swapped, so code that takes this lock can't see the old array
    // with the new count.
    OsCrit* lock = m_system ? m_system->m_streamChannelLock : nullptr;
    if (lock) OsCritEnter(lock);
    MIX_RESULT result = MIX_OK;
    // Allocated before the old array is freed, so running out of memory leaves the old sentence in
    // place.
    MixSentenceEntry* entries = count ? (MixSentenceEntry*)MIX_CALLOC(sizeof(MixSentenceEntry) * (size_t)count) : nullptr;
    if (count && !entries) {
        result = MIX_ERR_NO_MEMORY;
    } else {
        uint64_t total = 0;
        for (int32_t i = 0; i < count; ++i) {
            entries[i].m_subsound = indices ? indices[i] : i;
            const SoundI* s = m_subsounds[entries[i].m_subsound];
            entries[i].m_length = s ? s->m_length : 0;
            // Subsounds of 1000 and 500 frames with an empty slot between them give 1500.
            total += entries[i].m_length;
        }
        MIX_FREE(m_sentence);
        m_sentence = entries;
        m_sentenceCount = count;
        // Capped rather than cut to 32 bits, which would make a very long sentence look short.
        m_length = total > 0xFFFFFFFE ? 0xFFFFFFFE : (uint32_t)total;
        m_loopStart = 0;
        m_loopLength = m_length;
        // The stream is just flagged here; no data is fetched in this call.
        if (IsStream()) m_state |= SOUND_NEEDS_REFILL;
    }
    if (lock) OsCritLeave(lock);
    return result;
}

MIX_RESULT SoundI::GetName(char* buffer, int32_t length) {
    if (!buffer || length <= 0) return MIX_ERR_BAD_PARAM;
    const char* name = m_name ? m_name : "(null)";
    // Copies at most 255 characters plus the terminator, even into a larger buffer. A buffer of 8
    // gets 7 characters.
    uint32_t n = (uint32_t)length < 256 ? (uint32_t)length : 256;
    buffer[0] = 0;
    MixStrCatN(buffer, name, n - 1);
    return MIX_OK;
}

// Indexed by format number; formats past MIX_FORMAT_PCMFLOAT have no fixed sample width and give
// 0.
static int32_t SoundBits(uint32_t format) {
    static const int32_t s_bits[] = {0, 8, 16, 24, 32, 32};
    return format <= MIX_FORMAT_PCMFLOAT ? s_bits[format] : 0;
}

// Milliseconds are converted at m_defFrequency and cut to a whole frame: 500 ms at 44100 is frame
// 22050. Units other than these three return false and leave *frames untouched.
bool SoundI::ToFrames(uint32_t value, uint32_t unit, uint32_t* frames) const {
    switch (unit) {
    case MIX_UNIT_PCM: *frames = value; return true;
    case MIX_UNIT_MS: *frames = (uint32_t)((double)value * (double)m_defFrequency * 0.001); return true;
    case MIX_UNIT_PCM_BYTES: return MixBytesToFrames(value, frames, m_channels, m_format) == MIX_OK;
    default: return false;
    }
}

// The reverse of ToFrames, rounding down: frame 22050 at 44100 gives 500 ms. The product is taken
// in 64 bits because in 32 it would wrap past 4294967 frames, some 97 seconds at that rate.
bool SoundI::FromFrames(uint32_t frames, uint32_t unit, uint32_t* value) const {
    switch (unit) {
    case MIX_UNIT_PCM: *value = frames; return true;
    case MIX_UNIT_MS:
        *value = m_defFrequency > 0 ? (uint32_t)((uint64_t)frames * 1000 / (uint64_t)m_defFrequency) : 0;
        return true;
    case MIX_UNIT_PCM_BYTES: return MixFramesToBytes(frames, value, m_channels, m_format) == MIX_OK;
    default: return false;
    }
}

MIX_RESULT SoundI::GetLength(uint32_t* length, uint32_t unit) {
    if (!length) return MIX_ERR_BAD_PARAM;
    switch (unit) {
    case MIX_UNIT_PCM: *length = m_length; return MIX_OK;
    // An open length stays open in this unit, as it does in bytes; it is a marker, not a number to
    // convert.
    case MIX_UNIT_MS:
        *length = m_defFrequency == 0 || m_length == SOUND_LENGTH_OPEN
                      ? SOUND_LENGTH_OPEN
                      : (uint32_t)((uint64_t)m_length * 1000 / (uint64_t)m_defFrequency);
        return MIX_OK;
    case MIX_UNIT_PCM_BYTES:
        // A compressed sample is measured as if decoded to 16 bits, so 1000 stereo frames are 4000
        // bytes whatever it takes up in memory.
        if (m_length == SOUND_LENGTH_OPEN) *length = SOUND_LENGTH_OPEN;
        else if (m_mode & MIX_MODE_COMPRESSED_SAMPLE) *length = m_length * (uint32_t)m_channels * 2;
        else return MixFramesToBytes(m_length, length, m_channels, m_format);
        return MIX_OK;
    case MIX_UNIT_SENTENCE: *length = (uint32_t)m_sentenceCount; return MIX_OK;
    default:
        *length = 0;
        // Units this class doesn't know go to the codec, which may have its own.
        return m_codec ? m_codec->GetLength(length, unit) : MIX_ERR_FORMAT;
    }
}

MIX_RESULT SoundI::GetFormat(int32_t* type, uint32_t* format, int32_t* channels, int32_t* bits) {
    if (type) *type = m_type;
    if (format) *format = m_format;
    if (channels) *channels = m_channels;
    if (bits) *bits = SoundBits(m_format);
    return MIX_OK;
}

MIX_RESULT SoundI::GetSubSoundCount(int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    *count = m_subsoundCount;
    return MIX_OK;
}

MIX_RESULT SoundI::GetTagCount(int32_t* count, int32_t* updated) {
    if (count) *count = 0;
    if (updated) *updated = 0;
    // Having no tags is a success with counts of 0, whereas GetTag reports MIX_ERR_TAG_NOT_FOUND.
    if (!m_codec || !m_codec->m_tags) return MIX_OK;
    return m_codec->m_tags->Count(count, updated);
}

MIX_RESULT SoundI::GetTag(const char* name, int32_t index, MixTag* tag) {
    if (!tag) return MIX_ERR_BAD_PARAM;
    if (!m_codec || !m_codec->m_tags) return MIX_ERR_TAG_NOT_FOUND;
    return m_codec->m_tags->Get(name, index, tag);
}

// The return value is m_openResult, the outcome of opening the sound, so an open that failed in
// the background shows up here even though the outputs are filled in.
MIX_RESULT SoundI::GetLoadState(int32_t* state, uint32_t* percentBuffered, bool* starving) {
    int32_t s = m_openState;
    // Activity hides the stored state: a read in progress wins over decoding, and decoding over
    // m_openState.
    if (m_state & SOUND_READING) s = MIX_OPENSTATE_BUFFERING;
    else if (m_state & SOUND_DECODING) s = MIX_OPENSTATE_STREAMING;
    // Without a file the sound reports 0 percent buffered and not starving.
    MixFile* file = m_codec ? m_codec->m_file : nullptr;
    if (state) *state = s;
    if (percentBuffered) *percentBuffered = file ? file->m_percentBuffered.load() : 0;
    if (starving) *starving = file && (file->m_flags.load() & MIXFILE_WAITING);
    return m_openResult;
}

MIX_RESULT SoundI::SetSoundGroup(SoundGroupI* group) {
    // Null means the system's master group, so passing null takes a sound out of its own group.
    if (!group && m_system) group = m_system->m_masterSoundGroup;
    if (!group) return MIX_ERR_BAD_PARAM;
    OsCrit* lock = MixLibrary().m_libraryLock;
    if (lock) OsCritEnter(lock);
    // The one m_groupLink can sit in a single list, so it must leave the old group before it joins
    // the new one.
    m_groupLink.Unlink();
    group->m_sounds.PushBack(&m_groupLink);
    m_soundGroup = group;
    if (group->m_system) {
        // Unlinked before it is pushed, so a group already on the active list moves to the front
        // and isn't linked twice.
        group->m_link.Unlink();
        group->m_system->m_activeSoundGroups.PushFront(&group->m_link);
    }
    if (lock) OsCritLeave(lock);
    return MIX_OK;
}

MIX_RESULT SoundI::GetSoundGroup(SoundGroupI** group) {
    if (!group) return MIX_ERR_BAD_PARAM;
    *group = m_soundGroup;
    return MIX_OK;
}

// With a sentence, markers of the current subsound only.
static bool SoundMarkerCounts(const SoundI* sound, const MixSyncPoint* p) {
    if (!sound->m_sentence) return true;
    // The codec's position decides, so the markers that GetMarkerCount and GetMarker see change as
    // a sentence moves to another subsound.
    int32_t current = sound->m_codec ? sound->m_codec->m_subsound : 0;
    return p->m_subsound == current;
}

MIX_RESULT SoundI::GetMarkerCount(int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    int32_t n = 0;
    for (MixLink* l = m_syncPoints.m_next; l != &m_syncPoints; l = l->m_next)
        if (SoundMarkerCounts(this, l->Owner<MixSyncPoint>())) ++n;
    *count = n;
    return MIX_OK;
}

// index counts just the markers that pass SoundMarkerCounts, in order of offset, so it runs from 0
// to GetMarkerCount - 1. The marker stays the sound's and is valid until RemoveMarker or Release.
MIX_RESULT SoundI::GetMarker(int32_t index, MixSyncPoint** marker) {
    if (!marker) return MIX_ERR_BAD_PARAM;
    *marker = nullptr;
    int32_t n = 0;
    for (MixLink* l = m_syncPoints.m_next; l != &m_syncPoints; l = l->m_next) {
        MixSyncPoint* p = l->Owner<MixSyncPoint>();
        if (!SoundMarkerCounts(this, p)) continue;
        if (n++ == index) {
            *marker = p;
            return MIX_OK;
        }
    }
    return MIX_ERR_BAD_PARAM;
}

MIX_RESULT SoundI::DescribeMarker(MixSyncPoint* marker, char* name, int32_t nameLength, uint32_t* offset,
                                  uint32_t unit) {
    if (!marker) return MIX_ERR_BAD_PARAM;
    if (name && nameLength > 0) {
        // MixStrCatN appends, so the buffer must start as an empty string. A marker without a name
        // leaves it empty.
        name[0] = 0;
        if (marker->m_name) MixStrCatN(name, marker->m_name, (uint32_t)nameLength - 1);
    }
    if (offset && !FromFrames(marker->m_offset, unit, offset)) return MIX_ERR_BAD_PARAM;
    return MIX_OK;
}

// Keeps the list sorted by offset in frames. With renumber false the m_number values are out of
// date until RenumberMarkers runs, which lets a caller add many markers and number them once.
MIX_RESULT SoundI::AddMarker(uint32_t offset, uint32_t unit, const char* name, MixSyncPoint** marker,
                             int32_t subsound, bool renumber) {
    if (marker) *marker = nullptr;
    uint32_t frames = 0;
    if (!ToFrames(offset, unit, &frames)) return MIX_ERR_BAD_PARAM;
    MixSyncPoint* p = MIX_NEW(MixSyncPoint);
    if (!p) return MIX_ERR_NO_MEMORY;
    p->m_link.m_owner = p;
    if (name) {
        p->m_name = (char*)MIX_CALLOC(256);
        if (!p->m_name) {
            MIX_DELETE(p);
            return MIX_ERR_NO_MEMORY;
        }
        // The name is copied and cut to 255 characters; the zeroed 256th byte ends it.
        MixStrCatN(p->m_name, name, 255);
    }
    p->m_offset = frames;
    p->m_subsound = subsound;
    // Finds the first marker with a larger offset. Equal offsets are passed over, so a new marker
    // at 200 among 100, 200 and 300 goes after the old 200.
    MixLink* before = m_syncPoints.m_next;
    while (before != &m_syncPoints && before->Owner<MixSyncPoint>()->m_offset <= frames) before = before->m_next;
    before->InsertBefore(&p->m_link);
    ++m_syncCount;
    if (renumber) RenumberMarkers();
    if (marker) *marker = p;
    return MIX_OK;
}

// Numbers the whole list without regard to subsounds, so with a sentence m_number can differ from
// the index GetMarker takes.
void SoundI::RenumberMarkers() {
    int32_t n = 0;
    for (MixLink* l = m_syncPoints.m_next; l != &m_syncPoints; l = l->m_next) l->Owner<MixSyncPoint>()->m_number = n++;
}

// Frees the marker, so the caller's pointer is dead afterwards. It must be one of this sound's, as
// m_syncCount goes down here. The others keep their numbers, leaving a gap.
MIX_RESULT SoundI::RemoveMarker(MixSyncPoint* marker) {
    if (!marker) return MIX_ERR_BAD_PARAM;
    marker->m_link.Unlink();
    MIX_FREE(marker->m_name);
    MIX_DELETE(marker);
    --m_syncCount;
    return MIX_OK;
}

// Loop, head or world relative, and rolloff bits form groups in which one bit holds at a time. A
// group with no bit in mode stays as it is; with several, the first one tested wins, so LOOP_OFF
// beats LOOP_NORMAL, which beats LOOP_BIDI.
MIX_RESULT SoundI::SetMode(uint32_t mode) {
    const uint32_t loops = MIX_MODE_LOOP_OFF | MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI;
    if (mode & loops) {
        uint32_t keep = (mode & MIX_MODE_LOOP_OFF) ? MIX_MODE_LOOP_OFF
                        : (mode & MIX_MODE_LOOP_NORMAL) ? MIX_MODE_LOOP_NORMAL
                                                        : MIX_MODE_LOOP_BIDI;
        m_mode = (m_mode & ~loops) | keep;
        // A stream that had reached its end has more to play once it loops, so the end mark is
        // taken off.
        if (IsStream() && keep != MIX_MODE_LOOP_OFF) m_state &= ~SOUND_STREAM_END;
    }
    const uint32_t relative = MIX_MODE_3D_HEAD_RELATIVE | MIX_MODE_3D_WORLD_RELATIVE;
    if (mode & relative) {
        uint32_t keep = (mode & MIX_MODE_3D_HEAD_RELATIVE) ? MIX_MODE_3D_HEAD_RELATIVE : MIX_MODE_3D_WORLD_RELATIVE;
        m_mode = (m_mode & ~relative) | keep;
    }
    const uint32_t rolloffs = MIX_MODE_3D_LOG_ROLLOFF | MIX_MODE_3D_LINEAR_ROLLOFF | MIX_MODE_3D_CUSTOM_ROLLOFF;
    if (mode & rolloffs) {
        uint32_t keep = (mode & MIX_MODE_3D_LOG_ROLLOFF)      ? MIX_MODE_3D_LOG_ROLLOFF
                        : (mode & MIX_MODE_3D_LINEAR_ROLLOFF) ? MIX_MODE_3D_LINEAR_ROLLOFF
                                                              : MIX_MODE_3D_CUSTOM_ROLLOFF;
        m_mode = (m_mode & ~rolloffs) | keep;
    }
    // Unlike the groups above, these two follow mode on every call: a caller who wants to keep
    // them must pass them again.
    for (uint32_t bit : {MIX_MODE_3D_IGNORE_GEOMETRY, MIX_MODE_RESERVED_31})
        m_mode = (mode & bit) ? (m_mode | bit) : (m_mode & ~bit);
    // Hardware sounds keep the 2-D or 3-D kind they have. For others 2-D wins if both bits are
    // given.
    if (!(m_mode & MIX_MODE_HARDWARE)) {
        if (mode & MIX_MODE_2D) m_mode = (m_mode & ~MIX_MODE_3D) | MIX_MODE_2D;
        else if (mode & MIX_MODE_3D) m_mode = (m_mode & ~MIX_MODE_2D) | MIX_MODE_3D;
    }
    return MIX_OK;
}

MIX_RESULT SoundI::GetMode(uint32_t* mode) {
    if (!mode) return MIX_ERR_BAD_PARAM;
    *mode = m_mode;
    return MIX_OK;
}

// Sets the mode as well as the count: 0 turns looping off and any other count, negative too,
// selects normal loops, even where the sound looped back and forth.
MIX_RESULT SoundI::SetLoopCount(int32_t count) {
    MIX_RESULT r = SetMode(count != 0 ? MIX_MODE_LOOP_NORMAL : MIX_MODE_LOOP_OFF);
    if (r == MIX_OK) m_loopCount = count;
    return r;
}

MIX_RESULT SoundI::GetLoopCount(int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    *count = m_loopCount;
    return MIX_OK;
}

// end is the last frame played, not one past it. With 1000 frames, a start of 100 and an end of 0
// become 100 to 999, a loop of 900.
MIX_RESULT SoundI::SetLoopRange(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit) {
    uint32_t s = 0, e = 0;
    if (!ToFrames(start, startUnit, &s) || !ToFrames(end, endUnit, &e)) return MIX_ERR_FORMAT;
    uint32_t last = m_length ? m_length - 1 : 0;
    if (s >= m_length) s = 0;
    if (e >= m_length || e == 0) e = last;
    // Refuses a loop of a single frame as well as a reversed one; the old loop stays.
    if (s >= e) return MIX_ERR_BAD_PARAM;
    m_loopStart = s;
    m_loopLength = e - s + 1;
    return MIX_OK;
}

MIX_RESULT SoundI::GetLoopRange(uint32_t* start, uint32_t startUnit, uint32_t* end, uint32_t endUnit) {
    // Turns the stored length back into an inclusive end: start 100 and length 900 give 999. An
    // empty loop subtracts nothing, so a start of 0 can't wrap round.
    uint32_t last = m_loopStart + m_loopLength - (m_loopLength ? 1 : 0);
    if (start && !FromFrames(m_loopStart, startUnit, start)) return MIX_ERR_FORMAT;
    if (end && !FromFrames(last, endUnit, end)) return MIX_ERR_FORMAT;
    return MIX_OK;
}

MIX_RESULT SoundI::GetMusicVoiceCount(int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    *count = 0;
    // The music voice calls are optional in a codec's description; a null entry means this format
    // has no such voices to control.
    if (!m_codec || !m_codec->m_desc.m_getMusicVoiceCount) return MIX_ERR_FORMAT;
    return m_codec->m_desc.m_getMusicVoiceCount(&m_codec->m_state, count);
}

MIX_RESULT SoundI::SetMusicVoiceVolume(int32_t voice, float volume) {
    if (!m_codec || !m_codec->m_desc.m_setMusicVoiceVolume) return MIX_ERR_FORMAT;
    return m_codec->m_desc.m_setMusicVoiceVolume(&m_codec->m_state, voice, volume);
}

MIX_RESULT SoundI::GetMusicVoiceVolume(int32_t voice, float* volume) {
    if (!volume) return MIX_ERR_BAD_PARAM;
    if (!m_codec || !m_codec->m_desc.m_getMusicVoiceVolume) return MIX_ERR_FORMAT;
    return m_codec->m_desc.m_getMusicVoiceVolume(&m_codec->m_state, voice, volume);
}

// The pointer is kept as given, and Release doesn't free what it points to.
MIX_RESULT SoundI::SetUserData(void* value) {
    m_userData = value;
    return MIX_OK;
}

MIX_RESULT SoundI::GetUserData(void** value) {
    if (!value) return MIX_ERR_BAD_PARAM;
    *value = m_userData;
    return MIX_OK;
}

}  // namespace IMixer
