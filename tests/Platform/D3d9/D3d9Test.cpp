/*
 * Drives a simulated Direct3D 9 device through its ordinary interface and then reads back what it
 * recorded through the D9Test hooks. The fixture installs a machine with one adapter, loads the
 * library, creates a device and empties the call log, so a test sees only its own calls. Resources
 * are looked up by kind and number, counted from 1 in creation order, as in VertexBuffer1. Tests
 * release what they create before the fixture drops the device, the library and the machine, in
 * that order.
 */
#include "Platform/D3d9/D3d9.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/D3d9/D3d9TestHooks.h"

// The Direct3D 9 stand-in's own rules, the ones the back end's tests lean on: lock
// semantics, what a reset demands, injected failures, and that nothing loads without a
// machine.

namespace {

class D3d9 : public testing::Test {
protected:
    // Null until SetUp succeeds, because TearDown also runs after a failed assertion in SetUp and
    // must not release what was not created.
    D9Direct3D* m_d3d = nullptr;
    D9Device* m_device = nullptr;

    void SetUp() override {
        D9TestMachine machine;
        machine.adapters.push_back(D9TestDefaultAdapter(0x1002, 0x7000));
        // The machine has to be in place before the load, which fails without one.
        D9TestInstall(machine);
        D9Library* library = nullptr;
        ASSERT_EQ(D9LibraryLoad("d3d9.dll", &library), D9_OK);
        m_library = library;
        auto create = (D9CreateFunc)D9LibraryEntry(library, "Direct3DCreate9");
        ASSERT_NE(create, nullptr);
        m_d3d = create(D9_SDK_VERSION);
        D9PresentParameters params{};
        params.backBufferWidth = 64;
        params.backBufferHeight = 32;
        params.backBufferFormat = D9_FMT_X8R8G8B8;
        params.windowed = 1;
        params.enableAutoDepthStencil = 1;
        params.autoDepthStencilFormat = D9_FMT_D24S8;
        // Copied before CreateDevice gets a pointer to the local, so the reset tests start from
        // the values asked for here.
        m_params = params;
        // Only the address matters: it serves as a distinct window handle, and being static it
        // outlives SetUp.
        static int s_window;
        ASSERT_EQ(m_d3d->CreateDevice(0, D9_DEVTYPE_HAL, &s_window, D9_CREATE_HARDWARE_VERTEXPROCESSING, &params,
                                      &m_device),
                  D9_OK);
        // Drops the calls logged during setup; tests that count or index the log rely on this.
        D9TestTakeCalls();
    }
    void TearDown() override {
        if (m_device) m_device->Release();
        if (m_d3d) m_d3d->Release();
        D9LibraryFree(m_library);
        D9TestUninstall();
    }
    // Discard and no-overwrite locks are meant for dynamic buffers, hence the usage. The default
    // pool means that the buffer must be released before a reset. The check is an EXPECT because a
    // fatal assertion cannot be used in a function that returns a value.
    D9VertexBuffer* DynamicBuffer(uint32_t bytes) {
        D9VertexBuffer* buffer = nullptr;
        EXPECT_EQ(m_device->CreateVertexBuffer(bytes, D9_USAGE_DYNAMIC | D9_USAGE_WRITEONLY, 0, D9_POOL_DEFAULT,
                                               &buffer),
                  D9_OK);
        return buffer;
    }

    D9Library* m_library = nullptr;
    D9PresentParameters m_params{};
};

}  // namespace

