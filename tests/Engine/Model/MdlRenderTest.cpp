#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Model/Intern/MdlEffect.h"
#include "Engine/Model/Intern/MdlImpostor.h"
#include "MdlTestKit.h"
#include "TvContentIds.h"
#include "support/GoldenImage.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"

// The test archive's rigid prop and skinned character, loaded, built and posed by the model
// engine and drawn on the OpenGL ES 3 back end, headless, against a checked-in picture
// (goldens/README.md says how it was made and what tolerance it allows).

using namespace MdlTest;

namespace {

constexpr uint32_t W = 160, H = 120;

// The scene in a lighting mode, with an effect on both models (0: none).
void ExpectScene(const char* golden, uint32_t lightingMode, uint32_t effect) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CContentArchive archive;
            ModelSetTextureQuality(lightingMode);
            if (effect) ModelEffectsLoad(MODEL_EFFECTS_FILE_ID, nullptr);
            const float left[3] = {-70, 0, 0}, right[3] = {60, 0, 0};
            HModel prop = ModelCreateFromFile(CContentArchive::Path(TvContent::MODEL_PROP).c_str(), left,
                                              MODEL_FLAG_SILENT, nullptr);
            HModel character = ModelCreateFromFile(CContentArchive::Path(TvContent::MODEL_CHARACTER).c_str(), right,
                                                   MODEL_FLAG_SILENT, nullptr);
            ASSERT_TRUE(Object(prop)->m_flags & MODEL_FLAG_READY);
            ASSERT_TRUE(Object(character)->m_flags & MODEL_FLAG_READY);
            if (effect) {
                for (HModel m : {prop, character}) ModelEffectInsert(Object(m), effect);
                ASSERT_EQ(Object(prop)->m_iOpaqueMtls->key, effect);
                ASSERT_NE(Object(prop)->m_iOpaqueMtls->mtls[0], nullptr);
                ASSERT_NE(IGrMaterialFromHandle(Object(prop)->m_iOpaqueMtls->mtls[0]),
                          IGrMaterialFromHandle(ModelBuiltinMtl(MODEL_MTL_ERROR)));
            }

            // The walk a little past its first key: the chest turned, the head scaled up.
            Array<HGrModel> queue;
            ModelFrameUpdate(0.6f);
            ModelUpdate(prop, 0.6f, &queue, 0);
            ModelUpdate(character, 0.6f, &queue, 0);
            ASSERT_EQ(queue.Count(), 2u);

            Golden::LookAt({40, -420, -220}, {0, 0, -80}, W, H);
            Golden::DrawAndExpectGolden(device, queue, W, H, golden);
            HandleClose(HandleOf(character));
            HandleClose(HandleOf(prop));
            ModelReleaseUnused();
        }
        HandleClose(HandleOf(device));
    });
}

// The test archive's crate twice: on the left as its impostor (its image drawn into a texture
// sheet and shown on a quad facing the eye), on the right as itself.
TEST(MdlRender, AnImpostorBesideItsModelMatchesItsImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CContentArchive archive;
            ImpostorStartup();
            ASSERT_TRUE(ImpostorsEnabled());
            const float left[3] = {-70, 0, 0}, right[3] = {70, 0, 0};
            const std::u16string path = CContentArchive::Path(TvContent::MODEL_CRATE);
            HModel impostor = ModelCreateFromFile(path.c_str(), left, MODEL_FLAG_SILENT, nullptr);
            HModel model = ModelCreateFromFile(path.c_str(), right, MODEL_FLAG_SILENT, nullptr);
            ASSERT_TRUE(Object(impostor)->m_flags & MODEL_FLAG_IMPOSTOR);
            ModelSetImpostorDistance(impostor, 10);
            ModelSetImpostorDistance(model, INFINITY);

            const MathVec3 eye = {0, -420, -120}, target = {0, 0, -60};
            Golden::LookAt(eye, target, W, H);
            ModelViewSet(eye.x, eye.y, eye.z, target.x - eye.x, target.y - eye.y, target.z - eye.z);
            Array<HGrModel> queue;
            ModelFrameUpdate(0);
            ModelUpdate(impostor, 0, &queue, 0);
            ModelUpdate(model, 0, &queue, 0);
            ASSERT_EQ(queue.Count(), 2u);
            ASSERT_NE(queue[0], Object(impostor)->m_grModel);  // the quad

            Golden::DrawAndExpectGolden(device, queue, W, H, "ImpostorAndModel.png");
            HandleClose(HandleOf(model));
            HandleClose(HandleOf(impostor));
            ImpostorShutdown();
            ModelReleaseUnused();
        }
        HandleClose(HandleOf(device));
    });
}

TEST(MdlRender, ThePropAndTheCharacterPosedMatchTheirImage) { ExpectScene("PropAndCharacter.png", 0, 0); }

// Lighting mode 1: specular layers turn and the materials take the mode's flag.
TEST(MdlRender, TheSceneInLightingModeOneMatchesItsImage) { ExpectScene("PropAndCharacterMode1.png", 1, 0); }

// The decal (effect 7): a noise layer projected through the models' projected texture
// matrix on the layered materials, and the character's material file given the effect's
// noise texture.
TEST(MdlRender, TheSceneWithTheDecalEffectMatchesItsImage) { ExpectScene("PropAndCharacterDecal.png", 0, 7); }

}  // namespace
