// What the chapter scenes share beyond their base: model files by archive id, light colours,
// the sun's direction, the character spot read from a model's action points, the water's
// parameters, and the flock of ten birds that chapters 1 to 3 fly. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Map/MapWater.h"
#include "Game/Ui/Pregame/PreEnvironment.h"

namespace IPre {

// An instance of an archive file at the origin (a file still downloading draws nothing).
// flags: the creation flags each scene file is made with (0x02, 0x22 or 0xA2; 0x02 is
// MODEL_FLAG_NO_IMPOSTOR, the others are the model layer's to read).
HModel CreateModel(uint32_t fileId, uint32_t flags);
void CloseModel(HModel* model);
// A light colour word of (R, G, B) bytes.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }
// (cos a cos e, sin a cos e, sin e), each cosine and sine rounded to float first.
MathVec3 SunDirection(double elevation, double azimuth);
HGrLight CreateLight(uint32_t colour, float intensity, const MathVec3& direction, uint32_t dualColour,
                     float dualIntensity);
void SetLight(HGrLight light, uint32_t colour, float intensity, const MathVec3& direction, uint32_t dualColour,
              float dualIntensity);
// The device's fog (ARGB) from start to end, and the haze every scene keeps.
void SetFog(uint32_t colour, float start, float end);
// Directions with z cleared and made unit (a zero vector stays zero).
void Flatten(Array<MathVec3>* directions);
// The point of that key at index, or (0, 0, 0) facing (0, 1, 0) when the model has fewer
// (a file not yet downloaded has none).
void SpotFromKey(HModel model, uint32_t key, uint32_t index, MathVec3* pos, MathVec3* facing);
void PlaceAtSpot(HModel model, const MathVec3& pos, const MathVec3& facing);

// The character's own light zone of chapters 3 and 4: a key light with a second colour and a
// fill light along the sun; the caller attaches the character to the zone.
struct CharLights {
    HGrLightZone zone = nullptr;
    HGrLight key = nullptr;
    HGrLight fill = nullptr;
};
struct CharLightLook {
    uint32_t keyColour;
    float keyIntensity;
    uint32_t keyDualColour;
    float keyDualIntensity;
    MathVec3 keyDirection;
    uint32_t fillColour;
    float fillIntensity;
};
CharLights CreateCharLights(const CharLightLook& look, const MathVec3& sun);
void CloseCharLights(CharLights* lights);

// The overrides of the default water parameters a scene gives, in the record's slot order.
struct WaterLook {
    float bumpScale, bumpStrength, bumpScroll, patternScale, patternScroll, fresnel, specular, spotSize;
    uint8_t absorptionAlpha, patternAlpha;
};
MapWaterParams WaterParams(const WaterLook& look);
// The water with the scenes' pattern, perturbation and sharper reflection.
MapWaterSurface* CreateWater();
// The sun's colour the water takes, as blue, green, red bytes.
extern const uint8_t WATER_SUN_COLOUR[3];

constexpr uint32_t BIRD_FLAP_SEQUENCE = 0x9D32401F;
constexpr uint32_t FLOCK_FLIGHT_SEQUENCE = 0x3049478F;
constexpr uint32_t FLOCK_KEY_A = 0x5F84D798;
constexpr uint32_t FLOCK_KEY_B = 0x0023EDD3;
constexpr uint32_t SPOT_KEY = 0x00008EBF;
constexpr uint32_t POST_BLIT_TEXTURE = 5;

}  // namespace IPre

// Chapters 1 to 3: ten birds flying along the points of a flock model that is animated but
// never drawn, and the scene's main light.
class PreBirdScene : public PreEnvironment {
    friend HModel PreEnvironmentTestBird(PreEnvironment* scene, uint32_t index);

protected:
    // Creates the flock and the birds from one file: random sizes of 0.75 to 1.25 in steps
    // of 0.01 and flap phases of 0 to 49 hundredths. reserve: make room for the points now.
    void BirdSetup(uint32_t fileId, uint32_t flockFlags, uint32_t birdFlags, uint32_t flightFlags, bool reserve);
    // Moves the flock and puts one bird on each of its points, up to ten; a flock with fewer
    // (another file, or one still downloading) flies fewer birds.
    void BirdUpdate(float dt);
    void BirdClose();

    HModel m_birds[PRE_BIRD_MODELS] = {};
    HModel m_flock = nullptr;
    Array<MathVec3> m_birdPositions{21};
    Array<MathVec3> m_birdDirections{21};
    HGrLight m_light = nullptr;
};

// Chapters 2 and 3: a flock over water that mirrors the scene. A frame is the reflection
// pass, which advances every animation by the elapsed time when the water wants it drawn,
// then the main pass, which then runs with 0 so nothing moves twice.
class PreWaterScene : public PreBirdScene {
protected:
    PreWaterScene(const IPre::WaterLook& look, uint32_t clearColour) : m_look(look), m_clearColour(clearColour) {}
    void OnCharModel(UiChModel* model) override;
    void PrepareFrame(float dt, const MathVec3* eye, const MathVec3* target) override;
    int RenderWater(float dt, const MathVec3* eye, const MathVec3* target);
    // The models before the sky, in drawing order, for each pass.
    virtual void AddReflected(float dt) = 0;
    virtual void AddMain(float dt) = 0;
    void WaterClose();

    MapWaterSurface* m_water = nullptr;
    HModel m_sceneModel = nullptr;
    HModel m_spotModel = nullptr;
    HModel m_charScaledModel = nullptr;
    HModel m_skyModel = nullptr;
    MathVec3 m_sun{};

private:
    int ReflectionPass(float dt, const MathVec3* eye, const MathVec3* target);
    int MainPass(float dt, const MathVec3* eye, const MathVec3* target);

    // PrepareFrame ran the reflection pass for the next Render, and what it answered.
    bool m_prepared = false;
    int m_reflected = 0;
    const IPre::WaterLook m_look;
    const uint32_t m_clearColour;
};
