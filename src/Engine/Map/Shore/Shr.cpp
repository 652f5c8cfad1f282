/*
 * Makes and frees a shore; freeing releases the renderer's cells first, then the owned chains,
 * then the shore itself.
 */
#include "Engine/Map/Shore/Shr.h"

#include "Base/Rtl/Err.h"

ShrShore* ShrCreate(const MapParams* params) {
    ShrShore* shore = new ShrShore{};
    ShrRendererInit(&shore->renderer, params->rect);
    return shore;
}

void ShrFree(ShrShore* shore) {
    ShrRendererDestroy(&shore->renderer);
    for (ShrChain* chain : shore->chains) ShrChainFree(chain);
    delete shore;
}
