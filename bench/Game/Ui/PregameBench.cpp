// The pre-game screen's frame with four preview figures, on Mesa's software renderer: the
// whole program headless (tests/support/GameSession.h), its pre-game screen opened into the
// character select with four characters of the test archive's composite player, each frame
// its update (the figures' animation, fades and the damped camera) timed apart from its
// render (the camera, the scene and the four figures drawn into a 256 x 256 target and read
// back, so llvmpipe's rasterising is inside the time). Counters: the update and the render
// in milliseconds a frame and the render's frames per second. The yardstick is
// glmark2-es2's "build" scene off-screen at 256 x 256 on the same machine (run beside it:
// glmark2-es2 --off-screen -s 256x256 -b build). Then the select screen's cards: the
// program's own frames with the select screen up, without cards and with the four characters'
// cards in its selector (each card in view draws its figure into its picture every frame):
// the game thread's and the process's CPU milliseconds a frame of each (Mesa rasterises the
// pictures), and the cards' cost a frame per card in view. One session per process: the
// benchmark runs once.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Pregame/UiCardSelect.h"
#include "Game/Ui/Pregame/UiChModel.h"
#include "Game/Ui/Pregame/UiChSelect.h"
#include "Game/Ui/Pregame/UiChSelector.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "support/GameSession.h"

