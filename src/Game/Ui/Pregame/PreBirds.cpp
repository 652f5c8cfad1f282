#include "Base/Rtl/Rand.h"
#include "Game/Ui/Pregame/PreEnvironmentTestHooks.h"
#include "Game/Ui/Pregame/PreSceneInternal.h"

// The flock of chapters 1 to 3. One model file is both: the flock instance plays the flight
// and is never drawn, its points carry the ten bird instances, which flap out of step.

void PreBirdScene::BirdSetup(uint32_t fileId, uint32_t flockFlags, uint32_t birdFlags, uint32_t flightFlags,
                             bool reserve) {
    if (reserve) {
        m_birdPositions.Reserve(PRE_BIRD_MODELS);
        m_birdDirections.Reserve(PRE_BIRD_MODELS);
    }
    m_flock = IPre::CreateModel(fileId, flockFlags);
    uint32_t count = 0, first = 0;
    ModelGetSequenceRange(m_flock, IPre::BIRD_FLAP_SEQUENCE, &count, &first);
    ModelSequenceInfo info = {};
    ModelQuerySequence(m_flock, first, &info);
    const float phaseUnit = info.seconds * 0.01f;  // a hundredth of a flap
    for (HModel& bird : m_birds) {
        bird = IPre::CreateModel(fileId, birdFlags);
        ModelPlaySequenceById(bird, IPre::BIRD_FLAP_SEQUENCE, 0);
        ModelSetScale(bird, 0.75f + (float)(RandUnsigned() % 51) / 100.0f);
        ModelUpdate(bird, (float)(RandUnsigned() % 50) * phaseUnit, nullptr, 0);
    }
    ModelPlaySequenceById(m_flock, IPre::FLOCK_FLIGHT_SEQUENCE, flightFlags);
}

void PreBirdScene::BirdUpdate(float dt) {
    ModelUpdate(m_flock, dt, &m_models, MODEL_UPDATE_NO_QUEUE);
    m_birdPositions.SetCount(0);
    m_birdDirections.SetCount(0);
    ModelGetActionPoints(m_flock, IPre::FLOCK_KEY_A, &m_birdPositions, &m_birdDirections);
    ModelGetActionPoints(m_flock, IPre::FLOCK_KEY_B, &m_birdPositions, &m_birdDirections);
    IPre::Flatten(&m_birdDirections);
    // The points come from a downloaded file: one that is not ready yet has none, and one
    // made for another count has that many. The birds beyond the points are not drawn.
    uint32_t placed = m_birdPositions.Count() < m_birdDirections.Count() ? m_birdPositions.Count()
                                                                          : m_birdDirections.Count();
    if (placed > PRE_BIRD_MODELS) placed = PRE_BIRD_MODELS;
    for (uint32_t i = 0; i < placed; ++i) {
        IPre::PlaceAtSpot(m_birds[i], m_birdPositions[i], m_birdDirections[i]);
        ModelUpdate(m_birds[i], dt, &m_models, 0);
    }
}

void PreBirdScene::BirdClose() {
    for (HModel& bird : m_birds) IPre::CloseModel(&bird);
    IPre::CloseModel(&m_flock);
}

HModel PreEnvironmentTestBird(PreEnvironment* scene, uint32_t index) {
    auto* birds = dynamic_cast<PreBirdScene*>(scene);
    return birds && index < PRE_BIRD_MODELS ? birds->m_birds[index] : nullptr;
}
