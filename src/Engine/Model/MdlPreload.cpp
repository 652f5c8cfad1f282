// The preload list: its least form (nothing is preloaded).

#include "Engine/Model/Intern/MdlPreload.h"
#include "Engine/Model/Model.h"

bool ModelPreloadFile(const char16_t*) { return true; }

void ModelPreloadUpdate() {}
void ModelPreloadShutdown() {}
