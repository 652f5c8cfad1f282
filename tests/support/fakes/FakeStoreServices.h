// Fakes of what the store frame and its pages ask of their neighbours: the network client's
// shop transactions ("ShopInit", "ShopCatalog", "ShopCheckout <count> <code>x<quantity>...",
// "ShopEnd"), the store's click and music ("Click", "Music <mode> <track hex>"), the links
// the pages open ("Url <id>"), each to the call log (support/CallLog.h), and the network wait
// box (a plain frame). The results are handed in by the test as FRAME_MSG_APP_EVENT, as the
// event loop delivers them.
#pragma once
