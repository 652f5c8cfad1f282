// What the model engine's tests share: the interactive context, small model files made with
// the content tool's encoders (a quad with one bone and one sequence, and its variants),
// effect blocks laid into a geometry chunk, loose files and a copy of the test archive.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CntBytes.h"
#include "CntModel.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"
#include "support/TestArchive.h"
#include "support/TempDir.h"

namespace MdlTest {

using Bytes = std::vector<uint8_t>;

// Graphics creators run on the interactive thread.
void BeInteractive();

// A quad of two triangles on one bone with one layered material of one layer, a texture
// path and one sequence (id 0x1234, 0 to 1 s).
CntModel Quad();
// The expanded file (stream 2) of a description.
CntRiff Expanded(const CntModel& model);

// Effect blocks in the order of the geometry chunk; each empty when not wanted. The chunk
// that Lay makes keeps the description's lights, materials and geosets and puts the blocks
// at their places with the header's counts and block flags.
struct Effects {
    Bytes cloths;     // the cloth records (the block's two header words are added)
    uint32_t clothCount = 0;
    Bytes lightning;  // systems, sources, targets
    uint32_t lightningCount = 0;
    Bytes streaks;    // systems, then emitters
    uint32_t streakSystems = 0, streakEmitters = 0;
    Bytes visLists;
    uint32_t visListCount = 0;
    Bytes emitters;   // groups, emitters, codes
    uint32_t groups = 0, emitterCount = 0, codes = 0;
};
// The model's geometry chunk with the effect blocks laid in. The model must have no binary
// materials or collision meshes (the blocks' places follow the lights and the layered table).
Bytes Lay(const CntModel& model, const Effects& effects);

// Records of the effect blocks (MdlRecords.h), valid as they are; tests change fields.
Bytes EmitterGroup(uint32_t material, uint32_t emitters, uint32_t codes, int32_t transform = -1);
Bytes Emitter(uint32_t actionPoint, uint32_t kind = 0);
Bytes LightningSystem(uint32_t material, uint32_t sources, uint32_t targets);
Bytes LightningSource();
Bytes LightningTarget();
Bytes StreakSystem(uint32_t material, int32_t transform);
Bytes StreakEmitter(uint32_t system, uint32_t index);
// A cloth of a quad: two locked vertices, two free, no second level.
Bytes Cloth(uint32_t material);

// Writes bytes to a file of the folder and returns its path (16-bit).
std::u16string WriteFile(const CTempDir& dir, const std::string& name, const Bytes& bytes);

CModel* Object(HModel model);
// Whether the instance is the white placeholder: not ready, one submodel.
bool IsPlaceholder(HModel model);

// Instances of loose model files written for the test; closed, and the unused shared data
// destroyed, at its end.
class ModelFiles : public testing::Test {
protected:
    void SetUp() override { BeInteractive(); }
    void TearDown() override;
    HModel CreateHandle(const CntModel& description, uint32_t flags = 0);
    CModel* Create(const CntModel& description, uint32_t flags = 0) { return Object(CreateHandle(description, flags)); }
    // Writes the expanded file under name and returns its path.
    std::u16string Write(const std::string& name, const CntModel& description);
    CTempDir m_dir;
    std::vector<HModel> m_models;
};

// The test archive, copied and made the default archive for the life of the object.
class CContentArchive : public CTestArchive {
public:
    CContentArchive() : CTestArchive(TV_CONTENT_ARCHIVE) {}
};

}  // namespace MdlTest
