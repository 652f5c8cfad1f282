// DSP units: description set-up, parameters, and the pull that mixes a unit's inputs.
#include "Mixer/MixDsp.h"

#include <cstring>

#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

DSPI::DSPI() {
    // The state names its unit for good; the calls below store it only when something
    // changed it, so the mixer's pull and a caller's parameter call never both write it.
    m_state.m_unit = this;
    // The links carry their owner so that walking a list can get from a link back to the object,
    // as the Owner calls below do.
    m_pluginLink.m_owner = this;
    m_inputs.m_owner = this;
    m_outputs.m_owner = this;
}

MIX_RESULT DSPI::Pull(float*, float**, uint32_t*, int32_t, int32_t*, int32_t) { return MIX_ERR_INTERNAL; }

MIX_RESULT DSPI::Run(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                     int32_t speakerMode) {
    return Pull(in, out, length, channels, outChannels, speakerMode);
}

// Checks the channel count against the category before storing anything, so a refused description
// leaves the unit as it was. A filter may have at most the system's speaker channels, or 2 without
// a system; a resampler must have 0, and a codec must not.
MIX_RESULT DSPI::Setup(const MIX_DSP_DESC* desc) {
    if (!desc || desc->m_channels < 0) return MIX_ERR_BAD_PARAM;
    int32_t outputChannels = m_system ? m_system->m_speakerChannels : 2;
    switch (desc->m_category) {
    case MIX_DSP_CAT_FILTER:
        if (desc->m_channels > outputChannels) return MIX_ERR_TOO_MANY_CHANNELS;
        break;
    case 1: case 2: case 3: case MIX_DSP_CAT_CODEC:
        if (desc->m_channels == 0) return MIX_ERR_BAD_PARAM;
        break;
    case MIX_DSP_CAT_SOUNDCARD: case MIX_DSP_CAT_WAVETABLE:
        break;
    case MIX_DSP_CAT_RESAMPLER:
        if (desc->m_channels != 0) return MIX_ERR_BAD_PARAM;
        break;
    default:
        return MIX_ERR_BAD_PARAM;
    }
    m_desc = *desc;
    // Without DSPI_ACTIVE a filter's pull skips this unit as an input, so it stays unheard until
    // the flag is set again.
    m_flags &= ~(DSPI_ACTIVE | DSPI_CHAINED);
    m_state.m_speakerMask = 0xFFFF;
    return MIX_OK;
}

// The order matters: channels stop and queued requests are flushed before the unit leaves the
// graph, and the release callback runs after that, while the object still exists. The object
// itself goes last, and only when freeObject is set.
MIX_RESULT DSPI::Destroy(bool freeObject) {
    if (m_system) {
        m_system->StopChannelsOfDsp(this);
        m_system->FlushRequests(true);
        if (Unlink() != MIX_OK) QueueDrop(true, true);
        // A unit that still has neighbours here would leave them pointing at freed memory.
        if (m_inputCount || m_outputCount) DropNow(true, true, true);
    }
    if (m_ownBuffer) MIX_FREE(m_ownBuffer);
    m_ownBuffer = nullptr;
    m_pluginLink.Unlink();
    if (m_desc.m_release) {
        if (m_state.m_unit != this) m_state.m_unit = this;
        m_desc.m_release(&m_state);
    }
    if (freeObject) MIX_DELETE(this);
    return MIX_OK;
}

// Positions the inputs before the unit itself, depth first. Results of the inputs are dropped; the
// caller gets that of this unit's own callback, or MIX_OK without one.
MIX_RESULT DSPI::Seek(uint32_t position, bool propagate) {
    if (propagate) {
        for (MixLink* l = m_inputs.m_next; l != &m_inputs; l = l->m_next) {
            DSPI* u = l->Owner<DSPConnectionI>()->m_input;
            if (u) u->Seek(position, true);
        }
    }
    if (!m_desc.m_setPosition) return MIX_OK;
    if (m_state.m_unit != this) m_state.m_unit = this;
    return m_desc.m_setPosition(&m_state, position);
}

