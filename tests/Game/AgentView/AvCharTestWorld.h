// Character views on the agent views' test world: views made through the API, a scripted
// model whose sequences the animation sets resolve, and frames of the whole module.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/Rand.h"
#include "Base/Rtl/TimeTestHooks.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharAnim.h"
#include "Game/AgentView/AvTestWorld.h"
#include "Game/AgentView/AvTrigger.h"
#include "support/fakes/FakeAvCharNeighbours.h"
#include "support/fakes/FakeAvComposite.h"

class CAvCharTest : public CAvTest {
protected:
    void SetUp() override {
        CAvTest::SetUp();
        TimeTestSetProcessMs(true, 100000);
        RandSeed(1, 2);
        CallLogTake();
    }
    void TearDown() override {
        for (AvChar* view : m_dressed) {
            if (AvCharFind(view->m_agentId) != view) continue;
            if (view->m_animSet) AvCharAnimRelease(view->m_animSet);
            view->m_animSet = nullptr;
            view->m_model = nullptr;
        }
        CAvTest::TearDown();
        TimeTestSetProcessMs(false, 0);
    }

    AvChar* Make(uint32_t agent, float x = 1000, float y = 0, uint32_t playerId = 0) {
        AddAgent(agent, x, y);
        AvCharCreatePlayer(agent, 0x20000001, playerId);
        FakeAvTakeNotes();
        return AvCharFind(agent);
    }

    // The id a view of stance 0 plays for the code's first sequence name.
    static uint32_t IdOf(uint32_t code) { return AvSeqAppendLetter(g_avCharAnimTable[code].idA, AvSeqStanceLetter(0)); }

    // Gives the view a model with one sequence per {code, length, tags}.
    struct Seq {
        uint32_t code;
        float length;
        std::vector<ModelSequenceTag> tags;
    };
    void Dress(AvChar* view, FakeAvModel* model, const std::vector<Seq>& sequences) {
        if (FakeAvCompositeScript(view->m_model)) {  // the composite's model goes
            HandleClose(HandleOf(view->m_model));
            if (view->m_animSet) AvCharAnimRelease(view->m_animSet);
        }
        std::vector<std::pair<uint32_t, const Seq*>> byId;
        for (const Seq& s : sequences) byId.push_back({IdOf(s.code), &s});
        std::sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : byId) {
            model->sequences.push_back(entry.first);
            model->lengths.push_back(entry.second->length);
            model->tags.push_back(entry.second->tags);
        }
        view->m_model = model->Handle();
        view->m_animSet = AvCharAnimGet(model->Handle(), false);
        m_dressed.push_back(view);
    }

    void Frame(float elapsed = 0.01f) { FakeAvFrame(elapsed, m_eye, m_target); }

    static uint32_t W(float value) { return AvCharFloatWord(value); }

    std::vector<AvChar*> m_dressed;
};