TEST_F(D3d9, ADiscardLockHandsOutFreshStorage) {
    D9VertexBuffer* buffer = DynamicBuffer(64);
    void* first = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    ASSERT_EQ(buffer->Lock(0, 0, &first, 0), D9_OK);
    memset(first, 0x11, 64);
    EXPECT_EQ(buffer->Lock(0, 0, &first, 0), D9_ERR_INVALIDCALL);  // already locked
    ASSERT_EQ(buffer->Unlock(), D9_OK);
    EXPECT_EQ(buffer->Unlock(), D9_ERR_INVALIDCALL);
    void* second = nullptr;
    // Only bytes 16 to 31 are asked for, yet the discard replaces the storage of the whole buffer,
    // which is why byte 0 is checked below.
    ASSERT_EQ(buffer->Lock(16, 16, &second, D9_LOCK_DISCARD), D9_OK);
    buffer->Unlock();
    D9TestResourceInfo info;
    ASSERT_TRUE(D9TestResource("VertexBuffer", 1, &info));
    // The first lock had no discard flag and left the generation at 0, so this counts the one
    // discard.
    EXPECT_EQ(info.storageGeneration, 1u);
    EXPECT_EQ(info.lastLockFlags, (uint32_t)D9_LOCK_DISCARD);
    std::vector<uint8_t> bytes = D9TestResourceBytes("VertexBuffer", 1);
    EXPECT_EQ(bytes[0], 0xCD);  // what was written before is gone
    EXPECT_EQ(D9TestCallsStarting("VertexBuffer1.Lock(16, 16, DISCARD)").size(), 1u);
    buffer->Release();
}

TEST_F(D3d9, ANoOverwriteLockOverARangeDrawnThisFrameIsFlagged) {
    D9VertexBuffer* vertices = DynamicBuffer(1024);
    D9IndexBuffer* indices = nullptr;
    ASSERT_EQ(m_device->CreateIndexBuffer(64, 0, D9_FMT_INDEX16, D9_POOL_MANAGED, &indices), D9_OK);
    m_device->SetStreamSource(0, vertices, 0, 32);
    m_device->SetIndices(indices);
    ASSERT_EQ(m_device->BeginScene(), D9_OK);
    // Vertices 2 to 5 through base vertex 1: bytes 64 to 192.
    ASSERT_EQ(m_device->DrawIndexedPrimitive(D9_PT_TRIANGLELIST, 1, 1, 4, 0, 2), D9_OK);
    m_device->EndScene();
    // The drawn range is half open, from 64 up to 192. A lock of 0 to 64 or 192 to 256 only
    // touches its ends and is no hazard, while 32 to 96 and 150 to 250 overlap it. The last case,
    // 0 and 0, is the whole buffer.
    struct Case {
        uint32_t offset, bytes;
        bool hazard;
    } cases[] = {{0, 64, false}, {192, 64, false}, {32, 64, true}, {150, 100, true}, {0, 0, true}};
    void* data;
    uint32_t hazards = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.bytes);
        ASSERT_EQ(vertices->Lock(c.offset, c.bytes, &data, D9_LOCK_NOOVERWRITE), D9_OK);
        vertices->Unlock();
        D9TestDeviceState s;
        ASSERT_TRUE(D9TestDevice(&s));
        // The device's counter is cumulative, so the expected value is a running sum: it stays 0
        // for two locks and then climbs to 3.
        hazards += c.hazard;
        EXPECT_EQ(s.noOverwriteHazards, hazards);
    }
    // A new frame draws nothing yet.
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    // These bytes lie inside the range drawn before Present, so an unchanged count shows that the
    // drawn ranges were forgotten with the old frame.
    vertices->Lock(64, 64, &data, D9_LOCK_NOOVERWRITE);
    vertices->Unlock();
    D9TestDeviceState s;
    ASSERT_TRUE(D9TestDevice(&s));
    EXPECT_EQ(s.noOverwriteHazards, hazards);
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetIndices(nullptr);
    vertices->Release();
    indices->Release();
}