namespace {

constexpr uint32_t SIDE = 256;
constexpr uint32_t FIGURES = 4;

constexpr uint32_t CARD_FRAMES = 90;

double ProcessSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// The program's own frames: the game thread's and the process's CPU milliseconds a frame over
// the next `frames`.
void ProgramFrames(CGameSession& session, uint32_t frames, double* threadMs, double* processMs) {
    const GameSessionTimes before = session.Times();
    const double process = ProcessSeconds();
    session.WaitFrames(frames);
    const GameSessionTimes after = session.Times();
    const double count = (double)(after.frames - before.frames);
    *threadMs = 1000.0 * (after.thread - before.thread) / count;
    *processMs = 1000.0 * (ProcessSeconds() - process) / count;
}

void Keep(void*, uint32_t, const Coord2u*, const void*, uint32_t, uint32_t, const Coord2u*) {}

// A character of race 0, profession 1: the composite player the test archive draws. Its
// summary is the appearance word alone (8 bytes), which needs no summary codec.
NetCharacterEntry Character(uint32_t index) {
    NetCharacterEntry e = {};
    const char16_t name[] = {u'P', u'l', u'a', u'y', u'e', u'r', (char16_t)(u'1' + index), 0};
    memcpy(e.name, name, sizeof(name));
    const uint32_t appearance = CharCliAppearancePack(3, 1);
    e.summaryBytes = 8;
    memcpy(e.summary, &appearance, 4);
    return e;
}

void BM_PregameFrame(benchmark::State& state) {
    static const bool s_ioEngine = (NtRegister(), true);  // the executive's I/O, as main gives it
    (void)s_ioEngine;
    CGameSession session(TV_CONTENT_ARCHIVE, false);  // the login screen waits: the bench opens the select screen
    session.Run([&] {
        uint32_t pregame = 0;
        if (!session.WaitUntil([&] { return (pregame = UiPregameGetFrame()) != 0; })) {
            state.SkipWithError("no pre-game screen");
            return;
        }
        NetCharacterEntry characters[FIGURES];
        HGrTexture target = nullptr;
        session.OnGame([&] {
            FrameSendMsg(pregame, PREGAME_MSG_LOGIN_DONE, nullptr, nullptr);
            const uint32_t select = FrameGetChild(pregame, PREGAME_CHILD_SELECT);
            for (uint32_t i = 0; i < FIGURES; ++i) {
                characters[i] = Character(i);
                UiChModel* model = UiChModel::Create();
                model->AddRef();
                UiPregameSlotAdd add = {&characters[i], model};
                FrameNotifyParent(select, PREGAME_SELECT_NOTIFY_ADD, &add, nullptr);
                model->Release();
            }
            FrameNotifyParent(select, PREGAME_SELECT_NOTIFY_FOCUS, nullptr, nullptr);
            target = GrTextureCreateRenderTarget({SIDE, SIDE}, false);
        });
        // The figures' files arrive over frames.
        session.WaitFrames(120);
        session.OnGame([] { CGameSession::FinishArt(); });
        session.WaitFrames(10);
        // A first draw outside any target validates the figures' materials, which the
        // device does only between sub-frames.
        session.OnGame([&] {
            Array<HGrModel> models;
            for (uint32_t i = 0; i < FIGURES; ++i)
                if (UiChModel* figure = UiPregameGetSlotModel(i)) figure->AppendModels(&models);
            if (models.Count()) {
                GrModelsSetFrustum(models.Count(), models.Ptr());
                GrDeviceDrawModels(nullptr, models.Count(), models.Ptr(), 0);
            }
            GrDeviceEndSubFrame(nullptr);
        });
        double update = 0.0, render = 0.0;
        uint64_t frames = 0, parts = 0;
        uint8_t pixel[4];
        for (auto _ : state) {
            session.OnGame([&] {
                float dt = 1.0f / 60.0f;
                const auto t0 = std::chrono::steady_clock::now();
                FrameAfterTickMsg tick = {dt, dt, nullptr};
                IFrame::FrameSendRecord(IFrame::FrameFromId(pregame), FRAME_MSG_AFTER_TICK, &tick, nullptr);
                const auto t1 = std::chrono::steady_clock::now();
                Array<HGrModel> models;
                for (uint32_t i = 0; i < FIGURES; ++i)
                    if (UiChModel* figure = UiPregameGetSlotModel(i)) figure->AppendModels(&models);
                const uint32_t black = 0xFF000000;
                GrDeviceBeginSubFrame(nullptr, target, true, nullptr);
                GrDeviceSetViewport(nullptr, {0.0f, 0.0f, 1.0f, 1.0f});  // the whole target
                GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
                IFrame::FrameSendRecord(IFrame::FrameFromId(pregame), FRAME_MSG_RENDER_3D, &dt, nullptr);
                if (models.Count()) {
                    GrModelsSetFrustum(models.Count(), models.Ptr());
                    GrDeviceDrawModels(nullptr, models.Count(), models.Ptr(), 0);
                }
                parts += models.Count();
                // The pass closed, and back on the window's buffer for the program's next frame.
                GrDeviceEndSubFrame(nullptr);
                GrDeviceBeginSubFrame(nullptr, nullptr, true, nullptr);
                GrDevice* device = GrDeviceResolve(nullptr);
                GrDeviceQueuePut(
                    device, 2,
                    DdiCmdReadBack{{sizeof(DdiCmdReadBack), DDI_CMD_READ_BACK_BUFFER}, Keep, 0, 1, 1, 0, pixel});
                GrDeviceFlush(device);
                const auto t2 = std::chrono::steady_clock::now();
                update += std::chrono::duration<double>(t1 - t0).count();
                render += std::chrono::duration<double>(t2 - t1).count();
                ++frames;
            });
        }
        session.OnGame([&] { HandleClose(HandleOf(target)); });
        state.counters["update_ms"] = 1000.0 * update / (double)frames;
        state.counters["render_ms"] = 1000.0 * render / (double)frames;
        state.counters["render_fps"] = (double)frames / render;
        state.counters["figures"] = (double)UiPregameGetSlotCount();
        state.counters["parts_drawn"] = (double)parts / (double)frames;

        double bareThread = 0, bareProcess = 0, cardsThread = 0, cardsProcess = 0;
        ProgramFrames(session, CARD_FRAMES, &bareThread, &bareProcess);
        uint32_t inView = 0;
        session.OnGame([&] {
            const uint32_t selector =
                FrameGetChild(FrameGetChild(pregame, PREGAME_CHILD_SELECT), UI_CH_SELECT_SELECTOR);
            for (uint32_t i = 0; i < FIGURES; ++i) {
                const UiChSelectorAdd add = {&characters[i], UiPregameGetSlotModel(i)};
                FrameSendMsg(selector, UI_CH_SELECTOR_MSG_ADD, (void*)&add, nullptr);
            }
        });
        session.WaitFrames(30);
        session.OnGame([] { CGameSession::FinishArt(); });
        session.WaitFrames(10);
        ProgramFrames(session, CARD_FRAMES, &cardsThread, &cardsProcess);
        session.OnGame([&] {
            const uint32_t selector =
                FrameGetChild(FrameGetChild(pregame, PREGAME_CHILD_SELECT), UI_CH_SELECT_SELECTOR);
            const uint32_t carousel = FrameGetChild(selector, 0);
            for (uint32_t i = 0; i < FIGURES; ++i) {
                uint32_t shown = 0;
                FrameSendMsg(carousel, CARD_MSG_IS_IN_VIEW, (void*)(uintptr_t)i, &shown);
                inView += shown != 0;
            }
        });
        state.counters["select_thread_ms"] = bareThread;
        state.counters["select_process_ms"] = bareProcess;
        state.counters["cards_thread_ms"] = cardsThread;
        state.counters["cards_process_ms"] = cardsProcess;
        state.counters["cards_in_view"] = inView;
        if (inView) {
            state.counters["card_thread_ms"] = (cardsThread - bareThread) / inView;
            state.counters["card_process_ms"] = (cardsProcess - bareProcess) / inView;
        }
    });
}
BENCHMARK(BM_PregameFrame)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
