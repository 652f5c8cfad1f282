// Level matrices of connections: ramps, pan laws and the mix of one block through a matrix.
#include "Mixer/MixConnection.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Mixer/MixDsp.h"
#include "Mixer/MixKernels.h"

namespace IMixer {

// Entries below this magnitude are treated as silence by the shortcut paths.
constexpr float CONNECTION_TINY = 0.0001f;

// Takes level storage from a block the caller owns and moves the cursor past it, so connections
// attached in turn lie back to back. Columns are raised to at least the row count, which keeps the
// whole diagonal inside the matrix. With 2 rows and 6 columns the cursor advances by 2 * 3 * 6 =
// 36 floats. Row pointers past the row count are null, so loops must stop at m_rows.
void DSPConnectionI::Attach(float** cursor, int32_t rows, int32_t columns) {
    if (columns < rows) columns = rows;
    m_rows = (int16_t)rows;
    m_columns = (int16_t)columns;
    for (int32_t o = 0; o < CONNECTION_MAX_ROWS; ++o) {
        if (o < rows) {
            m_target[o] = *cursor;
            m_current[o] = *cursor + columns;
            m_step[o] = *cursor + 2 * columns;
            *cursor += 3 * columns;
        } else {
            m_target[o] = m_current[o] = m_step[o] = nullptr;
        }
    }
}

// Returns the connection to silence at volume 1 without a ramp. Clearing m_levelsSet makes the
// filter's pull choose default levels the next time it mixes through this connection.
MIX_RESULT DSPConnectionI::Reset() {
    m_volume = 1.0f;
    for (int32_t o = 0; o < m_rows; ++o) {
        memset(m_target[o], 0, sizeof(float) * m_columns);
        memset(m_current[o], 0, sizeof(float) * m_columns);
        memset(m_step[o], 0, sizeof(float) * m_columns);
    }
    m_rampRemaining = 0;
    m_levelsSet = 0;
    return MIX_OK;
}

// Writes target and current together, so the identity takes effect at once. The old steps can stay
// because they are applied only while m_rampRemaining is above 0, and StartRamp computes them
// anew.
MIX_RESULT DSPConnectionI::SetIdentity() {
    for (int32_t o = 0; o < m_rows; ++o)
        for (int32_t i = 0; i < m_columns; ++i) m_target[o][i] = m_current[o][i] = o == i ? 1.0f : 0.0f;
    m_rampRemaining = 0;
    m_volume = 1.0f;
    return MIX_OK;
}

// Judges the target, not the current levels, so it can succeed while a ramp is still on its way; a
// caller that then skips mixing has to settle the ramp itself. The comparison is exact, and a
// block larger than the matrix fails before the loops could leave it.
MIX_RESULT DSPConnectionI::IsIdentity(int32_t rows, int32_t columns) const {
    if (m_volume != 1.0f || rows != columns || rows > m_rows || columns > m_columns) return MIX_ERR_LEVELS_NOT_IDENTITY;
    for (int32_t o = 0; o < rows; ++o)
        for (int32_t i = 0; i < columns; ++i)
            if (m_target[o][i] != (o == i ? 1.0f : 0.0f)) return MIX_ERR_LEVELS_NOT_IDENTITY;
    return MIX_OK;
}

// Spreads the way from the current levels to volume * target over 64 frames, so a change in
// mid-ramp continues from the level reached instead of jumping. With volume 0.5, target 1 and
// current 0 the step is 0.5 / 64 = 0.0078125.
MIX_RESULT DSPConnectionI::StartRamp() {
    float sum = 0;
    for (int32_t o = 0; o < m_rows; ++o) {
        for (int32_t i = 0; i < m_columns; ++i) {
            m_step[o][i] = (m_volume * m_target[o][i] - m_current[o][i]) * (1.0f / CONNECTION_RAMP_SAMPLES);
            sum += fabsf(m_step[o][i]);
        }
    }
    // When the steps add up to next to nothing no new ramp begins and Mix keeps its fast paths. A
    // ramp already running keeps its count and still lands on the new target.
    if (sum >= 1e-6f) m_rampRemaining = CONNECTION_RAMP_SAMPLES;
    return MIX_OK;
}

// Stores the levels without the volume, which StartRamp multiplies in, so the two can change
// independently. The source holds m_rows * count floats. Columns from count on fall silent: with
// count 2 and 6 columns, entries 2 to 5 of a row become 0. A count of 0 leaves the matrix as it
// is.
MIX_RESULT DSPConnectionI::SetMatrix(const float* levels, int32_t count) {
    if (!levels) return MIX_ERR_BAD_PARAM;
    if (count == 0) return MIX_OK;
    for (int32_t o = 0; o < m_rows; ++o)
        for (int32_t i = 0; i < m_columns; ++i) m_target[o][i] = i < count ? levels[o * count + i] : 0.0f;
    m_levelsSet = 1;
    return StartRamp();
}

// Reports the target without the volume or the progress of a ramp. It writes m_rows * count
// floats, so the buffer must be sized by the matrix's own row count.
MIX_RESULT DSPConnectionI::GetMatrix(float* levels, int32_t count) const {
    if (!levels) return MIX_ERR_BAD_PARAM;
    for (int32_t o = 0; o < m_rows; ++o)
        for (int32_t i = 0; i < count; ++i) levels[o * count + i] = i < m_columns ? m_target[o][i] : 0.0f;
    return MIX_OK;
}

// A negative volume inverts the signal. An unchanged one returns early, so repeating a setting
// does not restart a running ramp.
MIX_RESULT DSPConnectionI::SetGain(float volume) {
    volume = volume < -1.0f ? -1.0f : volume > 1.0f ? 1.0f : volume;
    if (volume == m_volume) return MIX_OK;
    m_volume = volume;
    return StartRamp();
}

// Levels, steps and remaining frames move over together, so a ramp under way in the other
// connection goes on here from the same point. Entries outside the size both matrices share keep
// their values.
MIX_RESULT DSPConnectionI::CopyFrom(const DSPConnectionI& other) {
    m_volume = other.m_volume;
    int32_t rows = m_rows < other.m_rows ? m_rows : other.m_rows;
    int32_t columns = m_columns < other.m_columns ? m_columns : other.m_columns;
    for (int32_t o = 0; o < rows; ++o) {
        memcpy(m_target[o], other.m_target[o], sizeof(float) * columns);
        memcpy(m_current[o], other.m_current[o], sizeof(float) * columns);
        memcpy(m_step[o], other.m_step[o], sizeof(float) * columns);
    }
    m_rampRemaining = other.m_rampRemaining;
    m_levelsSet = other.m_levelsSet;
    return MIX_OK;
}

static void PanRow(float* row, float gain, const float* pattern, int32_t n) {
    for (int32_t i = 0; i < n; ++i) row[i] = gain * pattern[i];
}

// Builds the target for a pan position and speaker mode, then ramps to it. The size is clamped to
// the matrix first because the code below writes through the row pointers. A mode that matches no
// branch leaves the cleared block silent.
MIX_RESULT DSPConnectionI::PanMatrix(float pan, int32_t rows, int32_t columns, int32_t mode) {
    if (!m_input || !m_input->m_system) return MIX_ERR_INTERNAL;
    if (rows > m_rows) rows = m_rows;
    if (columns > m_columns) columns = m_columns;
    for (int32_t o = 0; o < rows; ++o) memset(m_target[o], 0, sizeof(float) * columns);
    // Pan -1..1 becomes p 0..1. gl and gr act as a balance that keeps the nearer side at full
    // level: pan 0 gives 1 and 1, while pan 0.5 gives p = 0.75, gl = 0.5 and gr = 1.
    float p = (pan + 1.0f) * 0.5f;
    float gl = p <= 0.5f ? 1.0f : 2.0f * (1.0f - p);
    float gr = p <= 0.5f ? 2.0f * p : 1.0f;
    auto identity = [&] {
        for (int32_t k = 0; k < rows && k < columns; ++k) m_target[k][k] = 1.0f;
    };
    auto set = [&](int32_t o, int32_t i, float v) {
        if (o < rows && i < columns) m_target[o][i] = v;
    };
    if (mode == MIX_SPEAKERMODE_RAW) {
        identity();
    } else if (mode == MIX_SPEAKERMODE_MONO) {
        for (int32_t i = 0; i < columns; ++i) set(0, i, 1.0f);
    } else if (mode == MIX_SPEAKERMODE_STEREO || mode == MIX_SPEAKERMODE_STEREO_LINEAR) {
        // Fold-down weights with one row per output and one column per input; a negative weight
        // mixes the channel in inverted. With 6 inputs, input 4 reaches the first output at -0.872
        // and the second at 0.49.
        static const float s_row4[2][4] = {{1, 0, 0.707f, -0.707f}, {0, 1, 0.707f, -0.707f}};
        static const float s_row6[2][6] = {{1, 0, 0.707f, 0, -0.872f, -0.49f}, {0, 1, 0.707f, 0, 0.49f, 0.872f}};
        static const float s_row8[2][8] = {{1, 0, 0.707f, 0, -0.872f, -0.49f, 1, 0},
                                           {0, 1, 0.707f, 0, 0.49f, 0.872f, 0, 1}};
        if (columns == 1) {
            float left = 1.0f - p, right = p;
            // The square roots keep the summed power constant over the pan: in the centre each
            // side gets 0.707. The linear mode gives 0.5 each, so there the amplitudes add up to
            // 1.
            if (mode == MIX_SPEAKERMODE_STEREO) {
                left = sqrtf(left);
                right = sqrtf(right);
            }
            set(0, 0, left);
            set(1, 0, right);
        } else if (columns == 2) {
            set(0, 0, gl);
            set(1, 1, gr);
        } else if ((columns == 4 || columns == 6 || columns == 8) && rows >= 2) {
            const float* l = columns == 4 ? s_row4[0] : columns == 6 ? s_row6[0] : s_row8[0];
            const float* r = columns == 4 ? s_row4[1] : columns == 6 ? s_row6[1] : s_row8[1];
            PanRow(m_target[0], gl, l, columns);
            PanRow(m_target[1], gr, r, columns);
        } else {
            identity();
        }
    } else if (mode >= MIX_SPEAKERMODE_QUAD && mode <= MIX_SPEAKERMODE_PROLOGIC) {
        if (columns == 1) {
            set(0, 0, sqrtf(1.0f - p));
            set(1, 0, sqrtf(p));
        } else if (columns == 2) {
            set(0, 0, gl);
            set(1, 1, gr);
        } else {
            identity();
        }
    }
    m_levelsSet = 1;
    return StartRamp();
}

// A frame is mixed at the level reached so far and the level moves afterwards, so the first frame
// still uses the old setting. The caller keeps n within m_rampRemaining. A ramp can span blocks:
// after 48 frames 16 remain, and the next call goes on from the stored current levels.
MIX_RESULT DSPConnectionI::MixRamped(float* out, const float* in, int32_t oc, int32_t ic, uint32_t n) {
    for (uint32_t f = 0; f < n; ++f, in += ic, out += oc) {
        for (int32_t o = 0; o < oc && o < m_rows; ++o) {
            float acc = 0;
            float* cur = m_current[o];
            const float* step = m_step[o];
            for (int32_t i = 0; i < ic && i < m_columns; ++i) {
                acc += in[i] * cur[i];
                cur[i] += step[i];
            }
            out[o] += acc;
        }
    }
    m_rampRemaining = (int16_t)(m_rampRemaining - (int16_t)n);
    if (m_rampRemaining <= 0) {
        m_rampRemaining = 0;
        // Land exactly on the target: summed steps drift in the last bits.
        for (int32_t o = 0; o < m_rows; ++o)
            for (int32_t i = 0; i < m_columns; ++i) m_current[o][i] = m_volume * m_target[o][i];
    }
    return MIX_OK;
}

static void MixGeneral(float* out, const float* in, int32_t oc, int32_t ic, uint32_t n, const float (*m)[16]) {
    for (uint32_t f = 0; f < n; ++f, in += ic, out += oc)
        for (int32_t o = 0; o < oc; ++o) {
            float acc = 0;
            for (int32_t i = 0; i < ic; ++i) acc += in[i] * m[o][i];
            out[o] += acc;
        }
}

// Steps a wide kernel's output to a 16-byte boundary with scalar frames; gives up after
// four frames (frames whose size never reaches a boundary) and leaves the rest scalar.
template <class Scalar>
static bool AlignOutput(float*& out, const float*& in, uint32_t& n, int32_t oc, int32_t ic, Scalar one) {
    // The pointers and the count are references, so the caller's own move past the frames done
    // here. A stereo frame is 8 bytes: from offset 8 one frame reaches the boundary, while from
    // offset 4 the address alternates between 12 and 4 until the loop gives up.
    for (int k = 0; k < 4 && n > 0 && ((uintptr_t)out & 15); ++k) {
        one(out, in);
        out += oc;
        in += ic;
        --n;
    }
    return ((uintptr_t)out & 15) == 0;
}

// Adds to the output, so the caller clears it before the first connection. Frames of a running
// ramp go one by one through MixRamped; the rest have constant levels and go to the kernel for
// their channel counts. A null input adds nothing and leaves a ramp where it stands.
MIX_RESULT DSPConnectionI::Mix(float* out, const float* in, int32_t oc, int32_t ic, uint32_t length) {
    if (!in) return MIX_OK;
    const MixKernelTable& k = MixKernels();
    if (m_rampRemaining > 0) {
        uint32_t n = length < (uint32_t)m_rampRemaining ? length : (uint32_t)m_rampRemaining;
        MixRamped(out, in, oc, ic, n);
        out += n * oc;
        in += n * ic;
        length -= n;
    }
    if (length == 0 || m_volume == 0.0f) return MIX_OK;
    // The zeroed copy lets the branches below read rows and columns the connection lacks as
    // silence. The current levels already contain the volume, so it is not applied again.
    float m[16][16] = {};
    for (int32_t o = 0; o < 16 && o < m_rows; ++o)
        if (m_current[o]) memcpy(m[o], m_current[o], sizeof(float) * (m_columns < 16 ? m_columns : 16));
    auto tiny = [](float v) { return fabsf(v) < CONNECTION_TINY; };
    const MixKernelTable& scalar = MIX_KERNELS_SCALAR;
    if (oc == 2 && ic == 1) {
        const MixKernelTable* use = &k;
        // Where AlignOutput cannot reach a boundary, the scalar table finishes the block, starting
        // after the frames already added.
        if (k.m_wide && !AlignOutput(out, in, length, 2, 1, [&](float* o, const float* i) {
                o[0] += m[0][0] * i[0];
                o[1] += m[1][0] * i[0];
            }))
            use = &scalar;
        use->m_stereoFromMono(in, out, length, m[0][0], m[1][0]);
    } else if (oc == 2 && ic == 2) {
        if (tiny(m[0][1]) && tiny(m[1][0])) {
            const MixKernelTable* use = &k;
            if (k.m_wide && !AlignOutput(out, in, length, 2, 2, [&](float* o, const float* i) {
                    o[0] += m[0][0] * i[0];
                    o[1] += m[1][1] * i[1];
                }))
                use = &scalar;
            use->m_stereoDiagonal(in, out, length, m[0][0], m[1][1]);
        } else {
            MixGeneral(out, in, 2, 2, length, m);
        }
    } else if ((oc == 6 || oc == 8) && ic == 1) {
        float g[8];
        for (int32_t o = 0; o < oc; ++o) g[o] = m[o][0];
        if (oc == 6) {
            const MixKernelTable* use = &k;
            if (k.m_wide && !AlignOutput(out, in, length, 6, 1, [&](float* o, const float* i) {
                    for (int32_t c = 0; c < 6; ++c) o[c] += g[c] * i[0];
                }))
                use = &scalar;
            use->m_sixFromMono(in, out, length, g);
        } else {
            k.m_eightFromMono(in, out, length, g);
        }
    } else if ((oc == 6 || oc == 8) && ic == 2) {
        bool diagonal = tiny(m[0][1]) && tiny(m[1][0]);
        // The short path writes only outputs 0 and 1, so the rows after them have to be silent as
        // well.
        for (int32_t o = 2; o < oc && diagonal; ++o) diagonal = tiny(m[o][0]) && tiny(m[o][1]);
        if (diagonal) {
            for (uint32_t f = 0; f < length; ++f, in += 2, out += oc) {
                out[0] += m[0][0] * in[0];
                out[1] += m[1][1] * in[1];
            }
        } else {
            MixGeneral(out, in, oc, 2, length, m);
        }
    } else if ((oc == 6 && ic == 6) || (oc == 8 && ic == 8)) {
        // The test reads the target, but no ramp is left once frames reach this point, so the
        // current diagonal has arrived there too.
        if (IsIdentity(oc, oc) == MIX_OK) {
            float g[8];
            for (int32_t o = 0; o < oc; ++o) g[o] = m[o][o];
            if (oc == 6) {
                const MixKernelTable* use = &k;
                if (k.m_wide && !AlignOutput(out, in, length, 6, 6, [&](float* o, const float* i) {
                        for (int32_t c = 0; c < 6; ++c) o[c] += g[c] * i[c];
                    }))
                    use = &scalar;
                use->m_sixDiagonal(in, out, length, g);
            } else {
                k.m_eightDiagonal(in, out, length, g);
            }
        } else {
            MixGeneral(out, in, oc, ic, length, m);
        }
    } else {
        MixGeneral(out, in, oc < 16 ? oc : 16, ic < 16 ? ic : 16, length, m);
    }
    return MIX_OK;
}

// Needs room for rows * columns floats, up to 8 rows of n. A combination without a rule still
// returns MIX_OK and leaves the matrix unwritten, so the caller has to test *count first.
MIX_RESULT DspSpeakerLevels(const float g[8], int32_t mode, int32_t n, int32_t map, float* mat, int32_t* count) {
    *count = 0;
    int32_t rows = 0;
    switch (mode) {
    case 1: rows = 1; break;
    case 2: case 7: rows = 2; break;
    case 3: rows = 4; break;
    case 4: rows = 5; break;
    case 5: rows = 6; break;
    case 6: rows = 8; break;
    default: return MIX_OK;
    }
    const float FL = g[0], FR = g[1], C = g[2], LFE = g[3], BL = g[4], BR = g[5], SL = g[6], SR = g[7];
    // Folds three gains into one by power: x counts fully, y by half and z by a quarter. With all
    // three at 1 the result is sqrt(1.75), about 1.323.
    auto s = [](float x, float y, float z) { return sqrtf(x * x + z * z / 4 + y * y / 2); };
    auto at = [&](int32_t r, int32_t c) -> float& { return mat[r * *count + c]; };
    auto begin = [&](int32_t columns) {
        *count = columns;
        for (int32_t i = 0; i < rows * columns; ++i) mat[i] = 0;
    };
    if (mode != 1 && map == 1) {
        begin(n);
        for (int32_t c = 0; c < n; ++c) {
            // The two- and four-row modes have no centre row, so rows 0 and 1 share the centre
            // gain at 0.707 each, which keeps its power. The larger modes have the centre at row
            // 2.
            if (mode == 2 || mode == 3 || mode == 7) at(0, c) = at(1, c) = C * 0.707f;
            else at(2, c) = C;
        }
        return MIX_OK;
    }
    if (mode != 1 && (map == 2 || n > 8)) {
        begin(n);
        for (int32_t c = 0; c < n; ++c) at(c & 1, c) = c & 1 ? FR : FL;
        return MIX_OK;
    }
    auto diag = [&](const int32_t* cols, const float* gains, int32_t k) {
        for (int32_t r = 0; r < k; ++r) at(r, cols[r]) = gains[r];
    };
    // The key joins mode and input count: mode 5 with 6 inputs is 56. Counts above 8 become 9,
    // which no case uses; otherwise 12 inputs in mode 1 would give 22, a key of mode 2.
    switch (mode * 10 + (n > 8 ? 9 : n)) {
    case 11: begin(1); at(0, 0) = s(FL, C, BL); break;
    case 12: begin(1); at(0, 0) = s(FL, C, BL); break;
    case 14: begin(4); at(0, 0) = FL; at(0, 2) = BL / 2; break;
    case 16: { begin(6); const float r[] = {FL, FR, C, LFE, BL, BR}; for (int i = 0; i < 6; ++i) at(0, i) = r[i]; break; }
    case 18: { begin(8); const float r[] = {FL, FR, C, LFE, BL, BR, SL, SR}; for (int i = 0; i < 8; ++i) at(0, i) = r[i]; break; }
    case 21: begin(1); at(0, 0) = s(FL, C, BL); at(1, 0) = s(FR, C, BR); break;
    case 22: begin(2); at(0, 0) = s(FL, C, BL); at(1, 1) = s(FR, C, BR); break;
    case 24: begin(4); at(0, 0) = FL; at(0, 2) = BL / 2; at(1, 1) = FR; at(1, 3) = BR / 2; break;
    case 26: case 28:
        begin(n);
        at(0, 0) = FL; at(0, 2) = C / 2; at(0, 3) = LFE / 2; at(0, 4) = BL / 2;
        at(1, 1) = FR; at(1, 2) = C / 2; at(1, 3) = LFE / 2; at(1, 5) = BR / 2;
        if (n == 8) { at(0, 6) = 0.75f * SL; at(1, 7) = 0.75f * SR; }
        break;
    case 31: begin(1); at(0, 0) = FL + C; at(1, 0) = FR + C; at(2, 0) = BL; at(3, 0) = BR; break;
    case 32: begin(2); at(0, 0) = FL; at(1, 1) = FR; at(2, 0) = BL; at(3, 1) = BR; break;
    case 34: begin(4); at(0, 0) = FL; at(1, 1) = FR; at(2, 2) = BL / 2; at(3, 3) = BR / 2; break;
    case 36: case 38:
        begin(n);
        at(0, 0) = FL; at(0, 2) = C / 2; at(0, 3) = LFE / 4;
        at(1, 1) = FR; at(1, 2) = C / 2; at(1, 3) = LFE / 4;
        at(2, 3) = LFE / 4; at(2, 4) = BL;
        at(3, 3) = LFE / 4; at(3, 5) = BR;
        if (n == 8) { at(0, 6) = SL / 2; at(1, 7) = SR / 2; at(2, 6) = SL / 2; at(3, 7) = SR / 2; }
        break;
    case 41: begin(1); at(0, 0) = FL; at(1, 0) = FR; at(2, 0) = C; at(3, 0) = BL; at(4, 0) = BR; break;
    case 42: begin(2); at(0, 0) = FL; at(1, 1) = FR; at(2, 0) = at(2, 1) = C / 2; at(3, 0) = BL; at(4, 1) = BR; break;
    case 44: begin(4); at(0, 0) = FL; at(1, 1) = FR; at(2, 0) = at(2, 1) = C / 2; at(3, 2) = BL; at(4, 3) = BR; break;
    case 46: case 48: {
        begin(n);
        // The five-row layout has no LFE row, so input 3 is skipped and inputs 4 and 5 land in
        // rows 3 and 4. With 8 inputs each side channel is halved between the front and back rows
        // of its side.
        const int32_t cols[] = {0, 1, 2, 4, 5};
        const float gains[] = {FL, FR, C, BL, BR};
        diag(cols, gains, 5);
        if (n == 8) { at(0, 6) = SL / 2; at(3, 6) = SL / 2; at(1, 7) = SR / 2; at(4, 7) = SR / 2; }
        break;
    }
    case 51: { begin(1); const float r[] = {FL, FR, C, LFE, BL, BR}; for (int i = 0; i < 6; ++i) at(i, 0) = r[i]; break; }
    case 52: begin(2); at(0, 0) = FL; at(1, 1) = FR; at(2, 0) = at(2, 1) = C / 2; at(3, 0) = at(3, 1) = LFE / 2;
        at(4, 0) = BL; at(5, 1) = BR; break;
    case 54: begin(4); at(0, 0) = FL; at(1, 1) = FR; at(2, 0) = at(2, 1) = C / 2; at(3, 0) = at(3, 1) = LFE / 2;
        at(4, 2) = BL; at(5, 3) = BR; break;
    case 56: case 58: {
        begin(n);
        const int32_t cols[] = {0, 1, 2, 3, 4, 5};
        const float gains[] = {FL, FR, C, LFE, BL, BR};
        diag(cols, gains, 6);
        if (n == 8) { at(0, 6) = SL / 2; at(4, 6) = SL / 2; at(1, 7) = SR / 2; at(5, 7) = SR / 2; }
        break;
    }
    case 61: { begin(1); const float r[] = {FL, FR, C, LFE, BL, BR, SL, SR}; for (int i = 0; i < 8; ++i) at(i, 0) = r[i]; break; }
    case 62: begin(2); at(0, 0) = FL; at(1, 1) = FR; at(2, 0) = at(2, 1) = C / 2; at(3, 0) = at(3, 1) = LFE / 2;
        at(4, 0) = BL; at(5, 1) = BR; at(6, 0) = SL; at(7, 1) = SR; break;
    case 64: begin(4); at(0, 0) = FL; at(1, 1) = FR; at(2, 0) = at(2, 1) = C / 2; at(3, 0) = at(3, 1) = LFE / 2;
        at(4, 2) = BL / 2; at(5, 3) = BR / 2; at(6, 2) = SL / 2; at(7, 3) = SR / 2; break;
    case 66: {
        begin(6);
        const int32_t cols[] = {0, 1, 2, 3, 4, 5};
        const float gains[] = {FL, FR, C, LFE, BL, BR};
        diag(cols, gains, 6);
        // Six inputs carry no side channels, so each side speaker draws on the front and back
        // inputs of its side, at half its gain each.
        at(6, 0) = at(6, 4) = SL / 2;
        at(7, 1) = at(7, 5) = SR / 2;
        break;
    }
    case 68: {
        begin(8);
        const int32_t cols[] = {0, 1, 2, 3, 4, 5, 6, 7};
        const float gains[] = {FL, FR, C, LFE, BL, BR, SL, SR};
        diag(cols, gains, 8);
        break;
    }
    case 71: begin(1);
        at(0, 0) = FL * FL + 0.707f * C * C - 0.872f * BL * BL - 0.49f * BR * BR;
        at(1, 0) = FR * FR + 0.707f * C * C + 0.49f * BL * BL + 0.872f * BR * BR;
        break;
    case 72: begin(2);
        at(0, 0) = FL * FL + 0.707f * C * C - 0.872f * BL * BL; at(0, 1) = 0.707f * C * C - 0.49f * BR * BR;
        at(1, 0) = 0.707f * C * C + 0.49f * BL * BL; at(1, 1) = FR * FR + 0.707f * C * C + 0.872f * BR * BR;
        break;
    case 74: begin(4); at(0, 0) = FL * FL; at(0, 2) = BL * BL / 2; at(1, 1) = FR * FR; at(1, 3) = BR * BR / 2; break;
    case 76: begin(6);
        at(0, 0) = FL * FL; at(0, 2) = C * C / 2; at(0, 3) = LFE / 2; at(0, 4) = BL * BL;
        at(1, 1) = FR * FR; at(1, 2) = C * C / 2; at(1, 3) = LFE / 2; at(1, 5) = BR * BR;
        break;
    default: break;
    }
    return MIX_OK;
}

}  // namespace IMixer
