#include "Game/Cinematic/Cli/CiCli.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "TvContentIds.h"
#include "support/FakeGameServer.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

// A cinematic from the scripted game server through the real network client, protocol stubs
// and modules: the camera script of the test archive arrives in pieces, a character is bound,
// the script begins and its track plays; the camera follows its keys frame by frame, the
// cinematic window's notifications go out, a skip request reaches the server, and the end
// message ends the cinematic after its last marker.

namespace {

std::vector<uint32_t> s_notes;

// The game view and the cinematic window: answers the camera query (a camera 100 units along
// +x of the origin) and records the rest.
void TestView(const FrameMsgHdr* hdr, void* p1, void*) {
    if (hdr->msgId < 0x10000000) return;  // the frame's own messages
    s_notes.push_back(hdr->msgId);
    if (hdr->msgId != CI_CLI_MSG_CAMERA_QUERY) return;
    CiCliCameraQueryMsg* query = (CiCliCameraQueryMsg*)p1;
    const float position[3] = {100, 0, 0};
    for (int i = 0; i < 3; ++i) {
        query->position[i] = position[i];
        query->lookAt[i] = 0;
    }
    *query->fov = 1;
}

std::vector<uint8_t> ArchiveScript(uint32_t fileId) {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    return archive.Read(fileId, 0);
}

}  // namespace

TEST(CiCliSession, PlaysTheCameraScriptFromTheServerToItsEnd) {
    EXPECT_IN_CHILD({
        std::vector<uint8_t> script = ArchiveScript(TvContent::CINEMATIC_CAMERA);
        ASSERT_GT(script.size(), 100u);
        FakeGameServer server;
        FrameTestCoreStart();
        uint32_t view = FrameCreate(0, 0, 0, TestView, nullptr, nullptr);
        for (uint32_t id : {CI_CLI_MSG_CAMERA_QUERY, CI_CLI_MSG_BEGIN, CI_CLI_MSG_END, CI_CLI_MSG_SKIP_COUNT})
            FrameSubscribeMsg(view, id);
        ASSERT_TRUE(server.Connect());

        // In pieces of 40 bytes, then the empty piece that builds the script.
        for (size_t at = 0; at < script.size(); at += 40) {
            size_t n = script.size() - at < 40 ? script.size() - at : 40;
            ASSERT_TRUE(server.Send(0x104, {FakeGameBytes(std::string((const char*)script.data() + at, n))}));
        }
        ASSERT_TRUE(server.Send(0x104, {FakeGameBytes("")}));
        ASSERT_TRUE(server.Send(0x102, {1u, 30u, u"Ann"}));
        ASSERT_TRUE(server.Send(0x103, {}));
        ASSERT_TRUE(server.Send(0x100, {1u}));
        ASSERT_TRUE(server.Send(0xff, {2u, 3u}));
        ASSERT_TRUE(server.Sync());
        EXPECT_EQ(CiCliIsActive(), 1u);
        EXPECT_EQ(s_notes, (std::vector<uint32_t>{CI_CLI_MSG_CAMERA_QUERY, CI_CLI_MSG_BEGIN, CI_CLI_MSG_CAMERA_QUERY,
                                                  CI_CLI_MSG_SKIP_COUNT}));

        // Half-way between the keys at 170 and -170 degrees the camera stands at 180 (the
        // short way round), 300 units from the look-at point at position token 2, pitched -20
        // degrees.
        float position[3], lookAt[3], fov;
        uint32_t flags = 0;
        CiCliGetCamera(0.5f, position, lookAt, &fov, &flags);
        EXPECT_EQ(lookAt[0], 500);
        EXPECT_EQ(lookAt[1], 600);
        float yaw = std::atan2(position[1] - lookAt[1], position[0] - lookAt[0]);
        EXPECT_NEAR(std::cos(yaw), -1.0, 1e-4);
        EXPECT_NEAR(std::hypot(position[0] - lookAt[0], position[1] - lookAt[1]), 300 * std::cos(20 * 3.1415927 / 180),
                    1e-2);
        // A third of the way from the 20-degree key to the 127-degree one.
        EXPECT_NEAR(fov, (20 + 107.0 / 3) * 3.1415927 / 180, 1e-5);

        CiCliRequestSkip();
        FakeGameMessage sent;
        ASSERT_TRUE(server.RecvId(0x63, &sent));

        // The end message waits for the last marker at 4 s.
        ASSERT_TRUE(server.Send(0x105, {}));
        ASSERT_TRUE(server.Sync());
        CiCliGetCamera(3.0f, position, lookAt, &fov, &flags);
        EXPECT_EQ(flags & 1, 0u);
        EXPECT_EQ(CiCliIsActive(), 1u);
        CiCliGetCamera(0.6f, position, lookAt, &fov, &flags);
        EXPECT_EQ(flags & 1, 1u);
        EXPECT_EQ(CiCliIsActive(), 0u);
        EXPECT_EQ(s_notes.back(), CI_CLI_MSG_END);
        FrameTestCoreStop();
    });
}
