// Placement views and distance level of detail: their least form. The view stack and the
// distance levels are not kept yet: every model stays at full detail, and billboarded bones
// face along the model's own axes.

#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

static int32_t s_forceFullDetail;

void ModelForceFullDetail(int push) { s_forceFullDetail += push ? 1 : -1; }

void ModelSelectDistanceLod(CModel*, uint32_t) {}

void ModelViewBillboardRows(bool, float rows[3][4]) {
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) rows[i][k] = i == k ? 1.0f : 0.0f;
}
