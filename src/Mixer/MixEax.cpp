// The EAX byte records, field by field in each generation's order.
#include "Mixer/MixEax.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "Mixer/MixChannel.h"
#include "Mixer/MixChannelReal.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// Packs the mixer's reverb settings into the 32-bit words that EAX hardware takes, and unpacks
// voice words back into settings. Writers append to an EaxRecord and readers walk an EaxReader,
// both stepping four bytes per number without a bounds check, so the order of the calls is the
// layout. Each voice writer has a reader in the same order, and a field moved in one must move in
// the other. The occlusion functions sit on top: they turn gains into millibels, change three
// fields of a voice's current record and send it back through the voice.
bool MixGuidEqual(const MixGuid& a, const MixGuid& b) { return memcmp(a.bytes, b.bytes, 16) == 0; }

void EaxRecord::Float(float v) { Put(std::bit_cast<uint32_t>(v)); }

// The id already holds its bytes in memory order, so it is copied whole instead of going through
// Put.
void EaxRecord::Guid(const MixGuid& id) {
    memcpy(bytes + size, id.bytes, 16);
    size += 16;
}

float EaxReader::Float() { return std::bit_cast<float>(Get()); }

// The floor keeps log10f away from zero and negative input, and NaN also lands on it because the
// comparison fails. The cast drops the fraction: 1.0 gives 0, 0.5 gives -602. A gain above 1 gives
// a positive value.
int32_t MixMillibels(float gain) { return (int32_t)(2000.0f * log10f(gain > 0.00001f ? gain : 0.00001f)); }

// Writes 28 words, which fill the record's array exactly, so it must start from an empty record
// and nothing can follow it.
void EaxListenerRecord(const MixReverbProperties& p, EaxRecord* r) {
    r->Int(p.m_environment < 0 ? 0 : p.m_environment);
    r->Float(p.m_envSize);
    r->Float(p.m_envDiffusion);
    r->Int(p.m_room);
    r->Int(p.m_roomHF);
    r->Int(p.m_roomLF);
    r->Float(p.m_decayTime);
    r->Float(p.m_decayHFRatio);
    r->Float(p.m_decayLFRatio);
    r->Int(p.m_reflections);
    r->Float(p.m_reflectionsDelay);
    for (float v : p.m_reflectionsPan) r->Float(v);
    r->Int(p.m_reverb);
    r->Float(p.m_reverbDelay);
    for (float v : p.m_reverbPan) r->Float(v);
    r->Float(p.m_echoTime);
    r->Float(p.m_echoDepth);
    r->Float(p.m_modulationTime);
    r->Float(p.m_modulationDepth);
    r->Float(p.m_airAbsorptionHF);
    r->Float(p.m_hfReference);
    r->Float(p.m_lfReference);
    r->Float(p.m_roomRolloff);
    r->Put(p.m_flags & 0xFF);
}

// Writes 14 words in an order of their own: the environment comes tenth, at byte 36, instead of
// first. The pan, echo, modulation, low-frequency and reference fields have no place here and are
// left out.
void EaxListenerRecord2(const MixReverbProperties& p, EaxRecord* r) {
    r->Int(p.m_room);
    r->Int(p.m_roomHF);
    r->Float(p.m_roomRolloff);
    r->Float(p.m_decayTime);
    r->Float(p.m_decayHFRatio);
    r->Int(p.m_reflections);
    r->Float(p.m_reflectionsDelay);
    r->Int(p.m_reverb);
    r->Float(p.m_reverbDelay);
    r->Int(p.m_environment < 0 ? 0 : p.m_environment);
    r->Float(p.m_envSize);
    r->Float(p.m_envDiffusion);
    r->Float(p.m_airAbsorptionHF);
    r->Put(p.m_flags & 0xFF);
}

// The last word is the caller's `flags`, not v.m_flags; EaxVoiceRecord2 sends the voice's own.
void EaxVoiceRecord(const MixChannelReverb& v, uint32_t flags, EaxRecord* r) {
    r->Int(v.m_direct);
    r->Int(v.m_directHF);
    r->Int(v.m_room);
    r->Int(v.m_roomHF);
    r->Int(v.m_obstruction);
    r->Float(v.m_obstructionLFRatio);
    r->Int(v.m_occlusion);
    r->Float(v.m_occlusionLFRatio);
    r->Float(v.m_occlusionRoomRatio);
    r->Float(v.m_occlusionDirectRatio);
    r->Int(v.m_exclusion);
    r->Float(v.m_exclusionLFRatio);
    r->Int(v.m_outsideVolumeHF);
    r->Float(v.m_dopplerFactor);
    r->Float(v.m_rolloffFactor);
    r->Float(v.m_roomRolloffFactor);
    r->Float(v.m_airAbsorptionFactor);
    r->Put(flags);
}

