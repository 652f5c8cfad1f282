// The test archive's character on the real model engine, as a character's footsteps read it:
// its walk puts the left foot down at event 2 and the right at event 6, and the model names
// the sounds of its steps on bare ground under the footstep keys.
#include <gtest/gtest.h>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Model/MdlTestKit.h"
#include "Game/AgentView/AvCharAnim.h"
#include "Game/AgentView/AvSound.h"
#include "TvContentIds.h"

using namespace MdlTest;

namespace {

constexpr uint32_t WALK_U = 0xC2416C88;  // code 17, stance u

TEST(AvCharStepModelTest, TheWalkPutsItsFeetDownAndTheModelNamesItsSteps) {
    BeInteractive();
    CContentArchive archive;
    const float origin[3] = {0, 0, 0};
    HModel model = ModelCreateFromFile(CContentArchive::Path(TvContent::MODEL_CHARACTER_ANIM).c_str(), origin, 0, nullptr);
    ASSERT_NE(model, nullptr);
    uint32_t count = 0, first = 0;
    ModelGetSequenceRange(model, WALK_U, &count, &first);
    ASSERT_EQ(count, 1u);
    EXPECT_FLOAT_EQ(AvSeqGetKeyValue(model, first, 2), 0.1f);
    EXPECT_FLOAT_EQ(AvSeqGetKeyValue(model, first, 6), 0.6f);
    // Bare ground is tile kind 1; gait 2, feet 0 and 1: indices 2 and 3.
    for (uint32_t index : {2u, 3u}) {
        Array<const char16_t*> files;
        ModelGetSoundFiles(model, AvSoundFootstepKey(index), &files);
        ASSERT_EQ(files.Count(), 1u) << index;
        EXPECT_EQ(ExtractArchiveFileId(files[0], nullptr), (uint32_t)TvContent::SOUND_CHIME);
    }
    Array<const char16_t*> none;
    ModelGetSoundFiles(model, AvSoundFootstepKey(4), &none);  // another gait: no sound
    EXPECT_EQ(none.Count(), 0u);
    HandleClose(HandleOf(model));
    ModelReleaseUnused();
}

}  // namespace
