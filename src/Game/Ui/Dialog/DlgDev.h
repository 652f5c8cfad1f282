// Two tool windows of game masters, opened from the game view's developer commands: the
// sound fall-off tuner, which sets the distance model of positional sound while the game
// runs, and the text style sheet, which shows every text style and the mark-up's named
// colours. Their labels are fixed strings, never translated. Interactive thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Frame/Frame.h"

// The sound tuner (base: the game tip panel; a popup). One at a time: a second one is fatal
// ("!s_instance++"), which the game view avoids by toggling its child.
void DlgDevSoundProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The style sheet (a popup class of its own; the game dialog class is pushed on it).
void DlgDevTextProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The game view's developer commands (DlgDevRunCommand, declared in Game/Ui/UiScreens.h for
// the game view below this module): 36 toggles the sound tuner as the view's child 17; 37 opens
// the style sheet as child 18 (named "DevText") when it is not open, then binds the view to its
// form "GmView-Dialog" again.
constexpr uint32_t DLG_DEV_COMMAND_SOUND = 36, DLG_DEV_COMMAND_TEXT = 37;
constexpr uint32_t DLG_DEV_CHILD_SOUND = 17, DLG_DEV_CHILD_TEXT = 18;

// The tuner's controls by child code: label, slider and value text of the four settings
// (0..11), the two derived distances (12, 13), then label, slider and value of each of the
// 23 sound groups from 14 on.
constexpr uint32_t DLG_DEV_SOUND_GROUPS = 23;
constexpr uint32_t DLG_DEV_SOUND_CHILD_MIN_DIST = 12, DLG_DEV_SOUND_CHILD_MAX_DIST = 13;
constexpr uint32_t DLG_DEV_SOUND_CHILD_GROUPS = 14;
constexpr uint32_t DLG_DEV_SOUND_CONTROLS = DLG_DEV_SOUND_CHILD_GROUPS + 3 * DLG_DEV_SOUND_GROUPS;  // 83
// The four fall-off settings as they stand: roll-off in hundredths, the minimum and maximum
// distances in percent of the default one, the default distance in feet.
struct DlgDevFalloff {
    uint32_t falloff, minDistPercent, maxDistPercent, defaultDist;
};
DlgDevFalloff DlgDevSoundGetFalloff();

// The text of style sheet entry style: its name, font, effects, colour and line height.
std::u16string DlgDevTextDescribe(uint32_t style);
// The effect part of a description: "    * Effects: %#x", then the named bits in parentheses.
std::u16string DlgDevTextEffects(uint32_t effects);
