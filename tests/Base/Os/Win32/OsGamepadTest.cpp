/*
 * Drives the gamepad layer through a virtual SDL pad and checks the state it reports for sticks,
 * buttons, triggers and unplugging. A test plugs the pad in, sets raw axes or buttons on the
 * joystick and pumps, because the new values reach OsInputGamepadRead through SDL's event
 * handling. The tests that plug in a pad run in a child process, so one test's pad and SDL state
 * cannot reach the next.
 */
#include "Base/Os/Win32/OsGamepad.h"

#include <gtest/gtest.h>

#include "Base/Os/Win32/OsInput.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "support/InChild.h"

// Gamepads through SDL's virtual controller, which SDL reads like a real one. Values are
// set in SDL's conventions (y grows downwards, triggers span their whole axis).

namespace {

// Handles the waiting messages and then throws away the input events they produced, since these
// tests look at the pad's state and not at the queue.
void Pump() {
    bool quit = false;
    while (OsPumpOneMessage(&quit)) {
    }
    OsInputEvent event;
    while (OsInputPopEvent(&event)) {
    }
}

// The headless drivers are chosen first, before SDL is used. The checks are EXPECT and not ASSERT,
// because a failed ASSERT returns without a value and so does not compile in a function that
// returns one.
SdlEvents::VirtualPad Plug() {
    SdlEvents::UseHeadlessDrivers();
    EXPECT_EQ(OsInputGamepadState(0), 2u);
    SdlEvents::VirtualPad pad = SdlEvents::AttachPad();
    EXPECT_NE(pad.joystick, nullptr);
    Pump();
    return pad;
}

struct StickCase {
    const char* name;
    int16_t x, y;  // the controller API's values: y up
    float wantX, wantY;
};

// The wanted values fit a dead zone of 24% of full travel, with the remainder stretched to 0..1:
// 8000/32767 is 0.2441, and (0.2441 - 0.24) / 0.76 is 0.0055. The zone is measured on the length
// of the vector, so (5000, 5000), about 7071 long, is still below the limit of about 7864. In a
// corner the length is held at 1, which gives 0.7071 per axis.
constexpr StickCase STICK_CASES[] = {
    {"just past the dead zone", 8000, 0, 0.0055f, 0.0f},
    {"inside it", 7000, 0, 0.0f, 0.0f},
    {"inside it on a diagonal", 5000, 5000, 0.0f, 0.0f},
    {"pushed into a corner", 32767, 32767, 0.7071f, 0.7071f},
    {"fully left", -32768, 0, -1.0f, 0.0f},
    {"fully up", 0, 32767, 0.0f, 1.0f},
    {"half down", 0, -16384, 0.0f, -0.3421f},
};

TEST(OsGamepad, SticksHaveARadialDeadZone) {
    EXPECT_IN_CHILD({
        SdlEvents::VirtualPad pad = Plug();
        for (const StickCase& c : STICK_CASES) {
            SCOPED_TRACE(c.name);
            SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTX, c.x);
            // The complement turns y up into y down and stays in range: -32768 becomes 32767,
            // while negating it would give 32768, which int16_t cannot hold.
            SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTY, (int16_t)~c.y);
            SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_RIGHTX, c.x);
            SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_RIGHTY, (int16_t)~c.y);
            Pump();
            OsInputGamepad state;
            ASSERT_TRUE(OsInputGamepadRead(0, &state));
            EXPECT_NEAR(state.leftX, c.wantX, 0.0005f);
            EXPECT_NEAR(state.leftY, c.wantY, 0.0005f);
            // Both sticks got the same raw values, so exact equality shows that they share one
            // dead zone and one scale.
            EXPECT_EQ(state.rightX, state.leftX);
            EXPECT_EQ(state.rightY, state.leftY);
            EXPECT_EQ(state.buttons, 0u);
        }
    });
}

struct ButtonCase {
    SDL_GameControllerButton button;
    uint32_t bit;
};