void EaxVoiceRecord2(const MixChannelReverb& v, EaxRecord* r) {
    r->Int(v.m_direct);
    r->Int(v.m_directHF);
    r->Int(v.m_room);
    r->Int(v.m_roomHF);
    r->Float(v.m_roomRolloffFactor);
    r->Int(v.m_obstruction);
    r->Float(v.m_obstructionLFRatio);
    r->Int(v.m_occlusion);
    r->Float(v.m_occlusionLFRatio);
    r->Float(v.m_occlusionRoomRatio);
    r->Int(v.m_outsideVolumeHF);
    r->Float(v.m_airAbsorptionFactor);
    r->Put(v.m_flags);
}

// The caller must supply 72 readable bytes, as no length is passed.
void EaxReadVoiceRecord(const uint8_t* bytes, MixChannelReverb* v) {
    EaxReader r{bytes};
    v->m_direct = r.Int();
    v->m_directHF = r.Int();
    v->m_room = r.Int();
    v->m_roomHF = r.Int();
    v->m_obstruction = r.Int();
    v->m_obstructionLFRatio = r.Float();
    v->m_occlusion = r.Int();
    v->m_occlusionLFRatio = r.Float();
    v->m_occlusionRoomRatio = r.Float();
    v->m_occlusionDirectRatio = r.Float();
    v->m_exclusion = r.Int();
    v->m_exclusionLFRatio = r.Float();
    v->m_outsideVolumeHF = r.Int();
    v->m_dopplerFactor = r.Float();
    v->m_rolloffFactor = r.Float();
    v->m_roomRolloffFactor = r.Float();
    v->m_airAbsorptionFactor = r.Float();
    v->m_flags = r.Get();
}

// Needs 52 readable bytes. With the zeroed fields it sets the same members as EaxReadVoiceRecord,
// so a reused record keeps no old values.
void EaxReadVoiceRecord2(const uint8_t* bytes, MixChannelReverb* v) {
    EaxReader r{bytes};
    v->m_direct = r.Int();
    v->m_directHF = r.Int();
    v->m_room = r.Int();
    v->m_roomHF = r.Int();
    v->m_roomRolloffFactor = r.Float();
    v->m_obstruction = r.Int();
    v->m_obstructionLFRatio = r.Float();
    v->m_occlusion = r.Int();
    v->m_occlusionLFRatio = r.Float();
    v->m_occlusionRoomRatio = r.Float();
    v->m_outsideVolumeHF = r.Int();
    v->m_airAbsorptionFactor = r.Float();
    v->m_flags = r.Get();
    // EAX 2 has no such fields.
    v->m_occlusionDirectRatio = 0;
    v->m_exclusion = 0;
    v->m_exclusionLFRatio = 0;
    v->m_dopplerFactor = 0;
    v->m_rolloffFactor = 0;
}

// With direct 0.5 and a group factor of 1, d is -602, the direct level -151 and direct HF -602.
// Full occlusion gives d = -10000 and a direct level of -2500.
void EaxOcclusion(MixChannelReverb* record, float direct, float reverb, float groupDirect, float groupReverb) {
    int32_t d = MixMillibels((1.0f - direct) * groupDirect);
    record->m_direct = d >> 2;  // arithmetic: a quarter, rounded down
    record->m_directHF = d;
    record->m_room = MixMillibels((1.0f - reverb) * groupReverb);
}

MIX_RESULT EaxApplyOcclusion(ChannelReal* voice, float direct, float reverb) {
    // A voice without a parent or group counts as having factors of 1.
    const ChannelGroupI* group = voice->m_parent ? voice->m_parent->m_group : nullptr;
    MixChannelReverb record = MIX_CHANNEL_REVERB_DEFAULT;
    // The record is read first so that the fields occlusion does not touch go back as they were;
    // if that fails, nothing is sent.
    MIX_RESULT r = voice->GetReverbProperties(&record);
    if (r != MIX_OK) return r;
    EaxOcclusion(&record, direct, reverb, group ? group->m_directFactor : 1.0f, group ? group->m_reverbFactor : 1.0f);
    return voice->SetReverbProperties(&record);
}

}  // namespace IMixer
