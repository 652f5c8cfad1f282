// The sex page of character creation: two cards, one per sex, each with a live picture of the
// character being made in that sex (a 256 x 512 render target the card's background and a
// preview figure are drawn into every frame). A device that cannot render into textures, or
// whose targets fail their checks, shows the background pictures alone. Created with the
// creation context as its creation parameter. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"

void CrSexProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The two render targets every sex page shares. Make: true when the device made both and they
// pass its checks; on any failure everything made is released and the cards show their
// pictures (logged, never fatal). The material of a sex's target: null while there is none.
bool CrSexMakeTargets();
void CrSexReleaseTargets();
HGrMaterial CrSexGetTargetMaterial(uint32_t sex);
HGrTexture CrSexGetTarget(uint32_t sex);

constexpr uint32_t CR_SEX_TARGET_W = 256, CR_SEX_TARGET_H = 512;
