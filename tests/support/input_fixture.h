// Shared by the input and gamepad unit tests: SDL's gamepad subsystem with
// the settings defaults, captured log lines, and virtual gamepads whose
// events reach the modules in the engine's order.
#pragma once

#include <gtest/gtest.h>
#include <SDL3/SDL.h>

#include <string>
#include <vector>

#include "engine/config.h"
#include "input/gamepad.h"
#include "input/input.h"

// A gamepad-typed virtual joystick with every button and axis, or with the
// ones of the masks (bits by SDL_GamepadButton and SDL_GamepadAxis).
class virtual_pad {
public:
    struct rumble_record {
        int calls = 0;
        Uint16 low = 0;
        Uint16 high = 0;
        bool accept = true;
    };

    explicit virtual_pad(const char* name, rumble_record* rumble = nullptr, Uint32 button_mask = 0,
                         Uint32 axis_mask = 0) {
        SDL_VirtualJoystickDesc desc;
        SDL_INIT_INTERFACE(&desc);
        desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
        desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
        desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
        desc.button_mask = button_mask;
        desc.axis_mask = axis_mask;
        desc.name = name;
        if (rumble) {
            desc.userdata = rumble;
            desc.Rumble = [](void* userdata, Uint16 low, Uint16 high) {
                auto* record = static_cast<rumble_record*>(userdata);
                record->calls++;
                record->low = low;
                record->high = high;
                return record->accept;
            };
        }
        id = SDL_AttachVirtualJoystick(&desc);
        joystick = SDL_OpenJoystick(id);
    }
    ~virtual_pad() { detach(); }
    virtual_pad(const virtual_pad&) = delete;
    virtual_pad& operator=(const virtual_pad&) = delete;

    void detach() {
        if (!id) return;
        SDL_CloseJoystick(joystick);
        SDL_DetachVirtualJoystick(id);
        joystick = nullptr;
        id = 0;
    }
    // Both address the joystick's own buttons and axes, which are the
    // gamepad's only on a pad made without masks.
    // SDL maps a virtual trigger's full range -32768 to 32767 onto the
    // gamepad's 0 to 32767, so trigger values here are virtual ones.
    void set_axis(SDL_GamepadAxis axis, Sint16 value) {
        SDL_SetJoystickVirtualAxis(joystick, axis, value);
    }
    void set_button(SDL_GamepadButton button, bool down) {
        SDL_SetJoystickVirtualButton(joystick, button, down);
    }

    SDL_JoystickID id = 0;
    SDL_Joystick* joystick = nullptr;
};

class input_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_GetLogOutputFunction(&previous_output, &previous_userdata);
        SDL_SetLogOutputFunction(
            [](void* userdata, int, SDL_LogPriority, const char* message) {
                static_cast<std::vector<std::string>*>(userdata)->push_back(message);
            },
            &messages);
        SDL_SetLogPriority(SDL_LOG_CATEGORY_INPUT, SDL_LOG_PRIORITY_WARN);
        ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
        int count = 0;
        SDL_free(SDL_GetGamepads(&count));
        if (count > 0) GTEST_SKIP() << "a real controller is connected";
        ASSERT_TRUE(cfg_setup());
        cfg_set_defaults();
    }

    void TearDown() override {
        input_cleanup();
        gamepad_cleanup();
        _input_set_keyboard_state(nullptr);
        cfg_cleanup();
        SDL_Quit();
        SDL_ResetLogPriorities();
        SDL_SetLogOutputFunction(previous_output, previous_userdata);
    }

    // Engine start-up order: the gamepad first, then the input module.
    void start_modules() {
        ASSERT_TRUE(gamepad_setup());
        ASSERT_TRUE(input_setup());
    }

    // Polls SDL's queue and hands each event on as the engine does: first to
    // the input module, then gamepad hot-plug to the gamepad module.
    void pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            input_handle_event(&event);
            if (event.type == SDL_EVENT_GAMEPAD_ADDED) gamepad_handle_added(event.gdevice.which);
            if (event.type == SDL_EVENT_GAMEPAD_REMOVED) {
                gamepad_handle_removed(event.gdevice.which);
            }
        }
    }

    int count_messages(const std::string& text) const {
        int n = 0;
        for (const std::string& m : messages) n += m == text ? 1 : 0;
        return n;
    }

    std::vector<std::string> messages;

private:
    SDL_LogOutputFunction previous_output = nullptr;
    void* previous_userdata = nullptr;
};
