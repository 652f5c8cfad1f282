// What a roster category and an alliance category have in common: a group header that folds
// the body away (the fold is remembered per category in the window's context, so a page made
// again keeps it), a sorted entry list whose selection and activation go up to the page, and
// the hint text and invite box between them. The two kinds differ in their entries, their
// titles and when the hint and the invite box show. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Controls/CtlFrameList.h"
#include "Game/Ui/Controls/UiCtl.h"

class GuildCategory : public UiCtl {
public:
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void OnMeasure(void* p1) override;

protected:
    // The context's fold mask this category's bit lives in.
    virtual uint32_t& CollapsedMask() = 0;

    // Makes the header with its title and the list sorted by after.
    void CreateParts(uint32_t bit, const char16_t* title, CtlFrameListSortProc after);
    // Folds the body when the context remembers this category folded; called once the hint
    // and the invite box are made, so they fold with the list.
    void ApplyFold();
    void SetTitle(const char16_t* coded);
    // hintText 0 removes the hint; the invite box of inviteType shows only with inviteShown.
    void SetExtras(uint32_t hintText, bool inviteShown, uint32_t inviteType);
    uint32_t List() const;
    // The first entry selected; its key (0: the list is empty) into *key when key is given.
    void SelectFirst(uint32_t* key);

private:
    bool IsOpen();
    void ShowBody(bool shown);

    uint32_t m_bit = 0;
};
