// The EAX variants of the OpenAL voices: each held source gets the channel's reverb record
// in its generation's form (EAX 5 and 4 with the FX slots the record's instance bits pick),
// a start-up record when the voice takes it, and with EAX 5 its speaker levels.
#include <bit>
#include <cstring>

#include "Mixer/MixOpenAL.h"

namespace IMixer {

namespace {

// Carries reverb settings between the core's MixChannelReverb and the EAX properties of the OpenAL
// sources a voice holds. Setters check the voice, build an EaxRecord in the generation's layout
// and send it source by source; getters ask the first source alone, since the setters give the
// held sources the same record. EAX 5 and 4 also turn instance bits into slot GUIDs and back, and
// read a source's present flags before writing, because some of those flags do not come from the
// record. EAX 3 and 2 send the record directly. The first refused property ends the operation with
// an error.
constexpr uint32_t EAX4_INSTANCES = 0x8 | 0x10 | 0x20;
constexpr uint32_t EAX5_INSTANCES = 0x8 | 0x10 | 0x20 | 0x40;
constexpr uint32_t EAX_RECORD_FLAGS = 0x7;  // the flags a record carries of its own
// The same value is an instance bit in a record's m_flags, so the two words must not be mixed.
// SourceFlags keeps them apart by taking only the low three bits from the record.
constexpr uint32_t EAX5_SOURCE_3D = 0x20;   // source flag: the speaker levels follow 3-D panning

// One record to every held source; 57 when any of them refuses it.
MIX_RESULT EachSource(ChannelOpenAL* v, const MixGuid& set, uint32_t property, const EaxRecord& r) {
    // Stops at the first refusal: sources before it already hold the new record, later ones still
    // the old. A voice with no sources gets MIX_OK.
    for (int32_t i = 0; i < v->m_sourceCount; ++i)
        if (!OpenALEaxSet(v->m_al, set, property, v->m_sources[i]->m_name, r.bytes, r.size)) return MIX_ERR_OUTPUT_DRIVER;
    return MIX_OK;
}

// The active FX slots, then the voice record, source by source (EAX 5 and 4).
MIX_RESULT EachSourceSlotsAndRecord(ChannelOpenAL* v, const MixGuid& set, const EaxRecord& slots, const EaxRecord& voice) {
    for (int32_t i = 0; i < v->m_sourceCount; ++i) {
        uint32_t s = v->m_sources[i]->m_name;
        // The || skips the voice record when the slots are refused. If the record itself is
        // refused, the source is left with new slots and its old record.
        if (!OpenALEaxSet(v->m_al, set, MIX_EAX_SOURCE_ACTIVE_SLOTS, s, slots.bytes, slots.size) ||
            !OpenALEaxSet(v->m_al, set, MIX_EAX_ALL_PARAMETERS, s, voice.bytes, voice.size))
            return MIX_ERR_OUTPUT_DRIVER;
    }
    return MIX_OK;
}

MIX_RESULT FirstSource(ChannelOpenAL* v, const MixGuid& set, uint32_t property, void* value, uint32_t size) {
    // With no source there is nothing to read, so this is an error, where EachSource would
    // succeed.
    if (v->m_sourceCount < 1) return MIX_ERR_OUTPUT_DRIVER;
    return OpenALEaxGet(v->m_al, set, property, v->m_sources[0]->m_name, value, size) ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
}

// The start of every per-voice operation.
MIX_RESULT VoiceCheck(const ChannelOpenAL* v, const void* record) {
    if (!v->m_al) return MIX_ERR_NOT_INITIALISED;
    return record ? MIX_OK : MIX_ERR_BAD_PARAM;
}

// The first source's flags with the record's own bits in place of its.
MIX_RESULT SourceFlags(ChannelOpenAL* v, const MixGuid& set, uint32_t recordFlags, uint32_t* flags) {
    // Example: the source holds 0x27 and the record carries 0x11. The result is (0x27 & ~0x7) |
    // (0x11 & 0x7) = 0x21, so the source keeps its panning flag and instance bit 0x10 never
    // reaches it.
    uint8_t bytes[4] = {};
    *flags = recordFlags & EAX_RECORD_FLAGS;
    // Without a source there are no flags to keep. Returning MIX_OK here lets a setter on an empty
    // voice succeed, as the sends that follow have nothing to do.
    if (v->m_sourceCount < 1) return MIX_OK;
    MIX_RESULT r = FirstSource(v, set, MIX_EAX_SOURCE_FLAGS, bytes, sizeof bytes);
    if (r != MIX_OK) return r;
    *flags = (ByteLoadLe32(bytes) & ~EAX_RECORD_FLAGS) | (recordFlags & EAX_RECORD_FLAGS);
    return MIX_OK;
}

// The 72-byte record sources take after allocation: nothing occluded, excluded or rolled
// off, with the generation's doppler and air absorption factors.
EaxRecord ResetRecord(float doppler, float airAbsorption, uint32_t flags) {
    // Zeroed first, so whatever is not set below goes out as 0.
    MixChannelReverb v = {};
    v.m_occlusionLFRatio = 0.25f;
    v.m_occlusionRoomRatio = 1.5f;
    v.m_occlusionDirectRatio = 1.0f;
    v.m_exclusionLFRatio = 1.0f;
    v.m_dopplerFactor = doppler;
    v.m_airAbsorptionFactor = airAbsorption;
    EaxRecord r;
    EaxVoiceRecord(v, flags, &r);
    return r;
}

// Which slot an instance bit of a read-back record came from.
uint32_t SlotBits(const uint8_t* slots, int32_t count, const MixGuid* const* known, const uint32_t* bits, int32_t kinds) {
    uint32_t found = 0;
    // A null or unknown GUID matches nothing and adds no bit. Two slots found give both bits: in
    // EAX 5, slots 0 and 2 give 0x8 | 0x20 = 0x28.
    for (int32_t i = 0; i < count; ++i) {
        MixGuid id;
        memcpy(id.bytes, slots + 16 * i, 16);
        for (int32_t k = 0; k < kinds; ++k)
            if (MixGuidEqual(id, *known[k])) found |= bits[k];
    }
    // Slot 0's bit stands in when nothing matched, mirroring the setters, which choose slot 0 for
    // a record without instance bits.
    return found ? found : 0x8;
}

// The first source's record and active slots (EAX 5 and 4); the slots come back as the
// record's instance bits.
MIX_RESULT ReadSlottedRecord(ChannelOpenAL* v, const MixGuid& set, uint32_t voiceBytes, uint32_t slotBytes,
                             const MixGuid* const* known, const uint32_t* bits, int32_t kinds, MixChannelReverb* record) {
    MIX_RESULT r = VoiceCheck(v, record);
    if (r != MIX_OK) return r;
    // Sized for EAX 5, the larger form; EAX 4 fills only 72 and 32 bytes of them.
    uint8_t voice[76] = {}, slots[64] = {};
    r = FirstSource(v, set, MIX_EAX_ALL_PARAMETERS, voice, voiceBytes);
    if (r == MIX_OK) r = FirstSource(v, set, MIX_EAX_SOURCE_ACTIVE_SLOTS, slots, slotBytes);
    // Both reads must succeed before the caller's record is touched.
    if (r != MIX_OK) return r;
    EaxReadVoiceRecord(voice, record);
    // The source's own flag word can have bits where a record keeps its instance bits, such as
    // 0x20 for 3-D panning, so it is cut to the low three before the slot bits go in. Two slots
    // are enough because the setters never fill more.
    record->m_flags = (record->m_flags & EAX_RECORD_FLAGS) | SlotBits(slots, 2, known, bits, kinds);
    return MIX_OK;
}

// EAX 5's speaker levels: a gain as millibels for one EAX speaker.
void SpeakerPair(EaxRecord* r, int32_t speaker, float gain) {
    r->Int(speaker);
    r->Int(MixMillibels(gain));
}

// Sets the source flag that makes the speaker levels follow the 3-D panning when the channel
// is mostly 3-D, and sends the flags to every held source.
MIX_RESULT Eax5PanFlags(ChannelOpenAL* v) {
    // The flags are read from the first source and changed in one bit, so the others survive; the
    // result then goes to every source. A voice with no sources fails here.
    uint8_t bytes[4] = {};
    MIX_RESULT r = FirstSource(v, MIX_EAX50_SOURCE, MIX_EAX_SOURCE_FLAGS, bytes, sizeof bytes);
    if (r != MIX_OK) return r;
    uint32_t flags = ByteLoadLe32(bytes);
    // Exactly 0.5 counts as 3-D. A voice without a parent channel counts as 2-D.
    if (v->m_parent && v->m_parent->m_level3d >= 0.5f) flags |= EAX5_SOURCE_3D;
    else flags &= ~EAX5_SOURCE_3D;
    EaxRecord f;
    f.Put(flags);
    return EachSource(v, MIX_EAX50_SOURCE, MIX_EAX_SOURCE_FLAGS, f);
}

}  // namespace

// Mutes the speaker levels, makes slot 0 the only active slot and sends the start-up record, in
// that order; a refusal skips the remaining steps.
MIX_RESULT ChannelOpenALEax5::ResetSources() {
    EaxRecord levels;
    for (int32_t speaker : {1, 2, 3, 4, 5, 7, 8, 9}) {
        levels.Int(speaker);
        levels.Int(MIX_EAX_MUTED);
    }
    EaxRecord slots;
    slots.Guid(MIX_EAX50_SLOT0);
    for (int32_t i = 0; i < 3; ++i) slots.Guid(MIX_EAX_NULL);
    // 23 is 0x17. Its bit 0x10 lies outside EAX_RECORD_FLAGS, so SourceFlags treats it as the
    // source's own and later records do not clear it.
    EaxRecord voice = ResetRecord(1.0f, 0.0f, 23);
    // The EAX 5 record is one float longer than the 72 bytes ResetRecord builds, which gives the
    // 76 that GetReverbProperties reads.
    voice.Float(1.0f);
    MIX_RESULT r = EachSource(this, MIX_EAX50_SOURCE, MIX_EAX5_SOURCE_SPEAKER_LEVELS, levels);
    if (r == MIX_OK) r = EachSource(this, MIX_EAX50_SOURCE, MIX_EAX_SOURCE_ACTIVE_SLOTS, slots);
    if (r == MIX_OK) r = EachSource(this, MIX_EAX50_SOURCE, MIX_EAX_ALL_PARAMETERS, voice);
    return r;
}

// Maps the record's instance bits to at most two slots, lowest bit first, and sends slots and
// record to every source. Bits 0x50 give slots 1 and 3; no bits at all give slot 0 alone.
MIX_RESULT ChannelOpenALEax5::SetReverbProperties(const MixChannelReverb* record) {
    MIX_RESULT r = VoiceCheck(this, record);
    if (r != MIX_OK) return r;
    uint32_t bits = record->m_flags & EAX5_INSTANCES;
    // Checked before anything is sent, so a record naming three or more slots changes nothing.
    if (std::popcount(bits) > 2) return MIX_ERR_UNSUPPORTED;
    const MixGuid* slot[2] = {&MIX_EAX_NULL, &MIX_EAX_NULL};
    if (bits & 0x8) {
        slot[0] = &MIX_EAX50_SLOT0;
        // At most one further bit can be set after the check above, so the order of these tests
        // does not matter.
        slot[1] = (bits & 0x10) ? &MIX_EAX50_SLOT1 : (bits & 0x20) ? &MIX_EAX50_SLOT2 : (bits & 0x40) ? &MIX_EAX50_SLOT3
                                                                                                      : &MIX_EAX_NULL;
    } else if (bits & 0x10) {
        slot[0] = &MIX_EAX50_SLOT1;
        slot[1] = (bits & 0x20) ? &MIX_EAX50_SLOT2 : (bits & 0x40) ? &MIX_EAX50_SLOT3 : &MIX_EAX_NULL;
    } else if (bits & 0x20) {
        slot[0] = &MIX_EAX50_SLOT2;
        if (bits & 0x40) slot[1] = &MIX_EAX50_SLOT3;
    } else {
        slot[0] = (bits & 0x40) ? &MIX_EAX50_SLOT3 : &MIX_EAX50_SLOT0;
    }
    uint32_t flags = 0;
    r = SourceFlags(this, MIX_EAX50_SOURCE, record->m_flags, &flags);
    if (r != MIX_OK) return r;
    EaxRecord slots;
    slots.Guid(*slot[0]);
    slots.Guid(*slot[1]);
    // The property takes four GUIDs; null ones overwrite whatever was in the last two places.
    slots.Guid(MIX_EAX_NULL);
    slots.Guid(MIX_EAX_NULL);
    EaxRecord voice;
    EaxVoiceRecord(*record, flags, &voice);
    voice.Float(1.0f);
    return EachSourceSlotsAndRecord(this, MIX_EAX50_SOURCE, slots, voice);
}

// The two tables run in step: s_bits[k] is the instance bit for s_known[k]. They must agree with
// the mapping in SetReverbProperties or a record would not survive a round trip.
MIX_RESULT ChannelOpenALEax5::GetReverbProperties(MixChannelReverb* record) {
    static const MixGuid* const s_known[4] = {&MIX_EAX50_SLOT0, &MIX_EAX50_SLOT1, &MIX_EAX50_SLOT2, &MIX_EAX50_SLOT3};
    static const uint32_t s_bits[4] = {0x8, 0x10, 0x20, 0x40};
    return ReadSlottedRecord(this, MIX_EAX50_SOURCE, 76, 64, s_known, s_bits, 4, record);
}

MIX_RESULT ChannelOpenALEax5::SetSpeakerMix(const float g[8]) {
    if (!m_al) return MIX_ERR_NOT_INITIALISED;
    if (!g) return MIX_ERR_BAD_PARAM;
    // The panning flag is refreshed first, so the levels are read under the mode that fits the
    // channel's present 3-D level.
    MIX_RESULT r = Eax5PanFlags(this);
    if (r != MIX_OK) return r;
    // The core's order is front left, front right, centre, LFE, back left, back right, side
    // left, side right; EAX numbers its speakers otherwise.
    EaxRecord levels;
    SpeakerPair(&levels, 1, g[0]);
    SpeakerPair(&levels, 2, g[2]);
    SpeakerPair(&levels, 3, g[1]);
    SpeakerPair(&levels, 4, g[7]);
    SpeakerPair(&levels, 5, g[5]);
    SpeakerPair(&levels, 7, g[4]);
    SpeakerPair(&levels, 8, g[6]);
    SpeakerPair(&levels, 9, g[3]);
    return EachSource(this, MIX_EAX50_SOURCE, MIX_EAX5_SOURCE_SPEAKER_LEVELS, levels);
}

// Sets one speaker's level on several sources: levels[i] belongs to source i, unlike
// SetSpeakerMix, which gives all sources the same eight levels.
MIX_RESULT ChannelOpenALEax5::SetSpeakerLevels(int32_t speaker, const float* levels, int32_t count) {
    if (!m_al) return MIX_ERR_NOT_INITIALISED;
    // Indexed by the core's speaker number and must agree with the order in SetSpeakerMix: right
    // front is 1 in the core and 3 here, LFE is 3 and 9.
    static const int32_t s_speakers[11] = {1, 3, 2, 9, 7, 5, 8, 4, 1, 1, 6};
    if (!levels || speaker < 0 || speaker > 10) return MIX_ERR_BAD_PARAM;
    // Levels beyond the held sources are dropped. A count of zero or less sends nothing and
    // returns MIX_OK.
    if (count > m_sourceCount) count = m_sourceCount;
    for (int32_t i = 0; i < count; ++i) {
        MIX_RESULT r = Eax5PanFlags(this);
        if (r != MIX_OK) return r;
        EaxRecord pair;
        SpeakerPair(&pair, s_speakers[speaker], levels[i]);
        if (!OpenALEaxSet(m_al, MIX_EAX50_SOURCE, MIX_EAX5_SOURCE_SPEAKER_LEVELS, m_sources[i]->m_name, pair.bytes,
                          pair.size))
            return MIX_ERR_OUTPUT_DRIVER;
    }
    return MIX_OK;
}

MIX_RESULT ChannelOpenALEax4::ResetSources() {
    EaxRecord slots;
    slots.Guid(MIX_EAX40_SLOT0);
    slots.Guid(MIX_EAX_NULL);
    MIX_RESULT r = EachSource(this, MIX_EAX40_SOURCE, MIX_EAX_SOURCE_ACTIVE_SLOTS, slots);
    if (r == MIX_OK) r = EachSource(this, MIX_EAX40_SOURCE, MIX_EAX_ALL_PARAMETERS, ResetRecord(1.0f, 0.0f, 7));
    return r;
}

// Works as in EAX 5, but with two active slots and three instance bits. The bits stand for slots
// 0, 2 and 3, so 0x10 means slot 2 here, not slot 1: 0x30 gives slots 2 and 3.
MIX_RESULT ChannelOpenALEax4::SetReverbProperties(const MixChannelReverb* record) {
    MIX_RESULT r = VoiceCheck(this, record);
    if (r != MIX_OK) return r;
    uint32_t bits = record->m_flags & EAX4_INSTANCES;
    if (std::popcount(bits) > 2) return MIX_ERR_UNSUPPORTED;
    const MixGuid* first = &MIX_EAX40_SLOT0;
    const MixGuid* second = &MIX_EAX_NULL;
    if (bits & 0x8) second = (bits & 0x10) ? &MIX_EAX40_SLOT2 : (bits & 0x20) ? &MIX_EAX40_SLOT3 : &MIX_EAX_NULL;
    else if (bits & 0x10) first = &MIX_EAX40_SLOT2, second = (bits & 0x20) ? &MIX_EAX40_SLOT3 : &MIX_EAX_NULL;
    else if (bits & 0x20) first = &MIX_EAX40_SLOT3;
    uint32_t flags = 0;
    r = SourceFlags(this, MIX_EAX40_SOURCE, record->m_flags, &flags);
    if (r != MIX_OK) return r;
    EaxRecord slots;
    slots.Guid(*first);
    slots.Guid(*second);
    EaxRecord voice;
    EaxVoiceRecord(*record, flags, &voice);
    return EachSourceSlotsAndRecord(this, MIX_EAX40_SOURCE, slots, voice);
}

// 72 bytes of voice record and 32 of slots, two GUIDs of 16 bytes. The tables pair up as in EAX 5
// and must match the setter's choice of slots.
MIX_RESULT ChannelOpenALEax4::GetReverbProperties(MixChannelReverb* record) {
    static const MixGuid* const s_known[3] = {&MIX_EAX40_SLOT0, &MIX_EAX40_SLOT2, &MIX_EAX40_SLOT3};
    static const uint32_t s_bits[3] = {0x8, 0x10, 0x20};
    return ReadSlottedRecord(this, MIX_EAX40_SOURCE, 72, 32, s_known, s_bits, 3, record);
}

MIX_RESULT ChannelOpenALEax3::ResetSources() {
    return EachSource(this, MIX_EAX30_BUFFER, MIX_EAX_ALL_PARAMETERS, ResetRecord(0.0f, 1.0f, 7));
}

// There are no slots in this form, so the record's flags go out as they stand and the source's
// present flags are not read.
MIX_RESULT ChannelOpenALEax3::SetReverbProperties(const MixChannelReverb* record) {
    MIX_RESULT r = VoiceCheck(this, record);
    if (r != MIX_OK) return r;
    EaxRecord voice;
    EaxVoiceRecord(*record, record->m_flags, &voice);
    return EachSource(this, MIX_EAX30_BUFFER, MIX_EAX_ALL_PARAMETERS, voice);
}

MIX_RESULT ChannelOpenALEax3::GetReverbProperties(MixChannelReverb* record) {
    MIX_RESULT r = VoiceCheck(this, record);
    if (r != MIX_OK) return r;
    uint8_t voice[72] = {};
    r = FirstSource(this, MIX_EAX30_BUFFER, MIX_EAX_ALL_PARAMETERS, voice, sizeof voice);
    // The caller's record is filled only after a successful read.
    if (r == MIX_OK) EaxReadVoiceRecord(voice, record);
    return r;
}

// Builds its own start-up values instead of using ResetRecord, because this generation has a
// shorter record, written by EaxVoiceRecord2.
MIX_RESULT ChannelOpenALEax2::ResetSources() {
    MixChannelReverb v = {};
    v.m_occlusionLFRatio = 0.25f;
    v.m_occlusionRoomRatio = 0.5f;
    v.m_airAbsorptionFactor = 1.0f;
    // The flags travel inside the record, as EaxVoiceRecord2 has no argument for them.
    v.m_flags = 7;
    EaxRecord r;
    EaxVoiceRecord2(v, &r);
    return EachSource(this, MIX_EAX20_BUFFER, MIX_EAX_ALL_PARAMETERS, r);
}

MIX_RESULT ChannelOpenALEax2::SetReverbProperties(const MixChannelReverb* record) {
    MIX_RESULT r = VoiceCheck(this, record);
    if (r != MIX_OK) return r;
    EaxRecord voice;
    EaxVoiceRecord2(*record, &voice);
    return EachSource(this, MIX_EAX20_BUFFER, MIX_EAX_ALL_PARAMETERS, voice);
}

MIX_RESULT ChannelOpenALEax2::GetReverbProperties(MixChannelReverb* record) {
    MIX_RESULT r = VoiceCheck(this, record);
    if (r != MIX_OK) return r;
    // 52 bytes is the size of this generation's record; EaxReadVoiceRecord2 must be the reader
    // that goes with it.
    uint8_t voice[52] = {};
    r = FirstSource(this, MIX_EAX20_BUFFER, MIX_EAX_ALL_PARAMETERS, voice, sizeof voice);
    if (r == MIX_OK) EaxReadVoiceRecord2(voice, record);
    return r;
}

}  // namespace IMixer
