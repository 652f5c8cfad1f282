// The back ends' model queries (query slots 19 and 39 to 43): a model's tag, its group
// matrices in the forms the back ends upload, its texture and bump matrices, and depth
// rows against a frustum. Each array goes into a scratch array of its query, valid until
// the query runs again; the back ends call them on the interactive thread.
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrModelInternal.h"
#include "Engine/Gr/GrTransform.h"

namespace {

// A stage index that names no matrix: the entry keeps what the last call wrote.
constexpr uint32_t NO_MATRIX = 0xFFFFFFFF;
// Stage words carry the matrix index in their low byte.
constexpr uint32_t MATRIX_INDEX_MASK = 0xFF;

Array<float> s_depthRows{64};
Array<float> s_matrices4x4{256};
Array<float> s_matrices3x4{192};
Array<float> s_bumpMatrices{32};
Array<float> s_textureMatrices{128};

GrModel* ModelOf(uint32_t modelId) { return static_cast<GrModel*>(GrIdResolve(DDI_ID_MODEL, modelId)); }

void SubmodelMatrices(uint32_t modelId, uint32_t submodel, uint32_t* count, GrMatrix** matrices) {
    IGrModelGetSubmodelTransforms(ModelOf(modelId), submodel, count, matrices);
}

// Row-major 4x4 for row vectors: W[i][j] = M[j][i], column 3 = (0, 0, 0, 1).
void Plain4x4(const GrMatrix& m, float* w) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) w[i * 4 + j] = m.m[j][i];
        w[i * 4 + 3] = i == 3 ? 1.0f : 0.0f;
    }
}

const GrMatrix& StageMatrix(const Array<GrMatrix>& matrices, uint32_t stageWord) {
    uint32_t index = stageWord & MATRIX_INDEX_MASK;
    ASSERT_TEXT(index < matrices.Count(), "index < transformCount");
    return matrices[index];
}

}  // namespace

uint32_t DdiModelGetTag(uint32_t modelId) { return ModelOf(modelId)->m_tag; }

void DdiFrustumGetDepthRows(uint32_t frustumId, uint32_t modelId, uint32_t submodel, const float** rows) {
    const GrFrustum* f = static_cast<const GrFrustum*>(GrIdResolve(DDI_ID_FRUSTUM, frustumId));
    const float(*p)[4] = f->m_projection.m;
    const float(*v)[4] = f->m_view.m;
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = p[2][0] * v[0][j] + p[2][1] * v[1][j] + p[2][2] * v[2][j];
    r[3] += p[2][3];
    uint32_t count;
    GrMatrix* matrices;
    SubmodelMatrices(modelId, submodel, &count, &matrices);
    s_depthRows.SetCount(4 * count);
    float* out = s_depthRows.Ptr();
    for (uint32_t k = 0; k < count; ++k, out += 4) {
        const float(*m)[4] = matrices[k].m;
        for (int j = 0; j < 4; ++j) out[j] = r[0] * m[0][j] + r[1] * m[1][j] + r[2] * m[2][j];
        out[3] += r[3];
    }
    *rows = s_depthRows.Ptr();
}

void DdiModelGetSubmodelMatrix(uint32_t modelId, uint32_t submodel, const GrMatrix** matrices) {
    uint32_t count;
    GrMatrix* m;
    SubmodelMatrices(modelId, submodel, &count, &m);
    *matrices = m;
}

void DdiModelGetSubmodelMatrices4x4(uint32_t modelId, uint32_t submodel, uint32_t* count, const float** matrices) {
    GrMatrix* m;
    SubmodelMatrices(modelId, submodel, count, &m);
    s_matrices4x4.SetCount(16 * *count);
    for (uint32_t k = 0; k < *count; ++k) Plain4x4(m[k], s_matrices4x4.Ptr() + 16 * k);
    *matrices = s_matrices4x4.Ptr();
}

void DdiModelGetSubmodelMatrices(uint32_t modelId, uint32_t submodel, uint32_t* count, const float** matrices) {
    GrMatrix* m;
    SubmodelMatrices(modelId, submodel, count, &m);
    s_matrices3x4.SetCount(12 * *count);
    for (uint32_t k = 0; k < *count; ++k)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) s_matrices3x4[12 * k + 4 * r + c] = m[k].m[r][c];
    *matrices = s_matrices3x4.Ptr();
}

void DdiModelGetBumpMatrices(uint32_t modelId, uint32_t count, const uint32_t* stageIndices, const float** out) {
    GrModel* model = ModelOf(modelId);
    s_bumpMatrices.SetCount(4 * count);
    for (uint32_t s = 0; s < count; ++s) {
        if (stageIndices[s] == NO_MATRIX) continue;
        const GrMatrix& m = StageMatrix(model->m_bumpMatrices, stageIndices[s]);
        float* e = s_bumpMatrices.Ptr() + 4 * s;
        e[0] = m.m[0][0];
        e[1] = m.m[1][0];
        e[2] = m.m[0][1];
        e[3] = m.m[1][1];
    }
    *out = s_bumpMatrices.Ptr();
}

void DdiModelGetTextureMatrices(uint32_t modelId, uint32_t count, const uint32_t* stageIndices,
                                const uint32_t* stageFlags, const float** out) {
    GrModel* model = ModelOf(modelId);
    s_textureMatrices.SetCount(16 * count);
    for (uint32_t s = 0; s < count; ++s) {
        if (stageIndices[s] == NO_MATRIX) continue;
        const GrMatrix& m = StageMatrix(model->m_texMatrices, stageIndices[s]);
        float* w = s_textureMatrices.Ptr() + 16 * s;
        if (stageFlags[s]) {
            Plain4x4(m, w);
        } else {
            const float rows[16] = {m.m[0][0], m.m[1][0], 0, 0, m.m[0][1], m.m[1][1], 0, 0,
                                    m.m[0][3], m.m[1][3], 1, 0, 0,         0,         0, 1};
            for (int i = 0; i < 16; ++i) w[i] = rows[i];
        }
    }
    *out = s_textureMatrices.Ptr();
}