TEST_F(D3d9, AnInstanceStreamIsReadOnceAnInstanceFromItsStart) {
    // Large enough for each draw below: base vertex 5 plus four vertices of 32 bytes ends at byte
    // 288. A refusal can then come only from the rows' buffer.
    D9VertexBuffer* vertices = DynamicBuffer(1024);
    // Exactly three rows of 72 bytes, 216 in all, so a fourth row is out of range.
    D9VertexBuffer* rows = DynamicBuffer(3 * 72);
    D9IndexBuffer* indices = nullptr;
    ASSERT_EQ(m_device->CreateIndexBuffer(64, 0, D9_FMT_INDEX16, D9_POOL_MANAGED, &indices), D9_OK);
    m_device->SetStreamSource(0, vertices, 0, 32);
    m_device->SetStreamSource(1, rows, 0, 72);
    m_device->SetIndices(indices);
    // Refused: instance data on stream 0, a zero count or divider, both kinds at once.
    for (const auto& [stream, setting] :
         {std::pair{0u, D9_STREAMSOURCE_INSTANCEDATA | 1}, {0u, D9_STREAMSOURCE_INDEXEDDATA},
          {1u, D9_STREAMSOURCE_INSTANCEDATA}, {1u, D9_STREAMSOURCE_INDEXEDDATA | D9_STREAMSOURCE_INSTANCEDATA | 1}})
        EXPECT_EQ(m_device->SetStreamSourceFreq(stream, setting), D9_ERR_INVALIDCALL) << stream << " " << setting;
    ASSERT_EQ(m_device->SetStreamSourceFreq(1, D9_STREAMSOURCE_INSTANCEDATA | 1), D9_OK);
    ASSERT_EQ(m_device->BeginScene(), D9_OK);
    // Three instances fit the rows' buffer whatever the base vertex; four do not.
    ASSERT_EQ(m_device->SetStreamSourceFreq(0, D9_STREAMSOURCE_INDEXEDDATA | 3), D9_OK);
    // Base vertex 5 shifts stream 0 only. If it shifted the rows too, reading would start at byte
    // 360, past the end of their buffer.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D9_PT_TRIANGLELIST, 5, 0, 4, 0, 2), D9_OK);
    ASSERT_EQ(m_device->SetStreamSourceFreq(0, D9_STREAMSOURCE_INDEXEDDATA | 4), D9_OK);
    // Four instances at one row each need 4 x 72 = 288 bytes, more than 216.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D9_PT_TRIANGLELIST, 0, 0, 4, 0, 2), D9_ERR_INVALIDCALL);
    // Two instances a row: four instances read two.
    ASSERT_EQ(m_device->SetStreamSourceFreq(1, D9_STREAMSOURCE_INSTANCEDATA | 2), D9_OK);
    // With a divider of 2 the same four instances need 2 x 72 = 144 bytes, so the draw fits.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D9_PT_TRIANGLELIST, 0, 0, 4, 0, 2), D9_OK);
    m_device->EndScene();
    D9TestDeviceState s;
    ASSERT_TRUE(D9TestDevice(&s));
    // The settings are kept as passed, flag and number together.
    EXPECT_EQ(s.streamFreqs[0], D9_STREAMSOURCE_INDEXEDDATA | 4);
    EXPECT_EQ(s.streamFreqs[1], D9_STREAMSOURCE_INSTANCEDATA | 2);
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetStreamSource(1, nullptr, 0, 0);
    m_device->SetIndices(nullptr);
    vertices->Release();
    rows->Release();
    indices->Release();
}

TEST_F(D3d9, AResetNeedsEveryDefaultPoolResourceReleased) {
    D9Texture* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture(16, 16, 1, D9_USAGE_RENDERTARGET, D9_FMT_A8R8G8B8, D9_POOL_DEFAULT, &target),
              D9_OK);
    D9Texture* managed = nullptr;
    // A level count of 0 asks for mips down to 1x1: 16, 8, 4, 2 and 1.
    ASSERT_EQ(m_device->CreateTexture(16, 16, 0, 0, D9_FMT_A8R8G8B8, D9_POOL_MANAGED, &managed), D9_OK);
    D9PresentParameters params = m_params;
    // The refused reset still has an effect: it marks the live default-pool texture as lost, while
    // the managed one keeps its contents.
    EXPECT_EQ(m_device->Reset(&params), D9_ERR_INVALIDCALL);
    D9TestResourceInfo info;
    ASSERT_TRUE(D9TestResource("Texture", 1, &info));
    EXPECT_TRUE(info.lost);
    ASSERT_TRUE(D9TestResource("Texture", 2, &info));
    EXPECT_FALSE(info.lost);
    EXPECT_EQ(info.levels, 5u);  // a full chain
    target->Release();
    // A reference to the device's own back buffer counts too.
    D9Surface* backBuffer = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D9_BACKBUFFER_TYPE_MONO, &backBuffer), D9_OK);
    EXPECT_EQ(m_device->Reset(&params), D9_ERR_INVALIDCALL);
    backBuffer->Release();
    // The managed texture is still alive here, which shows that only default-pool references block
    // a reset.
    EXPECT_EQ(m_device->Reset(&params), D9_OK);
    managed->Release();
}

