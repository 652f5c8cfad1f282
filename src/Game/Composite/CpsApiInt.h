// What the composite entry points share: resolving handles (a null handle names the local
// player's composite where an entry point allows it) and making them.
#pragma once

#include "Game/Composite/Composite.h"
#include "Game/Composite/CpsBase.h"
#include "Game/Composite/CpsPlayer.h"

namespace ICpsApi {

// The composite of a handle; a handle that does not resolve is fatal ("composite").
CIComposite* Resolve(HComposite composite);
// The player composite of a handle, or the local player's for a null handle; fatal when
// there is none or it is no player composite.
CICompositePlayer* ResolvePlayer(HComposite composite);
// The local player's composite as a player composite, or null.
CICompositePlayer* LocalPlayer();
HComposite NewHandle(CIComposite* composite, const char* typeName);
// A new handle to the model into *out, when out is given.
void GiveModel(HModel model, HModel* out);

}  // namespace ICpsApi
