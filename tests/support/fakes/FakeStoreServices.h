// Fakes of what the store frame asks of its neighbours: the network client's shop
// transactions ("ShopInit", "ShopCatalog", "ShopCheckout <count> <code>x<quantity>...",
// "ShopEnd"), the store's click and music ("Click", "Music <mode> <track hex>") and the
// network wait box (a plain frame), each to the call log (support/CallLog.h). The results
// are handed in by the test as FRAME_MSG_APP_EVENT, as the event loop delivers them.
#pragma once
