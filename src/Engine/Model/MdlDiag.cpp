// Diagnostic models: their least form (no diagnostic model is ever made).

#include "Engine/Model/Intern/MdlObject.h"

void ModelEffectModelRebuild(CModel*) {}
