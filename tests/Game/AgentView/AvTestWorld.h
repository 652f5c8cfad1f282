// The agent views' test world: the scripted agent world and map, the recording neighbours,
// the views started for a map, and a plain view class whose label and animation the tests
// steer.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvView.h"
#include "support/CallLog.h"
#include "support/fakes/FakeAgentWorld.h"
#include "support/fakes/FakeAvGround.h"
#include "support/fakes/FakeAvNeighbours.h"

// A view with a name label and an Animate that records whether it was skipped.
class CTestView : public IAgentView::CAgentData {
public:
    CTestView(uint32_t agent, uint32_t type = AV_TYPE_GADGET) : CAgentData(agent, type) {}

    void GetNameText(IAgentView::NameText* name, IAgentView::NameText* secondary) override {
        if (name) *name = {m_name, 0, 0xC0FFFFFF, 0xC0808080, 7};
        if (secondary) *secondary = {u"second", 0, 0xC0112233, 0, 9};
    }
    int Animate(int skip, float, Array<HModel>* out) override {
        m_skips.push_back(skip);
        if (skip) return 0;
        FadeByDistance();
        if (!m_drawn) return 0;
        out->Add((HModel)HandleDup(HandleOf(m_drawn)));
        SetFlag(AV_FLAG_ANIMATED, true);
        return 1;
    }
    void FlushQueue() override {
        if (m_flushLog) m_flushLog->push_back(m_agentId);
    }
    int MatchFilter(uint32_t filterMask, float* outWeight) override {
        if (outWeight) *outWeight = m_weight;
        return (int)(filterMask & m_type);
    }

    const char16_t* m_name = u"Name";
    float m_weight = 0;
    std::vector<int> m_skips;
    HModel m_drawn = nullptr;  // a model it adds to the frame, not owned
    std::vector<uint32_t>* m_flushLog = nullptr;  // records the agent id of each flush
};

inline void AvTestFactory(uint32_t, uint32_t, uint32_t, AgentNotifyFunc* notify, void**, float*, uint32_t*) {
    *notify = [](const AgentNotifyRecord*) {};
}

class CAvTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeAgentWorldReset();
        AgentRegisterDef(1, AvTestFactory);
        FakeAvReset();
        FakeMapSetRect({-10000, -10000, 10000, 10000});
        FakeMapSetAltitude(nullptr);
        FakeAvGroundReset();
        AvInit();
        AvSetCamera(m_eye, m_target);
        CallLogTake();
    }
    void TearDown() override {
        AvShutdown();
        FakeAvCloseModelHandles();
        FakeAgentWorldReset();
        CallLogTake();
    }

    void AddAgent(uint32_t agent, float x, float y) { FakeAgentAdd(agent, 1, 0, {x, y, 0, 0}); }
    CTestView* AddView(uint32_t agent, float x = 0, float y = 0, uint32_t type = AV_TYPE_GADGET) {
        AddAgent(agent, x, y);
        CTestView* view = new CTestView(agent, type);
        AvManagerAddAgent(view);
        return view;
    }

    float m_eye[3] = {0, 0, 0};
    float m_target[3] = {1, 0, 0};
};
