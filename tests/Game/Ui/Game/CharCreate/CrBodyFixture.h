// The body page's tests share this screen: the real OpenGL ES 3 device headless, the test
// archive (forms and art), a recording parent over the screen, a recording pre-game frame that
// answers the figure's screen span and keeps what it is told, and a seeded context for a new
// character with no request in the air (the starting items' answers are the test's).
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Base/Rtl/Rand.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Game/CharCreate/CrContextInt.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCreateNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"

struct CrBodyScreen {
    static constexpr uint32_t W = 512, H = 384;
    static constexpr uint32_t BACKDROP = 0xFF283040;
    static constexpr uint32_t UI_FORM_FILE = 96337;
    static constexpr int PREGAME_CLASS = 1;

    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h{Golden::NewGlDevice(W, H), W, H};
    CrContext* context = CrContextCreate();
    uint32_t screen = 0;
    uint32_t pregame = 0;
    float span[2] = {-0.5f, 0.5f};                          // what the pre-game answers
    std::vector<std::pair<uint32_t, uint32_t>> items;       // {item, equipment slot} in order
    std::vector<uint32_t> appearances;                      // appearance words in order
    std::vector<uint32_t> shown;                            // the figure shown (1) or hidden (0)

    CrBodyScreen() {
        FakeUiRegisterTextFilesOnce();
        g_fakeUi.items.clear();
        g_fakeCreate = {};
        FrameLoadFormFile(UiArtPath(UI_FORM_FILE).path);
        screen = FrameGolden::ScreenParent(h, BACKDROP);
        CFrameHarness& f = h.Frames();
        f.On(PREGAME_CLASS, PREGAME_MSG_GET_SCREEN_SPAN, [this](const FrameMsgHdr*, void*, void* p2) {
            ((float*)p2)[0] = span[0];
            ((float*)p2)[1] = span[1];
        });
        f.On(PREGAME_CLASS, PREGAME_MSG_SET_CREATE_ITEM, [this](const FrameMsgHdr*, void* p1, void*) {
            items.push_back({((const uint32_t*)p1)[0], ((const uint32_t*)p1)[1]});
        });
        f.On(PREGAME_CLASS, PREGAME_MSG_SET_CREATE_APPEARANCE,
             [this](const FrameMsgHdr*, void* p1, void*) { appearances.push_back((uint32_t)(uintptr_t)p1); });
        f.On(PREGAME_CLASS, PREGAME_MSG_SHOW_CREATE_MODEL,
             [this](const FrameMsgHdr*, void* p1, void*) { shown.push_back((uint32_t)(uintptr_t)p1); });
        pregame = FrameCreate(0, 0, 8, CFrameHarness::Proc(PREGAME_CLASS), nullptr, nullptr);
        RandSeed(11, 29);
        CrContextInit(context, pregame);
        CrContextStartPve(context);
        Settled();
    }
    ~CrBodyScreen() {
        FrameDestroy(screen);
        FrameDestroy(pregame);
        CrContextDelete(context);
    }
    // No request of the provisional character in the air: every slot free for dressing.
    void Settled() {
        context->m_pendingMask = context->m_inFlightMask = 0;
        context->m_netRequestPending = false;
        context->m_requestKind = CR_REQUEST_NONE;
    }
    uint32_t Page(uint32_t code, FrameProc proc, const char16_t* name) {
        return FrameCreate(screen, 0, code, proc, context, name);
    }
    // A composite starting item whose one file is `file`, equipped in an equipment slot.
    void Equip(uint32_t equipSlot, uint32_t item, uint32_t file) {
        g_fakeUi.items[item] = ItemCliData{file, 0, 0, 0, 0, ITEM_FLAG_COMPOSITE, 0};
        g_fakeCreate.equipped[equipSlot] = item;
    }
    // The item last sent for each equipment slot.
    std::map<uint32_t, uint32_t> Worn() const {
        std::map<uint32_t, uint32_t> worn;
        for (const auto& [item, slot] : items) worn[slot] = item;
        return worn;
    }
    // Fixed frame steps; the art is read to the end on the way.
    void Settle(int frames) {
        for (int i = 0; i < frames; ++i) {
            h.Run(16);
            if (i % 10 == 0) GrTextureTestFinishFiles();
        }
    }
};
