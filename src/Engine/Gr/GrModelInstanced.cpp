// Instanced models: many small geosets sharing one material, each placed by its own rows.
// The instances of one geoset become one instanced geoset, drawn by the back end in one
// instanced draw with the rows as a per-instance stream, so a model costs one draw for each
// distinct geoset and the vertices are never copied. The submodels stand for the model as
// a whole: submodel 0's colour is every submodel's.

#include <unordered_map>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrModelInternal.h"

namespace {

constexpr uint32_t GEOSET_KEY = HandleKey('g', 'r', 'g', 'm');

// The instances of one geoset, in the order given.
struct InstanceGroup {
    GrGeoset* source;
    std::vector<float> rows;
};

}  // namespace

HGrModel GrModelCreateInstanced(uint32_t count, const HGrGeoset* geosets, HGrMaterial material,
                                const float (*sideRows)[4], const float (*forwardRows)[4], const float (*upRows)[4],
                                const float (*uRows)[3], const float (*vRows)[3], uint32_t flags) {
    ASSERT(PropIsInteractive());
    ASSERT_TEXT(count, "count");
    ASSERT_TEXT(flags == 0 || flags == GR_INSTANCED_VARIANT, "flags");
    ASSERT_TEXT(geosets, "geoset");
    ASSERT_TEXT(sideRows && forwardRows && upRows, "rows");
    ASSERT_TEXT(uRows && vRows, "texture rows");
    GrMaterial* materialPtr = IGrMaterialFromHandle(material);

    std::vector<InstanceGroup> groups;
    std::unordered_map<GrGeoset*, size_t> groupOf;
    for (uint32_t i = 0; i < count; ++i) {
        GrGeoset* g = static_cast<GrGeoset*>(GrIdResolveHandle(HandleOf(geosets[i]), GEOSET_KEY, DDI_ID_GEOSET));
        ASSERT_TEXT(g, "geoset");
        auto [at, added] = groupOf.emplace(g, groups.size());
        if (added) groups.push_back({g, {}});
        std::vector<float>& rows = groups[at->second].rows;
        rows.insert(rows.end(), sideRows[i], sideRows[i] + 4);
        rows.insert(rows.end(), forwardRows[i], forwardRows[i] + 4);
        rows.insert(rows.end(), upRows[i], upRows[i] + 4);
        rows.insert(rows.end(), uRows[i], uRows[i] + 3);
        rows.insert(rows.end(), vRows[i], vRows[i] + 3);
    }

    std::vector<GrIdObject*> geometry;
    for (const InstanceGroup& group : groups) {
        GrGeoset* instanced = IGrGeosetCreateInstanced(group.source, (uint32_t)(group.rows.size() / DDI_INSTANCE_FLOATS),
                                                       group.rows.data(), flags);
        if (!instanced) {
            for (GrIdObject* made : geometry) made->Release();
            return nullptr;
        }
        geometry.push_back(instanced);
    }
    std::vector<GrMaterial*> materials(geometry.size(), materialPtr);
    GrModel* model =
        IGrModelCreateFromObjects((uint32_t)geometry.size(), geometry.data(), materials.data(), nullptr, nullptr);
    for (GrIdObject* made : geometry) made->Release();
    model->m_instanced = 1;
    return IGrModelMakeHandle(model);
}
