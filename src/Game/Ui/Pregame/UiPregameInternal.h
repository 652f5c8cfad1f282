// What the pre-game screen's files share: the one screen object and the steps each file
// offers the others (UiPregame.cpp the frame and its children, UiPregameSlots.cpp the
// character slots and their figures, UiPregameScene.cpp the scene and the camera's framing
// and rendering). Interactive thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrModel.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "Game/Ui/UiChSummary.h"

class PreEnvironment;
class UiChModel;

namespace IPregame {

constexpr uint32_t NONE = (uint32_t)-1;
constexpr uint32_t NAME_CHARS = 20;
constexpr uint32_t CHAPTER_NONE = 4;
constexpr uint32_t TIMER_DEFERRED = 1;
constexpr uint32_t TIMER_MUSIC = 2;
constexpr uint32_t PREVIEW_ANIMATION = 0x8985FC38;  // the figures' idle, sequence list 1

struct CharSlot {
    UiChSummary summary;
    UiChModel* model;  // one reference; null for an empty slot
    char16_t name[NAME_CHARS + 1];
};

struct Scene {
    uint32_t frameId = 0;
    uint32_t sceneChapter = CHAPTER_NONE;
    PreEnvironment* scene = nullptr;
    UiPregameCamera cam{};
    MathVec3 eye{};
    MathVec3 target{};
    float modelHeight = PREGAME_FRAMED_HEIGHT;
    float modelSize[2] = {PREGAME_FRAMED_HEIGHT, PREGAME_FRAMED_HEIGHT};
    Array<HGrModel> frameModels{64};
    uint32_t charCreation = NONE;
    uint32_t focusSlot = NONE;
    uint32_t savedFocus = NONE;
    std::vector<CharSlot> charSlots;
    uint32_t createSlot = NONE;
    std::vector<uint32_t> deferred;  // slot indices waiting for their equipment files, in order
};

extern Scene* s_scene;

uint32_t Child(uint32_t code);  // a live child, or 0
uint32_t State();               // PREGAME_MSG_GET_STATE's answer

// Slots (UiPregameSlots.cpp).
void SlotAdd(const UiPregameSlotAdd* add);
void SlotsClear();
void SlotDeleted(const char16_t* name);
void SlotRenamed(const UiPregameRename* rename);
void SlotFocus(uint32_t index);
void SlotsReleaseAll();  // every model released, the deferred entries freed, the slots gone
void SlotSetAppearance(uint32_t index);
void SlotSetup(uint32_t index);
void SlotRemoveDeferred(uint32_t index);
void SlotPlace(UiChModel* model);
void DeferredPoll();
void CreateBegin();
UiChModel* SlotModel(uint32_t index);  // null past the slots or for an empty one

// The scene and the camera (UiPregameScene.cpp).
void ChooseScene();
void ShowModel(uint32_t slot);  // the scene shows the slot's figure, or none
void Reframe(bool updateComposites);
void SetCameraMode(uint32_t mode);
// The character mode of the select: snapped when the scene has a camera of its own and the
// overview is left.
void EnterSelectCamera();
void Prepare(float seconds);
void Render(float seconds);
void ScreenSpan(float out[2]);
uint32_t AspectMode();

// Screens (UiPregame.cpp).
void OpenSelect();
void ReturnToSelect();

}  // namespace IPregame