MIX_RESULT DSPI::Connect(DSPI* input, DSPConnectionI** connection) {
    if (!m_system) return MIX_ERR_NOT_INITIALISED;
    return QueueConnect(input, true, nullptr, connection);
}

MIX_RESULT DSPI::ResetState() {
    if (!m_desc.m_reset) return MIX_ERR_UNSUPPORTED;
    if (m_state.m_unit != this) m_state.m_unit = this;
    return m_desc.m_reset(&m_state);
}

// Values out of range are clamped, not refused: with a range of 0 to 1, 1.5 reaches the callback
// as 1.
MIX_RESULT DSPI::SetParam(int32_t index, float value) {
    if (!m_desc.m_setParam) return MIX_ERR_UNSUPPORTED;
    if (index < 0 || index >= m_desc.m_paramCount || !m_desc.m_params) return MIX_ERR_BAD_PARAM;
    const MIX_DSP_PARAM& p = m_desc.m_params[index];
    // NaN fails the first comparison and takes the minimum.
    if (!(value >= p.m_min)) value = p.m_min;
    if (value > p.m_max) value = p.m_max;
    if (m_state.m_unit != this) m_state.m_unit = this;
    return m_desc.m_setParam(&m_state, index, value);
}

// Value and text are both optional and are filled even when the callback fails, from a zero and an
// empty buffer it may not have touched. At most 16 characters of text are asked for, whatever the
// caller's length.
MIX_RESULT DSPI::GetParam(int32_t index, float* value, char* text, int32_t textLength) {
    if (!m_desc.m_getParam) return MIX_ERR_UNSUPPORTED;
    if (index < 0 || index >= m_desc.m_paramCount) return MIX_ERR_BAD_PARAM;
    float v = 0;
    char buffer[33] = {};
    if (m_state.m_unit != this) m_state.m_unit = this;
    MIX_RESULT r = m_desc.m_getParam(&m_state, index, &v, buffer);
    if (value) *value = v;
    if (text && textLength > 0) {
        int32_t n = textLength < 16 ? textLength : 16;
        MixStrCopyN(text, buffer, (uint32_t)n);
    }
    return r;
}

MIX_RESULT DSPI::ParamCount(int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    *count = m_desc.m_paramCount;
    return MIX_OK;
}

MIX_RESULT DSPI::ParamInfo(int32_t index, char* name, char* label, char* description, int32_t descriptionLength,
                           float* min, float* max) {
    if (index < 0 || index >= m_desc.m_paramCount || !m_desc.m_params) return MIX_ERR_BAD_PARAM;
    const MIX_DSP_PARAM& p = m_desc.m_params[index];
    // Name and label are copied as whole fixed-size fields, so the caller's buffers must be at
    // least that large; only the description takes a length.
    if (name) memcpy(name, p.m_name, sizeof p.m_name);
    if (label) memcpy(label, p.m_label, sizeof p.m_label);
    if (description && descriptionLength > 0) {
        description[0] = 0;
        if (p.m_description) {
            MixStrCopyN(description, p.m_description, (uint32_t)descriptionLength - 1);
            description[descriptionLength - 1] = 0;
        }
    }
    if (min) *min = p.m_min;
    if (max) *max = p.m_max;
    return MIX_OK;
}

MIX_RESULT DSPI::ShowDialog(void* window, bool show) {
    if (!m_desc.m_dialog) return MIX_ERR_UNSUPPORTED;
    if (m_state.m_unit != this) m_state.m_unit = this;
    return m_desc.m_dialog(&m_state, window, show ? 1 : 0);
}

MIX_RESULT DSPI::Describe(char* name, uint32_t* version, int32_t* channels, int32_t* width, int32_t* height) {
    if (name) memcpy(name, m_desc.m_name, sizeof m_desc.m_name);
    if (version) *version = m_desc.m_version;
    if (channels) *channels = m_desc.m_channels;
    if (width) *width = m_desc.m_dialogWidth;
    if (height) *height = m_desc.m_dialogHeight;
    return MIX_OK;
}

MIX_RESULT DSPI::Kind(int32_t* typeId) {
    if (!typeId) return MIX_ERR_BAD_PARAM;
    *typeId = m_desc.m_typeId;
    return MIX_OK;
}

