/*
 * Keeps at most one controller open through SDL and turns its raw readings into values from -1 to
 * 1. Set-up allocates a single record, takes the dead zone and scans for controllers; added and
 * removed events then fill or empty the record's slot. Each query fetches the open controller
 * first and falls back to a neutral answer without one. Stick readings pass through normalising
 * and then the dead zone, while triggers are only normalised. Nothing is opened before
 * gamepad_setup has made the record.
 */
#include "input/gamepad.h"

#include "engine/config.h"
#include "engine/engine.h"

namespace {

struct gamepad_record {
    SDL_Gamepad* pad;
    SDL_JoystickID id;
    float deadzone;
};

// Null until set-up. A record whose pad is null means set up, but with no controller open.
gamepad_record* gamepad = nullptr;

constexpr const char* GAMEPAD_NO_NAME = "No controller";
constexpr const char* GAMEPAD_NO_TYPE = "none";

SDL_Gamepad* gamepad_active() { return gamepad ? gamepad->pad : nullptr; }

const char* gamepad_name_of(SDL_Gamepad* pad) {
    const char* name = SDL_GetGamepadName(pad);
    return name ? name : "Unnamed controller";
}

const char* gamepad_type_of(SDL_Gamepad* pad) {
    const char* type = SDL_GetGamepadStringForType(SDL_GetGamepadType(pad));
    return type ? type : "unknown";
}

// Opens every connected controller in SDL's order; the first that opens
// becomes active and the others are logged as ignored.
void gamepad_scan() {
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    if (!ids) return;
    for (int i = 0; i < count; i++) gamepad_open(ids[i]);
    // The id array from SDL_GetGamepads belongs to the caller.
    SDL_free(ids);
}

bool gamepad_is_trigger(SDL_GamepadAxis axis) {
    return axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER || axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER;
}

}  // namespace

float _gamepad_clamp_deadzone(float setting) {
    if (!(setting > 0.0f)) return 0.0f;
    if (setting > GAMEPAD_DEADZONE_MAX) return GAMEPAD_DEADZONE_MAX;
    return setting;
}

bool gamepad_setup() {
    if (gamepad) return true;
    gamepad = static_cast<gamepad_record*>(SDL_calloc(1, sizeof(gamepad_record)));
    if (!gamepad) {
        return engine_error("[GAMEPAD] Memory allocation failed, error: %s", SDL_GetError());
    }
    // The setting is read only here, so a later change takes effect after a clean-up and a new
    // set-up.
    gamepad->deadzone = _gamepad_clamp_deadzone(cfg_get_gamepad_deadzone());
    // Must follow the allocation, because gamepad_open does nothing without a record. Finding no
    // controller is not a failure.
    gamepad_scan();
    if (!gamepad->pad) SDL_Log("[GAMEPAD] No controller connected");
    return true;
}

void gamepad_cleanup() {
    if (!gamepad) return;
    if (gamepad->pad) SDL_CloseGamepad(gamepad->pad);
    SDL_free(gamepad);
    gamepad = nullptr;
}

void gamepad_open(SDL_JoystickID id) {
    if (!gamepad) return;
    if (gamepad->pad) {
        // The scan and an added event can both offer the same controller, so a repeat of the
        // active id returns without the "additional controller" message.
        if (id == gamepad->id) return;
        SDL_Log("[GAMEPAD] Ignoring additional controller %" SDL_PRIu32 ", %s is already active",
                id, gamepad_name_of(gamepad->pad));
        return;
    }
    SDL_Gamepad* pad = SDL_OpenGamepad(id);
    if (!pad) {
        SDL_LogWarn(SDL_LOG_CATEGORY_INPUT,
                    "[GAMEPAD] Could not open controller %" SDL_PRIu32 ", error: %s", id,
                    SDL_GetError());
        return;
    }
    gamepad->pad = pad;
    gamepad->id = id;
    SDL_Log("[GAMEPAD] Connected: %s (%s)", gamepad_name_of(pad), gamepad_type_of(pad));
}

void gamepad_handle_added(SDL_JoystickID id) {
    if (gamepad) gamepad_open(id);
}

void gamepad_handle_removed(SDL_JoystickID id) {
    // Controllers that were ignored are not open here, so their removal changes nothing.
    if (!gamepad || !gamepad->pad || id != gamepad->id) return;
    SDL_Log("[GAMEPAD] Disconnected: %s", gamepad_name_of(gamepad->pad));
    SDL_CloseGamepad(gamepad->pad);
    // The slot has to be empty before the scan, since gamepad_open turns down every candidate
    // while a pad is set. The scan lets a controller that was ignored earlier take over.
    gamepad->pad = nullptr;
    gamepad->id = 0;
    gamepad_scan();
}

bool gamepad_connected() { return gamepad_active() != nullptr; }

