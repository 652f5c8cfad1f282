// Animation events: their least form. Sequences start no sounds and spawn no models yet, and
// ambient sounds stay where the build started them.

#include "Engine/Model/Intern/MdlObject.h"

void ModelUpdateSounds(CModel*) {}
void ModelFireSoundEvents(CModel*, const ModelSeqSlot*, int64_t, int64_t) {}
void ModelFireModelEvents(CModel*, const ModelSeqSlot*, int64_t, int64_t) {}
void ModelCreatePermanentEventModel(CModel*) {}