MIX_RESULT DSPI::SetPlayDefaults(float frequency, float volume, float pan, int32_t priority) {
    m_defFrequency = frequency;
    m_defVolume = volume < 0 ? 0 : volume > 1 ? 1 : volume;
    m_defPan = pan < -1 ? -1 : pan > 1 ? 1 : pan;
    m_defPriority = priority < 0 ? 0 : priority > 256 ? 256 : priority;
    return MIX_OK;
}

MIX_RESULT DSPI::GetPlayDefaults(float* frequency, float* volume, float* pan, int32_t* priority) {
    if (frequency) *frequency = m_defFrequency;
    if (volume) *volume = m_defVolume;
    if (pan) *pan = m_defPan;
    if (priority) *priority = m_defPriority;
    return MIX_OK;
}

MIX_RESULT DSPI::SetUserValue(void* value) {
    m_userValue = value;
    return MIX_OK;
}

MIX_RESULT DSPI::GetUserValue(void** value) {
    if (!value) return MIX_ERR_BAD_PARAM;
    *value = m_userValue;
    return MIX_OK;
}

// Rounds the address up to a multiple of 16: one ending in hex 08 becomes 10. m_ownBuffer keeps
// the raw address because that is the one to free.
float* DSPI::OwnBufferAligned() const {
    return m_ownBuffer ? (float*)(((uintptr_t)m_ownBuffer + 15) & ~(uintptr_t)15) : nullptr;
}

// Sized for the wider of speaker and input channels at 4 bytes a sample, plus 16 bytes that the
// rounding up may use. With 8 channels and 1024 frames that is 32784 bytes.
MIX_RESULT DSPI::AllocOwnBuffer() {
    int32_t channels = m_system->m_speakerChannels > m_system->m_largestInputChannels ? m_system->m_speakerChannels
                                                                                     : m_system->m_largestInputChannels;
    m_ownBuffer = MIX_CALLOC((size_t)channels * m_system->m_blockLength * 4 + 16);
    if (!m_ownBuffer) return MIX_ERR_NO_MEMORY;
    m_buffer = OwnBufferAligned();
    return MIX_OK;
}

static void DspZero(float* p, uint32_t samples) {
    if (p) memset(p, 0, sizeof(float) * samples);
}