const char* gamepad_name() {
    SDL_Gamepad* pad = gamepad_active();
    return pad ? gamepad_name_of(pad) : GAMEPAD_NO_NAME;
}

const char* gamepad_type_name() {
    SDL_Gamepad* pad = gamepad_active();
    return pad ? gamepad_type_of(pad) : GAMEPAD_NO_TYPE;
}

float gamepad_deadzone() { return gamepad ? gamepad->deadzone : 0.0f; }

bool gamepad_has_button(SDL_GamepadButton button) {
    SDL_Gamepad* pad = gamepad_active();
    return pad && SDL_GamepadHasButton(pad, button);
}

bool gamepad_button(SDL_GamepadButton button) {
    SDL_Gamepad* pad = gamepad_active();
    return pad && SDL_GetGamepadButton(pad, button);
}

SDL_GamepadButtonLabel gamepad_button_label(SDL_GamepadButton button) {
    SDL_Gamepad* pad = gamepad_active();
    return pad ? SDL_GetGamepadButtonLabel(pad, button) : SDL_GAMEPAD_BUTTON_LABEL_UNKNOWN;
}

bool gamepad_has_axis(SDL_GamepadAxis axis) {
    SDL_Gamepad* pad = gamepad_active();
    return pad && SDL_GamepadHasAxis(pad, axis);
}

int16_t gamepad_axis_raw(SDL_GamepadAxis axis) {
    SDL_Gamepad* pad = gamepad_active();
    return pad ? SDL_GetGamepadAxis(pad, axis) : 0;
}

float gamepad_axis(SDL_GamepadAxis axis) {
    const int16_t raw = gamepad_axis_raw(axis);
    // Triggers return before the dead zone is applied, so even a light pull gives a value above 0.
    if (gamepad_is_trigger(axis)) return gamepad_trigger_normalise(raw);
    return gamepad_axis_deadzone(gamepad_axis_normalise(raw), gamepad_deadzone());
}

void gamepad_left_stick(float* x, float* y) {
    gamepad_stick(SDL_GAMEPAD_AXIS_LEFTX, SDL_GAMEPAD_AXIS_LEFTY, x, y);
}

void gamepad_right_stick(float* x, float* y) {
    gamepad_stick(SDL_GAMEPAD_AXIS_RIGHTX, SDL_GAMEPAD_AXIS_RIGHTY, x, y);
}

bool gamepad_rumble(uint16_t low, uint16_t high, uint32_t milliseconds) {
    SDL_Gamepad* pad = gamepad_active();
    return pad && SDL_RumbleGamepad(pad, low, high, milliseconds);
}

float gamepad_axis_normalise(int16_t raw) {
    // The raw range is lopsided: -32768 / 32767 falls just below -1, and the clamp brings it back.
    return SDL_clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

float gamepad_trigger_normalise(int16_t raw) {
    if (raw <= 0) return 0.0f;
    const float value = static_cast<float>(raw) / 32767.0f;
    return value < 1.0f ? value : 1.0f;
}

// Rescales what lies beyond the dead zone so that output starts at 0 at its edge and still reaches
// 1. With a dead zone of 0.2, 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, and -0.6 becomes -0.5.
float gamepad_axis_deadzone(float value, float deadzone) {
    // Keeps the divisor below from reaching zero.
    if (deadzone >= 1.0f) return 0.0f;
    const float a = SDL_fabsf(value);
    if (!(a > deadzone)) return 0.0f;
    const float r = (a - deadzone) / (1.0f - deadzone);
    return value < 0.0f ? -r : r;
}

// Applies the dead zone to the stick's length instead of to each axis, which keeps its direction.
// With a dead zone of 0.2, (0.3, 0.4) has length 0.5 and scale 0.375, giving (0.225, 0.3).
void gamepad_stick_deadzone(float x, float y, float deadzone, float* out_x, float* out_y) {
    float m = SDL_sqrtf(x * x + y * y);
    // A corner such as (1, 1) has length 1.41, so it is pulled back to the unit circle, about
    // (0.71, 0.71).
    if (m > 1.0f) {
        x /= m;
        y /= m;
        m = 1.0f;
    }
    // With a dead zone of 0, a centred stick also ends here, which avoids dividing by a zero
    // length below.
    if (!(deadzone < m) || deadzone >= 1.0f) {
        *out_x = 0.0f;
        *out_y = 0.0f;
        return;
    }
    const float r = (m - deadzone) / (1.0f - deadzone);
    *out_x = x / m * r;
    *out_y = y / m * r;
}

void gamepad_stick(SDL_GamepadAxis x_axis, SDL_GamepadAxis y_axis, float* out_x, float* out_y) {
    const float deadzone = gamepad_deadzone();
    gamepad_stick_deadzone(gamepad_axis_normalise(gamepad_axis_raw(x_axis)),
                           gamepad_axis_normalise(gamepad_axis_raw(y_axis)), deadzone, out_x,
                           out_y);
}
