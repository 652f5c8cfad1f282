// The store frame's controller, shared by the files of the frame: the page machine
// (StoreStates.cpp), the back end's answers and the children's notifications (StoreNet.cpp)
// and the frame procedure (Store.cpp). Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreBackdrop.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "Game/Ui/UiInterfaceState.h"

struct FrameAppEventMsg;
struct FrameNotifyMsg;

namespace IUi::Store {

class CStore {
public:
    CStore(uint32_t frameId, const StoreOpenRecord* open);

    // The page machine.
    void ReplaceState(uint32_t state);
    void UpdateState();
    void OnCartChanged();
    void GoBack();
    void Close();
    void ApplyBackdrop() { m_backdrop.Apply(m_state.GetState(), m_shownProduct); }

    // The back end and the children.
    void OnFrameNet(const FrameAppEventMsg& event);
    void OnFrameNotify(const FrameNotifyMsg& notify);
    void OnFramePrepare();
    void RetryInit();
    void Purchase();
    void SubmitSignUp();

    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    uint32_t m_frameId;
    CStoreBackdrop m_backdrop;
    CShopCart m_cart;
    uint32_t m_shownProduct = STORE_ENTRY_NONE;
    uint32_t m_showPromotion = 0;
    bool m_alternateLanguage = false;  // put in force at opening, undone at closing
    UiInterfaceState m_state{STORE_STATES, STORE_STATE_GET_CATALOG};

private:
    bool CartReady() const;
    void SetReturn(uint32_t state);  // with UpdateState when it changed
    void OnCatalog(const FrameAppEventMsg& event);
    void OnCheckout(const FrameAppEventMsg& event);
};

// The state's name as the log shows it.
const char* StoreStateName(uint32_t state);

}  // namespace IUi::Store