constexpr ButtonCase BUTTON_CASES[] = {
    {SDL_CONTROLLER_BUTTON_A, OS_INPUT_PAD_A},
    {SDL_CONTROLLER_BUTTON_B, OS_INPUT_PAD_B},
    {SDL_CONTROLLER_BUTTON_X, OS_INPUT_PAD_X},
    {SDL_CONTROLLER_BUTTON_Y, OS_INPUT_PAD_Y},
    {SDL_CONTROLLER_BUTTON_START, OS_INPUT_PAD_START},
    {SDL_CONTROLLER_BUTTON_BACK, OS_INPUT_PAD_BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, OS_INPUT_PAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, OS_INPUT_PAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, OS_INPUT_PAD_LEFT_STICK},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, OS_INPUT_PAD_RIGHT_STICK},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, OS_INPUT_PAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, OS_INPUT_PAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, OS_INPUT_PAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, OS_INPUT_PAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_GUIDE, 0},  // the controller API never reports it
};

TEST(OsGamepad, ButtonsAndTriggersInTheProgramsLayout) {
    EXPECT_IN_CHILD({
        SdlEvents::VirtualPad pad = Plug();
        OsInputGamepad state;
        for (const ButtonCase& c : BUTTON_CASES) {
            SCOPED_TRACE(c.button);
            SDL_JoystickSetVirtualButton(pad.joystick, c.button, 1);
            Pump();
            ASSERT_TRUE(OsInputGamepadRead(0, &state));
            // Compares the whole word, so a stray bit fails too. The release below is not pumped
            // on its own: the next iteration's Pump delivers it with the next press, and a button
            // still held would show up here.
            EXPECT_EQ(state.buttons, c.bit);
            SDL_JoystickSetVirtualButton(pad.joystick, c.button, 0);
        }
        // A full pull, and the smallest pull that registers at all.
        SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
        SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768 + 260);
        Pump();
        ASSERT_TRUE(OsInputGamepadRead(0, &state));
        EXPECT_EQ(state.leftTrigger, 1.0f);
        EXPECT_EQ(state.rightTrigger, 1.0f / 255.0f);
        EXPECT_EQ(state.buttons, OS_INPUT_PAD_LEFT_TRIGGER | OS_INPUT_PAD_RIGHT_TRIGGER);
    });
}

// The same state variable is reused on purpose. It still holds A and a full left stick when the
// pad is gone, so the zero checks show that a failed read overwrites it. The pad attached
// afterwards takes index 0 again.
TEST(OsGamepad, AnUnpluggedPadReadsAbsentAndComesBackWithNothingHeld) {
    EXPECT_IN_CHILD({
        SdlEvents::VirtualPad pad = Plug();
        OsInputGamepad state;
        EXPECT_FALSE(OsInputGamepadRead(1, &state));
        SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, 1);
        SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        Pump();
        ASSERT_TRUE(OsInputGamepadRead(0, &state));
        EXPECT_EQ(state.buttons, OS_INPUT_PAD_A);

        // Unplugged while A is held: the pad reads absent and zeroed, so the event loop's
        // comparison with a zero state releases A before it reports the pad gone.
        SdlEvents::DetachPad(pad);
        Pump();
        EXPECT_FALSE(OsInputGamepadRead(0, &state));
        EXPECT_EQ(state.buttons, 0u);
        EXPECT_EQ(state.leftX, 0.0f);

        pad = SdlEvents::AttachPad();
        Pump();
        ASSERT_TRUE(OsInputGamepadRead(0, &state));
        EXPECT_EQ(state.buttons, 0u);
        EXPECT_EQ(state.leftX, 0.0f);
    });
}

TEST(OsGamepad, IndexBeyondTheFourPadsIsFatal) {
    OsInputGamepad state;
    // The limit itself is the first index out of range, and the check comes before a pad is looked
    // for, as none is attached here.
    EXPECT_DEATH(OsInputGamepadRead(OS_INPUT_MAX_GAMEPADS, &state), "Assertion: index < OS_INPUT_MAX_GAMEPADS\n");
    EXPECT_DEATH(OsInputGamepadState(OS_INPUT_MAX_GAMEPADS), "Assertion: index < OS_INPUT_MAX_GAMEPADS\n");
}

}  // namespace
