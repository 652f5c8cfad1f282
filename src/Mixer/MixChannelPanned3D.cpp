// Speaker placement of software voices: per input channel a direction in the listener's
// horizontal plane, constant-power panning between the two nearest speakers of the ring,
// blended with the voice's 2-D settings by its 3-D pan level.
#include <cmath>

#include "Mixer/MixChannel.h"
#include "Mixer/MixChannelSoftware.h"
#include "Mixer/MixConnection.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

namespace {

// Turns a 3-D voice's position into one level per speaker and input channel, then hands pitch,
// levels and volume to the voice. Update3D works out the directions first and returns on a bad
// vector before sending anything. It then fills a table with a row per speaker and a column per
// input channel: positional gains first, 2-D levels mixed in after. A single channel goes out
// through SetSpeakerMix, several go row by row through SetSpeakerLevels. A failure on the way
// returns at once, so the volume, set last, is not updated.
constexpr int32_t PLACE_COLUMNS = 16;
// Rows that take positional gains (all but the low-frequency speaker). The speakers of the
// mode are those of the system's ring: the table keeps others marked active.
constexpr int32_t PLACE_ROWS[] = {0, 1, 2, 4, 5, 6, 7};

}  // namespace

void PlacementPairGains(float t, float* first, float* second) {
    *first = std::sqrt(1.0f - t);
    *second = std::sqrt(t);
}

// Gives a channel's place across the spread, from -1 to 1, with 0 in the middle. Counts without a
// table are spaced evenly: three channels get -1, 0 and 1. A count of 1 gives 0 and so avoids
// dividing by zero.
float PlacementSpreadOffset(int32_t i, int32_t count) {
    static const float s_four[] = {-1, 1, 0, 0};
    static const float s_six[] = {-0.5f, 0.5f, 0, 0, -1, 1};
    static const float s_eight[] = {-0.333f, 0.333f, 0, 0, -1, 1, -0.667f, 0.667f};
    if (count == 4) return s_four[i & 3];
    if (count == 6) return i < 6 ? s_six[i] : 0.0f;
    if (count == 8) return i < 8 ? s_eight[i] : 0.0f;
    return count > 1 ? 2.0f * (float)i / (float)(count - 1) - 1.0f : 0.0f;
}