TEST_F(D3d9, InjectedFailuresCountDownAndAreLogged) {
    // The last argument is how many calls fail; the third creation goes through normally.
    D9TestFail("Device.CreateVertexBuffer", D9_ERR_OUTOFVIDEOMEMORY, 2);
    D9VertexBuffer* buffer = nullptr;
    EXPECT_EQ(m_device->CreateVertexBuffer(64, 0, 0, D9_POOL_MANAGED, &buffer), D9_ERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(m_device->CreateVertexBuffer(64, 0, 0, D9_POOL_MANAGED, &buffer), D9_ERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(m_device->CreateVertexBuffer(64, 0, 0, D9_POOL_MANAGED, &buffer), D9_OK);
    std::vector<std::string> calls = D9TestTakeCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "Device.CreateVertexBuffer(64, 0x0, 0x0, 1) -> D9_ERR_OUTOFVIDEOMEMORY");
    // The failed creations used up no number, so the first buffer that exists is VertexBuffer1.
    // The final 1 in the arguments is the managed pool.
    EXPECT_EQ(calls[2], "Device.CreateVertexBuffer(64, 0x0, 0x0, 1) = VertexBuffer1");
    buffer->Release();
}

TEST_F(D3d9, TextureLocksFollowPoolAndLevelRules) {
    D9Texture* managed = nullptr;
    ASSERT_EQ(m_device->CreateTexture(16, 8, 2, 0, D9_FMT_A8R8G8B8, D9_POOL_MANAGED, &managed), D9_OK);
    D9LockedRect locked;
    // Left, top, right and bottom, reaching the far edges of level 1, which is 8x4.
    D9Rect rect = {4, 2, 8, 4};
    ASSERT_EQ(managed->LockRect(1, &locked, &rect, D9_LOCK_NO_DIRTY_UPDATE), D9_OK);
    // The pitch is that of the whole level, 8 texels x 4 bytes, and not the 16 bytes of the locked
    // rectangle's width.
    EXPECT_EQ(locked.pitch, 32);  // level 1 is 8 wide
    // Refused because level 1 is still locked, even though the level itself is valid.
    EXPECT_EQ(managed->LockRect(1, &locked, nullptr, 0), D9_ERR_INVALIDCALL);
    EXPECT_EQ(managed->LockRect(2, &locked, nullptr, 0), D9_ERR_INVALIDCALL);  // past the last level
    managed->UnlockRect(1);
    D9Texture* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture(16, 16, 1, D9_USAGE_RENDERTARGET, D9_FMT_A8R8G8B8, D9_POOL_DEFAULT, &target),
              D9_OK);
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D9_ERR_INVALIDCALL);  // not dynamic
    EXPECT_EQ(target->SetLOD(1), 0u);
    EXPECT_EQ(target->GetLOD(), 0u);  // only managed textures drop levels
    // SetLOD returns the previous value, so 0 here says nothing about the 5 being accepted; GetLOD
    // shows the clamped result.
    EXPECT_EQ(managed->SetLOD(5), 0u);
    EXPECT_EQ(managed->GetLOD(), 1u);  // clamped to the last level
    target->Release();
    managed->Release();
    EXPECT_EQ(D9TestAlive("Texture"), 0);
}

