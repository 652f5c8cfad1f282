// The preload list: its least form (nothing is preloaded).

#include "Engine/Model/Intern/MdlPreload.h"

void ModelPreloadUpdate() {}
void ModelPreloadShutdown() {}