MIX_RESULT ChannelPanned3D::Update3D() {
    if (!(m_mode & MIX_MODE_3D) || !m_parent) return MIX_OK;
    int32_t c = 0;
    if (m_sound) c = m_sound->m_channels;
    else if (m_dsp) c = m_dsp->m_desc.m_channels;
    else return MIX_ERR_BAD_HANDLE;
    // Keeps the count within the local tables: an input reporting no channels is placed as one,
    // and channels past the sixteenth get no level.
    if (c < 1) c = 1;
    if (c > PLACE_COLUMNS) c = PLACE_COLUMNS;
    SystemI* sys = m_system;
    ChannelI* ch = m_parent;

    // Zero means no direction. It stays so when there is not exactly one listener, and the panning
    // below then treats all ring speakers alike.
    float dirRight[PLACE_COLUMNS] = {}, dirFront[PLACE_COLUMNS] = {};
    float X = 0, Z = 0;
    int32_t angle = 0;
    if (sys->m_listenerCount == 1) {
        const MixListener& l = sys->m_listeners[0];
        float rel[3] = {ch->m_position3d[0], ch->m_position3d[1], ch->m_position3d[2]};
        MixVector front = l.m_forward, right = l.m_right;
        if (m_mode & MIX_MODE_3D_HEAD_RELATIVE) {
            // A head-relative position is already in the listener's frame, so fixed axes serve and
            // the listener's position is not subtracted.
            front = {0, 0, 1};
            right = {1, 0, 0};
        } else {
            rel[0] -= l.m_position.x;
            rel[1] -= l.m_position.y;
            rel[2] -= l.m_position.z;
        }
        if (sys->m_initFlags & MIX_INIT_3D_RIGHTHANDED) {
            rel[2] = -rel[2];
            front.z = -front.z;
        }
        float d = std::sqrt(rel[0] * rel[0] + rel[1] * rel[1] + rel[2] * rel[2]);
        // At the listener's own position the direction stays zero, which avoids a division by
        // zero.
        float n[3] = {0, 0, 0};
        if (d > 0)
            for (int32_t k = 0; k < 3; ++k) n[k] = rel[k] / d;
        X = n[0] * right.x + n[1] * right.y + n[2] * right.z;
        Z = n[0] * front.x + n[1] * front.y + n[2] * front.z;
        // The margin of 0.01 allows for rounding. The tests are written negated so that NaN fails
        // them too.
        if (!(X >= -1.01f && X <= 1.01f) || !(Z >= -1.01f && Z <= 1.01f)) return MIX_ERR_BAD_VECTOR;
        angle = MixVectorAngle(X, Z);
        // Z may have passed the check at up to 1.01, so it is clamped to keep acos in its domain.
        // The result is in degrees from straight ahead, 0 to 180.
        m_angle = std::acos(Z < -1.0f ? -1.0f : Z > 1.0f ? 1.0f : Z) * 57.2957763671875f;
        for (int32_t i = 0; i < c; ++i) {
            if (m_spread != 0.0f && c != 1) {
                // Half the spread goes to each side. For stereo with a spread of 90, channel 0 has
                // offset -1 and theta is +45 degrees; a voice straight ahead (X 0, Z 1) then gets
                // dirRight -0.707, to the left, and channel 1 mirrors it.
                float theta = PlacementSpreadOffset(i, c) * m_spread * 0.017453292f * -0.5f;
                dirRight[i] = std::cos(theta) * X - std::sin(theta) * Z;
                dirFront[i] = std::cos(theta) * Z + std::sin(theta) * X;
            } else {
                dirRight[i] = X;
                dirFront[i] = Z;
            }
        }
    }

    MIX_RESULT r = SetFrequency(ch->m_frequency);
    if (r != MIX_OK) return r;
    const int32_t mode = sys->m_speakerMode;
    if (mode > MIX_SPEAKERMODE_MONO && mode < MIX_SPEAKERMODE_COUNT) {
        float levels[MIX_SPEAKER_COUNT][PLACE_COLUMNS] = {};
        // The low-frequency row comes from the 2-D mix alone and is not scaled by the 3-D level.
        const float lfe = sys->m_speakers[MIX_SPEAKER_LOW_FREQUENCY].m_active ? ch->m_speakerMix[3] : 0.0f;
        for (int32_t i = 0; i < c; ++i) levels[MIX_SPEAKER_LOW_FREQUENCY][i] = lfe;
        static const int32_t s_positional[] = {0, 0, 2, 4, 5, 5, 7, 5}, s_outputs[] = {0, 0, 2, 4, 5, 6, 8, 6};
        const int32_t P = s_positional[mode], O = s_outputs[mode];
        const float l3 = ch->m_level3d, l2 = 1.0f - l3;

        if (l3 > 0.0f) {
            MixSpeaker* const* ring = sys->m_panOrder;
            for (int32_t i = 0; i < c; ++i) {
                // With P at 4, each active speaker gets 1.414 / 4 = 0.354.
                if (dirRight[i] == 0.0f && dirFront[i] == 0.0f) {
                    // At the listener (or no single listener): every speaker alike.
                    for (const MixSpeaker* s : sys->m_panOrder)
                        if (s && s->m_active) levels[s->m_id][i] = 1.4142135f / (float)P;
                    continue;
                }
                // A channel not turned by the spread reuses the angle already worked out.
                int32_t a = (dirRight[i] == X && dirFront[i] == Z) ? angle : MixVectorAngle(dirRight[i], dirFront[i]);
                if (!ring[0]) continue;
                if (!ring[1]) {
                    levels[ring[0]->m_id][i] = 1.0f;
                    continue;
                }
                // Looks for the gap between neighbouring speakers that holds the angle, which
                // needs the ring in rising angle order. The last gap closes on the first speaker
                // plus 360. With speakers at 330 and 30 around it, L is 390; an angle of 10 counts
                // as 370, so t is 40 / 60 = 0.667 and the gains are 0.577 and 0.816.
                for (int32_t j = 1; j <= P && j < MIX_SPEAKER_COUNT + 1; ++j) {
                    const MixSpeaker* first = ring[j - 1];
                    if (!first) break;
                    const MixSpeaker* second = j < MIX_SPEAKER_COUNT ? ring[j] : nullptr;
                    int32_t K = first->m_angle;
                    int32_t L = second ? second->m_angle : ring[0]->m_angle + 360;
                    if (!second) second = ring[0];
                    // Two speakers at one angle leave no gap, and t would divide by zero.
                    if (K == L) continue;
                    bool inside = K <= a && a < L, wrapped = K <= a + 360 && a + 360 < L;
                    if (!inside && !wrapped) continue;
                    float t = (float)((a < K ? a + 360 : a) - K) / (float)(L - K);
                    PlacementPairGains(t, &levels[first->m_id][i], &levels[second->m_id][i]);
                    break;
                }
            }
        }

        // At a 3-D level of 1 the 2-D settings have no say and the table stays as panned.
        if (l3 < 1.0f) {
            const int32_t style = ch->m_levelsMode;
            const int32_t width = sys->m_largestInputChannels;
            if (c <= 1) {
                // Maps pan from -1..1 to 0..1. A centred mono voice gets 0.707 on both front
                // speakers.
                const float p = (ch->m_pan + 1.0f) * 0.5f;
                for (int32_t row : PLACE_ROWS) {
                    float& v = levels[row][0];
                    if (style == CHANNEL_LEVELS_PAN) {
                        float two = row == 0 ? std::sqrt(1.0f - p) : row == 1 ? std::sqrt(p) : 0.0f;
                        v = l3 * v + l2 * two;
                    } else if (style == CHANNEL_LEVELS_MIX) {
                        v = l3 * v + l2 * ch->m_speakerMix[row];
                    } else if (style == CHANNEL_LEVELS_MATRIX && ch->m_levels) {
                        v = l3 * v + l2 * ch->m_levels[row * width];
                    }
                }
            } else if (style == CHANNEL_LEVELS_MATRIX) {
                // The matrix is stored by speaker row, width entries apart, so width must be at
                // least c.
                if (ch->m_levels)
                    for (int32_t i = 0; i < c; ++i)
                        for (int32_t row : PLACE_ROWS)
                            levels[row][i] = l3 * levels[row][i] + l2 * ch->m_levels[row * width + i];
            } else if (style == CHANNEL_LEVELS_PAN || style == CHANNEL_LEVELS_MIX) {
                float g[8];
                if (style == CHANNEL_LEVELS_PAN) {
                    const float p = (ch->m_pan + 1.0f) * 0.5f;
                    // This is a balance, not a pan: the nearer side stays at 1 and the other
                    // falls. A pan of 0.5 gives p 0.75, left 0.5 and right 1.
                    float right = p <= 0.5f ? 2.0f * p : 1.0f, left = p > 0.5f ? 2.0f * (1.0f - p) : 1.0f;
                    bool stereo = c == 2 && !(m_sound && (m_sound->m_speakerMask & SOUND_SPEAKERMAP_MONO));
                    const float two[8] = {left, right, 0, 0, 0, 0, 0, 0};
                    const float all[8] = {left, right, 1, 1, left, right, left, right};
                    for (int32_t k = 0; k < 8; ++k) g[k] = stereo ? two[k] : all[k];
                } else {
                    for (int32_t k = 0; k < 8; ++k) g[k] = ch->m_speakerMix[k];
                }
                float w[256] = {};
                int32_t stride = 0;
                DspSpeakerLevels(g, mode, c, 0, w, &stride);
                // w has its own row length, stride. Columns beyond it keep their 3-D level
                // unblended.
                for (int32_t i = 0; i < c && i < stride; ++i)
                    for (int32_t row : PLACE_ROWS) levels[row][i] = l3 * levels[row][i] + l2 * w[row * stride + i];
            }
        }

        if (c <= 1) {
            const float mix[8] = {levels[0][0], levels[1][0], levels[2][0], lfe,
                                  levels[4][0], levels[5][0], levels[6][0], levels[7][0]};
            r = SetSpeakerMix(mix);
            if (r != MIX_OK) return r;
        } else {
            if (mode == MIX_SPEAKERMODE_PROLOGIC) {
                // Folds each channel's speaker column down to the two front rows and clears the
                // other positional rows, so no speaker is counted twice. Mono voices do not pass
                // here; their unfolded levels go to SetSpeakerMix.
                for (int32_t i = 0; i < c; ++i) {
                    float column[8], w[256] = {};
                    for (int32_t s = 0; s < 8; ++s) column[s] = levels[s][i];
                    int32_t stride = 0;
                    DspSpeakerLevels(column, mode, 1, 0, w, &stride);
                    levels[0][i] = w[0];
                    levels[1][i] = stride ? w[stride] : 0.0f;
                    for (int32_t s : {2, 4, 5, 6, 7}) levels[s][i] = 0.0f;
                }
            }
            for (int32_t s = 0; s < O && s < MIX_SPEAKER_COUNT; ++s) {
                r = SetSpeakerLevels(s, levels[s], c);
                if (r != MIX_OK) return r;
            }
        }
    }
    // Silencing sends 0 but leaves m_volume alone, so the next update after the flag clears
    // restores the old volume.
    return SetVolume((ch->m_flags & CHANNEL_SILENCED) ? 0.0f : ch->m_volume);
}

}  // namespace IMixer
