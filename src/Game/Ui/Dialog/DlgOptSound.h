// The sound page of the options window: the master and five category volumes, the sound
// quality, three output options, whether sound plays while the window is in the background,
// the device's speaker layout, the music add-on's state and a button back to the sound
// defaults. Every change goes at once to the sound system and the preferences. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page (a control-instance procedure; no create parameter).
void DlgOptSoundProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The music add-on's state (child DLG_OPT_SOUND_ADDON): an image and a tip by the state
// read at its creation; nothing without the add-on.
void DlgOptZuzededeStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Child codes.
enum : uint32_t {
    DLG_OPT_SOUND_HEADER = 0,
    DLG_OPT_SOUND_MASTER = 2,  // sliders: master, then music, background, effects, dialog, interface
    DLG_OPT_SOUND_MUSIC = 4,
    DLG_OPT_SOUND_BACKGROUND = 6,
    DLG_OPT_SOUND_EFFECTS = 8,
    DLG_OPT_SOUND_DIALOG = 10,
    DLG_OPT_SOUND_INTERFACE = 12,
    DLG_OPT_SOUND_FOCUS_ONLY = 13,  // checked: silent in the background
    DLG_OPT_SOUND_QUALITY = 17,
    DLG_OPT_SOUND_STEREO = 18,
    DLG_OPT_SOUND_SPEAKERS = 19,
    DLG_OPT_SOUND_SOFTWARE_3D = 20,
    DLG_OPT_SOUND_DEFAULTS = 21,
    DLG_OPT_SOUND_ADDON = 22,
};

// The master volume preference after the defaults button.
constexpr uint32_t DLG_OPT_SOUND_MASTER_DEFAULT = 100;
