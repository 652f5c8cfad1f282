// The test map's tile atlas as the near terrain samples it: the neutral tile and the map's
// three tile textures (two bloated at their first load, one shipped bloated) packed into one
// texture and drawn on a quad on the OpenGL ES 3 back end, headless, against a checked-in
// picture (goldens/README.md says how it was made).
#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Terrain/TrnTexAtlas.h"
#include "TvContentIds.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

namespace {

constexpr uint32_t SIDE = 128;

struct TexturedVertex {
    float x, y, z;
    float u, v;
};

// The file of an archive entry as the map's texturing makes it (bloated on first load).
TrnTexFile* LoadTile(uint32_t fileId) {
    const std::u16string path = CTestArchive::Path(fileId);
    HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
    EXPECT_NE(file, nullptr);
    TrnTexFile* tf = TrnTexFileCreate(path.c_str(), file);
    HandleClose(HandleOf(file));
    return tf;
}

TEST(TrnTexAtlasRender, TheTestMapsAtlasMatchesItsImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(SIDE, SIDE);
        {
            CTestArchive archive(TV_CONTENT_ARCHIVE);
            TrnTexAtlas atlas{};
            TrnTexFileTableClear(&atlas);
            TrnTexAtlasInit(&atlas, 3);
            for (uint32_t id : {TvContent::TEXTURE_GRASS, TvContent::TEXTURE_ROCK, TvContent::TEXTURE_SAND})
                TrnTexAtlasAddFile(&atlas, LoadTile(id));
            ASSERT_EQ(atlas.m_tileDims[0], 2u);
            ASSERT_EQ(atlas.m_tileDims[1], 2u);

            // The whole atlas on a quad a little inside the frame; the neutral tile is
            // transparent, so the background shows through its place (the top left).
            GrTransformIdentity(GR_TRANSFORM_VIEW);
            GrTransformIdentity(GR_TRANSFORM_PROJECTION);
            GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.5707964f, 100, 1, GR_PERSPECTIVE_HORIZONTAL);
            const float s = 2.7f;
            const TexturedVertex quad[] = {{-s, s, 3, 0, 0}, {s, s, 3, 1, 0}, {s, -s, 3, 1, 1}, {-s, -s, 3, 0, 1}};
            const uint16_t indices[] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
            HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORD0, quad, 12, indices, 0);
            const uint32_t blend = 7;
            HGrMaterial material = GrMaterialCreate(1, &atlas.texture, &blend, nullptr, nullptr, nullptr, 0, 4);
            HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
            GrTransformIdentity(GR_TRANSFORM_WORLD);
            GrModelSetTransform(model, 0);
            GrModelSetFrustum(model);

            const uint32_t background = 0xFF602048;
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &background);
            GrDeviceDrawModels(device, 1, &model, 0);
            GrDeviceEndFrame(device);
            Golden::ExpectMatches(Golden::ReadBack(device, SIDE, SIDE), SIDE, SIDE,
                                  std::string(TV_GOLDEN_DIR) + "/TestMapAtlas.png", {3, 1, 48});
            HandleClose(HandleOf(model));
            HandleClose(HandleOf(material));
            HandleClose(HandleOf(geoset));
            TrnTexAtlasDestroy(&atlas);
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
