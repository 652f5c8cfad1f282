#include "Engine/Map/Shore/Shr.h"

#include "Base/Rtl/Err.h"

ShrShore* ShrCreate(const MapParams*) { return new ShrShore{}; }

ShrShore* ShrLoad(const MapParams*, uint32_t bytes, const void* data, const char16_t*) {
    ASSERT(!bytes || data);
    return new ShrShore{};
}

void ShrFree(ShrShore* shore) { delete shore; }
