// The player's store region: read afresh on every call, since the text language may change
// while the store is open (the cart then moves to the new region's variants).
#include "Game/Ui/Store/StoreReads.h"

#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Net/Cli/NetGameClient.h"

uint32_t StoreGetRegion() { return ConstStoreGetRegion(NetGameClientGetAccountTerritory(), TextGetLanguage()); }

uint32_t StoreGetTerritory() { return NetGameClientGetTerritory(); }
