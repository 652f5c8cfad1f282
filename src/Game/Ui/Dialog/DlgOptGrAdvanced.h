// The advanced graphics panel, child 0 of the graphics page (DlgOptGr.h): each detail
// setting on its own, written to the device, the map, the agent views and the preferences
// at once; after every write it notifies the page (DLG_OPT_GR_NOTIFY_CHANGED), and the
// page's DLG_OPT_GR_MSG_REFRESH has it read the settings again. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The panel (a control-instance procedure; no create parameter).
void DlgOptGrAdvancedProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Child codes: the header, labels 1 to 7, check boxes 8 to 15, the back end's note 16, the
// auto-detect button 17, the lists 18 to 23 and the gamma slider 24.
enum : uint32_t {
    DLG_OPT_GR_ADV_HEADER = 0,
    DLG_OPT_GR_ADV_TXT_GAMMA = 7,
    DLG_OPT_GR_ADV_FORCE_FILTER = 8,
    DLG_OPT_GR_ADV_HD_UI = 9,
    DLG_OPT_GR_ADV_POST_PROCESS = 10,
    DLG_OPT_GR_ADV_BLOOM_HD = 11,
    DLG_OPT_GR_ADV_SSAO = 12,
    DLG_OPT_GR_ADV_VSYNC = 13,
    DLG_OPT_GR_ADV_PLAYER_RESOLUTION = 14,
    DLG_OPT_GR_ADV_NO_LOD = 15,
    DLG_OPT_GR_ADV_INTERFACE = 16,
    DLG_OPT_GR_ADV_AUTO_DETECT = 17,
    DLG_OPT_GR_ADV_TERRAIN = 18,
    DLG_OPT_GR_ADV_REFLECT = 19,
    DLG_OPT_GR_ADV_TEXTURE = 20,
    DLG_OPT_GR_ADV_SHADOW = 21,
    DLG_OPT_GR_ADV_SHADER = 22,
    DLG_OPT_GR_ADV_FPS = 23,
    DLG_OPT_GR_ADV_GAMMA = 24,
};

// Gamma coding: slider s (0..1000) is gamma s / 1000 x 3 + 0.5; the device holds gamma as
// 16.16 fixed point, 0 meaning 1.0. A metric past the slider's ends gives the nearer end.
uint32_t DlgOptGrGammaToSlider(uint32_t metric);
uint32_t DlgOptGrGammaFromSlider(uint32_t slider);
constexpr uint32_t DLG_OPT_GR_GAMMA_AUTO = 166;  // gamma 0.998, the automatic detection's