// Renders one block by pulling the inputs, mixing them, running the process callback and recording
// the history. The result is wherever *out points on return: the lent buffer, the unit's own
// buffer, a system mix buffer or an input's buffer passed straight through. Callers must therefore
// read *out and *outChannels, and check DSPI_SILENT before using the samples.
MIX_RESULT DSPFilter::Pull(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                           int32_t speakerMode) {
    SystemI* sys = m_system;
    if (*length > sys->m_blockLength) *length = sys->m_blockLength;
    const uint32_t n = *length;
    *out = in;
    *outChannels = channels;
    m_flags |= DSPI_SILENT;
    MIX_RESULT result = MIX_OK;

    if (m_flags & DSPI_DONE) {
        // A second output reads the unit in the same pass: hand out what the first got.
        *out = m_buffer;
        *outChannels = m_cachedChannels;
        m_flags &= ~DSPI_SILENT;
        m_lastChannels = *outChannels;
        return MIX_OK;
    }
    {
        float* target = in;
        if (m_buffer) {
            target = m_buffer;
            m_cachedChannels = channels;
        }
        // The system's two mix buffers alternate by depth: this unit's inputs render into buffer
        // k, and their own inputs into the other one.
        int32_t k = sys->m_scratchIndex;
        float* scratch = sys->m_mixBuffer[k];
        if (m_inputCount == 0) DspZero(target, n * (uint32_t)channels);
        // Samples of the target known to be zero or mixed: a silent first input zeroes only
        // its own channel count, so a wider mix after it zeroes the rest first.
        uint32_t ready = 0;
        for (MixLink* l = m_inputs.m_next; l != &m_inputs; l = l->m_next) {
            DSPConnectionI* c = l->Owner<DSPConnectionI>();
            DSPI* u = c->m_input;
            bool read = u && (u->m_flags & DSPI_ACTIVE) && !(u->m_flags & (DSPI_FINISHED | DSPI_DETACH_PENDING));
            if (read) {
                // Set again before each pull, because the input's pull changes the index for its
                // own inputs.
                sys->m_scratchIndex = 1 - k;
                uint32_t len = n;
                MIX_RESULT r = u->Pull(scratch, out, &len, channels, outChannels, speakerMode);
                // An error ends the loop over the inputs, but processing and history below still
                // run before the code is returned.
                if (r != MIX_OK) {
                    result = r;
                    break;
                }
            }
            if (!read || (u->m_flags & DSPI_SILENT)) {
                *outChannels = m_lastChannels > 0 ? m_lastChannels : channels;
                // Only the first silent input clears the target; clearing it again later would
                // wipe what other inputs have mixed into it.
                if (ready == 0) {
                    DspZero(target, n * (uint32_t)*outChannels);
                    ready = n * (uint32_t)*outChannels;
                }
                *out = target;
                if (u) u->m_flags |= DSPI_DONE;
                continue;
            }
            m_flags &= ~DSPI_SILENT;
            // A lone input at volume 1 whose levels are unset or the identity needs no mixing, so
            // its buffer is handed on as it is. For a sound card unset levels are not enough.
            bool pass = m_inputCount <= 1 && c->m_volume == 1.0f &&
                        ((!c->m_levelsSet && !IsSoundCard()) || c->IsIdentity(*outChannels, channels) == MIX_OK);
            if (m_desc.m_process && m_desc.m_channels != 0 && m_desc.m_channels != *outChannels) pass = false;
            if (pass) {
                // With several outputs the block has to outlive this pull, so it is copied into
                // the unit's own buffer, where the DSPI_DONE path finds it.
                if (m_outputCount > 1 && m_desc.m_category != MIX_DSP_CAT_RESAMPLER) {
                    if (*out) memcpy(m_buffer, *out, sizeof(float) * n * (uint32_t)*outChannels);
                    else DspZero(m_buffer, n * (uint32_t)*outChannels);
                    *out = m_buffer;
                    m_cachedChannels = *outChannels;
                }
                // Mix is not called on this path, so a pending ramp would stay frozen and play
                // late. It is settled on its target here instead.
                if (c->m_rampRemaining) {
                    for (int32_t o = 0; o < c->m_rows; ++o)
                        for (int32_t i = 0; i < c->m_columns; ++i) {
                            c->m_current[o][i] = c->m_volume * c->m_target[o][i];
                            c->m_step[o][i] = 0;
                        }
                    c->m_rampRemaining = 0;
                }
                u->m_flags |= DSPI_DONE;
                break;
            }
            // A connection without levels gets them on its first mix: the identity for equal
            // channel counts at volume 1, otherwise a centred pan matrix.
            if (!c->m_levelsSet) {
                if (channels == *outChannels && c->m_volume == 1.0f) c->SetIdentity();
                else c->PanMatrix(0.0f, channels, *outChannels, speakerMode);
                c->m_levelsSet = 1;
            }
            // The input left its samples in the buffer meant for the mix. Mixing in place would
            // overwrite samples still to be read, so the target moves to the other mix buffer,
            // which has not been cleared yet.
            if (*out == target) {
                target = target == sys->m_mixBuffer[0] ? sys->m_mixBuffer[1] : sys->m_mixBuffer[0];
                k = 1 - k;
                scratch = sys->m_mixBuffer[k];
                ready = 0;
            }
            // Mix adds, so the target must start at zero. With 1024 frames, a silent stereo input
            // has cleared 2048 samples, but a six-channel mix needs 6144. After the first mix the
            // condition is false and further inputs add up.
            if (ready < n * (uint32_t)channels) DspZero(target, n * (uint32_t)channels);
            c->Mix(target, *out, channels, *outChannels, n);
            ready = n * (uint32_t)channels;
            *out = target;
            *outChannels = channels;
            u->m_flags |= DSPI_DONE;
        }
    }

    // The callback reads the mixed block and writes its result to the lent buffer, which then
    // becomes *out. A bypassed unit passes the mix on unchanged.
    if (m_desc.m_process && !(m_flags & DSPI_BYPASS)) {
        int32_t inChannels = *outChannels;
        if (m_desc.m_channels != 0) {
            *outChannels = m_desc.m_channels;
            DspZero(in, n * (uint32_t)m_desc.m_channels);
        } else if (m_inputCount == 0) {
            DspZero(*out, n * (uint32_t)inChannels);
        }
        if (m_state.m_unit != this) m_state.m_unit = this;
        m_desc.m_process(&m_state, *out, in, n, inChannels, *outChannels);
        *out = in;
        // Processed output counts as sound even if the inputs were silent, since a callback can
        // produce samples of its own.
        m_flags &= ~DSPI_SILENT;
        // The result is in the lent buffer; a second reader in this pass gets the working
        // buffer, so a unit read by several outputs keeps its result there.
        if (m_outputCount > 1 && m_buffer && *out != m_buffer) {
            memcpy(m_buffer, *out, sizeof(float) * n * (uint32_t)*outChannels);
            *out = m_buffer;
            m_cachedChannels = *outChannels;
        }
    }

    // Records the block in a ring, in samples rather than frames. With 1024 stereo frames the ring
    // has 2048 samples: from position 1536, a block of 1024 samples fills the last 512, wraps and
    // writes 512 more at the start.
    if (m_history && n) {
        const float* src = *out;
        uint32_t total = n * (uint32_t)*outChannels, ring = m_historyLength * (uint32_t)*outChannels;
        while (total && ring) {
            // The ring size follows the channel count of the block, so a position left by a wider
            // block can lie past the end.
            if (m_historyPosition >= ring) m_historyPosition = 0;
            uint32_t run = ring - m_historyPosition < total ? ring - m_historyPosition : total;
            if (src) memcpy(m_history + m_historyPosition, src, sizeof(float) * run);
            else DspZero(m_history + m_historyPosition, run);
            if (src) src += run;
            m_historyPosition += run;
            if (m_historyPosition >= ring) m_historyPosition = 0;
            total -= run;
        }
    }
    m_lastChannels = *outChannels;
    return result;
}

