// The cinematic client alone in its context slot, over the recording neighbours of
// FakeCiNeighbours.h: scripts are loaded as the server sends them and frames are run as the
// game camera asks for them.
#pragma once

#include <gtest/gtest.h>

#include "Base/Rtl/Prop.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "support/CallLog.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeCiNeighbours.h"
#include "CiScriptBytes.h"

struct CiCamera {
    float position[3];
    float lookAt[3];
    float fov;
    uint32_t flags;
};

class CiCliWorld : public testing::Test {
protected:
    void SetUp() override {
        FakeCiReset();
        PropContextSet(m_context);
        PropSetSlot(PROP_SLOT_CINEMATIC, CiCliContextCreate());
        CallLogTake();
    }
    void TearDown() override {
        CiCliContextFree((CiCliContext*)PropGetSlot(PROP_SLOT_CINEMATIC));
        PropSetSlot(PROP_SLOT_CINEMATIC, nullptr);
        PropContextDestroy(m_context);
        EXPECT_EQ(g_fakeCi.sounds, 0u) << "sound handles left open";
    }
    // The script in two pieces and its end, as the server sends it.
    void Load(const CiScriptBytes& script) {
        const std::string& bytes = script.Bytes();
        uint32_t half = (uint32_t)bytes.size() / 2;
        ASSERT_TRUE(CiCliOnScriptData(half, (const uint8_t*)bytes.data()));
        ASSERT_TRUE(CiCliOnScriptData((uint32_t)bytes.size() - half, (const uint8_t*)bytes.data() + half));
        ASSERT_TRUE(CiCliOnScriptData(0, nullptr));
    }
    // Loads, begins and plays track 1.
    void Start(const CiScriptBytes& script) {
        Load(script);
        CiCliOnStartScript();
        CiCliOnPlayTrack(1);
    }
    CiCamera Frame(float seconds) {
        CiCamera camera = {};
        CiCliGetCamera(seconds, camera.position, camera.lookAt, &camera.fov, &camera.flags);
        return camera;
    }

    PropContext* m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    CLogCapture m_log;
};