TEST_F(D3d9, ACallOnAReleasedObjectStopsTheTest) {
    D9VertexBuffer* buffer = DynamicBuffer(16);
    buffer->Release();
    void* data;
    // A call through the stale pointer ends the process with the object's logged name in the
    // message, where other misuse only returns an error code. It runs in the death test's child,
    // so the fixture can still tear down here.
    EXPECT_DEATH(buffer->Lock(0, 0, &data, 0), "VertexBuffer1.Lock after its last release");
}

TEST_F(D3d9, ShadersKeepTheirTokensAndAResetUnbindsThemAndForgetsStates) {
    // No length is passed to CreateVertexShader, so the copy has to stop at the end token
    // 0x0000FFFF and include it: three words are kept and 0x7 is not.
    const uint32_t tokens[] = {0xFFFE0101, 0x1, 0x0000FFFF, 0x7};  // the last word is past the end
    D9VertexShader* shader = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(tokens, &shader), D9_OK);
    EXPECT_EQ(D9TestShaderTokens("VertexShader", 1), (std::vector<uint32_t>{0xFFFE0101, 0x1, 0x0000FFFF}));
    ASSERT_EQ(m_device->SetVertexShader(shader), D9_OK);
    ASSERT_EQ(m_device->SetSamplerState(3, 6, 2), D9_OK);
    EXPECT_EQ(m_device->SetSamplerState(3, 14, 2), D9_ERR_INVALIDCALL);
    const float value[4] = {1, 2, 3, 4};
    ASSERT_EQ(m_device->SetVertexShaderConstantF(255, value, 1), D9_OK);
    // Register 255 is the last one, so a count of 2 starting there would run past the end.
    EXPECT_EQ(m_device->SetVertexShaderConstantF(255, value, 2), D9_ERR_INVALIDCALL);
    D9TestDeviceState s{};
    ASSERT_TRUE(D9TestDevice(&s));
    // The state holds the shader's number, with 0 for none bound.
    EXPECT_EQ(s.vertexShader, 1);
    EXPECT_TRUE(s.samplerStateSet[3][6]);
    EXPECT_EQ(s.samplerStates[3][6], 2u);
    EXPECT_EQ(s.vsConstants[255][3], 4.0f);
    // The test gives up its reference while the shader is still bound; the reset that follows is
    // what clears the binding.
    shader->Release();
    ASSERT_EQ(m_device->Reset(&m_params), D9_OK);
    ASSERT_TRUE(D9TestDevice(&s));
    EXPECT_EQ(s.vertexShader, 0);
    EXPECT_FALSE(s.samplerStateSet[3][6]);
}

TEST_F(D3d9, DrawsFromMemoryNeedASceneAndKeepTheirVertices) {
    const float line[2][3] = {{0, 0, 0}, {1, 1, 0}};
    // Refused because no scene is open; the same call succeeds after BeginScene.
    EXPECT_EQ(m_device->DrawPrimitiveUP(D9_PT_LINELIST, 1, line, 12), D9_ERR_INVALIDCALL);
    ASSERT_EQ(m_device->BeginScene(), D9_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D9_PT_LINELIST, 1, line, 12), D9_OK);
    ASSERT_EQ(m_device->EndScene(), D9_OK);
    const std::vector<D9TestUpDraw> draws = D9TestTakeUpDraws();
    ASSERT_EQ(draws.size(), 1u);
    // One line has two vertices of 12 bytes each. The single recorded draw is the accepted one, as
    // the refused call leaves no vertices behind.
    EXPECT_EQ(draws[0].vertices.size(), 24u);
    EXPECT_EQ(D9TestCallsStarting("Device.DrawPrimitiveUP").back(), "Device.DrawPrimitiveUP(2, 1, 12)");
}

// Uses TEST and not the fixture, so no machine is installed for it. The output pointer must remain
// null after the failed load.
TEST(D3d9Library, NothingLoadsWithoutAMachine) {
    D9Library* library = nullptr;
    EXPECT_NE(D9LibraryLoad("d3d9.dll", &library), D9_OK);
    EXPECT_EQ(library, nullptr);
}
