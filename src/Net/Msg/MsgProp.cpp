/*
 * Registers create and free callbacks for the message slot during static initialization; the
 * functions below then fetch the current table through that slot on every call and index it
 * directly by player id.
 */
#include "Net/Msg/MsgProp.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Net/Msg/MsgTestHooks.h"

namespace {

struct MsgProp {
    Array<MsgConn*> msgConns{64};
};

void* MsgPropCreate() { return new MsgProp; }

// The cast matters: deleting through void* would not run the array's destructor.
void MsgPropFree(void* prop) { delete (MsgProp*)prop; }

struct MsgPropRegister {
    MsgPropRegister() {
        PropRegisterCreate(PROP_SLOT_MESSAGE, MsgPropCreate);
        PropRegisterDestroy(PROP_SLOT_MESSAGE, MsgPropFree);
    }
} s_register;

}  // namespace

void MsgPropRemove(MsgConn* msgConn, uint32_t playerId) {
    MsgProp* prop = (MsgProp*)PropGetSlot(PROP_SLOT_MESSAGE);
    ASSERT(prop);
    uint32_t index = playerId;
    // Must precede the indexing below; with a count of 3, ids 0 to 2 pass.
    ASSERT_TEXT(index < prop->msgConns.Count(), "index < m_count");
    ASSERT(prop->msgConns[playerId] == msgConn);
    // Cleared in place, since shifting entries would break the id-to-index match.
    prop->msgConns[playerId] = nullptr;
}

void MsgPropTestSet(uint32_t playerId, MsgConn* conn) {
    MsgProp* prop = (MsgProp*)PropGetSlot(PROP_SLOT_MESSAGE);
    ASSERT(prop);
    prop->msgConns.GrowCount(playerId, true);
    prop->msgConns[playerId] = conn;
}

MsgConn* MsgPropTestGet(uint32_t playerId) {
    MsgProp* prop = (MsgProp*)PropGetSlot(PROP_SLOT_MESSAGE);
    ASSERT(prop);
    return playerId < prop->msgConns.Count() ? prop->msgConns[playerId] : nullptr;
}
