// What the model files share. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrModel.h"

// A registered model with one reference and `submodelCount` zeroed submodels.
GrModel* IGrModelNew(uint32_t submodelCount);
// A model over objects the caller already resolved (each gets a reference of the model).
GrModel* IGrModelCreateFromObjects(uint32_t count, GrIdObject* const* geometry, GrMaterial* const* materials,
                                   const uint32_t* visible, const uint32_t* colors);
// The handle takes over the creator's reference.
HGrModel IGrModelMakeHandle(GrModel* model);
// Takes a reference; fills the geometry pointers and ids by the object's type.
void IGrModelStoreGeometry(GrSubmodel* sub, GrIdObject* geometry);
void IGrModelReleaseGeometry(GrSubmodel* sub);
// Takes a reference and reads the material's draw information.
void IGrModelStoreMaterial(GrSubmodel* sub, GrMaterial* material);
// Runs the combiner when a transform changed or dynamic geometry bounds are tracked.
void IGrModelUpdate(GrModel* model);
