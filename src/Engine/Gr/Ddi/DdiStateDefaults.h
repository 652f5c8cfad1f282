// The defaults of the states a state block names, in the device's numbering (render states
// 0-63, sampler states 0-31, texture-stage states 0-31): the one table both back ends' state
// caches, the stage-pass builder and the shader-chunk validation read. A state a block sets
// is put back to its default when the next block leaves it out; a state without a default
// (DDI_STATE_NODEF) may be set by a block but never left out of the next one. Any thread.
#pragma once

#include <cstdint>

constexpr uint32_t DDI_STATE_NODEF = 0xFFFFFFFFu;

// DDI_STATE_NODEF for a state without a default, and for a number past the states.
uint32_t DdiRenderStateDefault(uint32_t state);
uint32_t DdiSamplerStateDefault(uint32_t state);
// The texture-coordinate index of stage s defaults to s.
uint32_t DdiStageStateDefault(uint32_t stage, uint32_t state);
