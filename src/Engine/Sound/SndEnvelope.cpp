/*
 * Evaluates a piecewise-linear curve: keys are appended in time order, then each advance adds to
 * the elapsed time and moves an index forward to the current segment.
 */
#include "Base/Rtl/Err.h"
#include "Engine/Sound/SndPlay.h"

bool SndEnvelopeAddKey(SndEnvelope* env, float value, uint32_t timeMs) {
    // Equal times are accepted and make an instant step.
    if (!env->keys.empty() && timeMs < env->keys.back().timeMs) return false;
    // An envelope always starts at 0, holding its first value until its first key.
    if (env->keys.empty() && timeMs != 0) env->keys.push_back({value, 0});
    env->keys.push_back({value, timeMs});
    return true;
}

float SndEnvelopeAdvance(SndEnvelope* env, uint32_t dtMs) {
    ASSERT_TEXT(!env->keys.empty(), "m_keys.Count()");
    env->elapsed += dtMs;
    while ((size_t)env->index + 1 < env->keys.size()) {
        const SndEnvelope::Key& key = env->keys[env->index];
        const SndEnvelope::Key& next = env->keys[env->index + 1];
        if (env->elapsed < next.timeMs) {
            // Keys 0 at 0 ms and 1 at 200 ms give 0.25 at 50 ms; equal-time keys are skipped
            // before this division.
            return key.value + (next.value - key.value) * (float)(env->elapsed - key.timeMs) /
                                   (float)(next.timeMs - key.timeMs);
        }
        ++env->index;
    }
    return env->keys.back().value;
}

// Also true with no keys or one.
bool SndEnvelopeFinished(const SndEnvelope* env) { return (size_t)env->index + 1 >= env->keys.size(); }