MIX_RESULT DSPFilter::Destroy(bool freeObject) {
    if (m_history) MIX_FREE(m_history);
    m_history = nullptr;
    return DSPI::Destroy(freeObject);
}

// The mix lock keeps the buffer from changing under a running pull. Asking for the same length
// again keeps the recording; another length starts an empty one. Allocating for the widest channel
// count lets blocks of differing width fit.
MIX_RESULT DSPFilter::StartHistory(uint32_t length) {
    SystemI* sys = m_system;
    OsCritEnter(sys->m_mixLock);
    MIX_RESULT r = MIX_OK;
    if (!m_history || m_historyLength != length) {
        if (m_history) MIX_FREE(m_history);
        int32_t channels = sys->m_speakerChannels > sys->m_largestInputChannels ? sys->m_speakerChannels
                                                                               : sys->m_largestInputChannels;
        m_history = (float*)MIX_CALLOC((size_t)length * channels * 4);
        m_historyPosition = 0;
        m_historyLength = m_history ? length : 0;
        if (!m_history) r = MIX_ERR_NO_MEMORY;
    }
    OsCritLeave(sys->m_mixLock);
    return r;
}

// Position counts samples while length counts frames. The pointer is the live buffer, so it is
// valid only until StopHistory or a StartHistory with another length.
MIX_RESULT DSPFilter::GetHistory(float** buffer, uint32_t* position, uint32_t* length) {
    if (buffer) *buffer = m_history;
    if (position) *position = m_historyPosition;
    if (length) *length = m_historyLength;
    return MIX_OK;
}

MIX_RESULT DSPFilter::StopHistory() {
    OsCritEnter(m_system->m_mixLock);
    if (m_history) MIX_FREE(m_history);
    m_history = nullptr;
    m_historyLength = m_historyPosition = 0;
    OsCritLeave(m_system->m_mixLock);
    return MIX_OK;
}

}  // namespace IMixer
