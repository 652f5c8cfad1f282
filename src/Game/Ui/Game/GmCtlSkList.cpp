#include "Game/Ui/Game/GmCtlSkList.h"

Array<uint32_t>& GmCtlSkList() {
    static Array<uint32_t> s_list(GM_CTL_SK_LIST_CHUNK);
    static const bool s_reserved = (s_list.Reserve(GM_CTL_SK_LIST_ROOM), true);
    (void)s_reserved;
    return s_list;
}
