/*
 * Turns binding text into small tables of keys, buttons and axis directions, and answers whether
 * an action was pressed or is held. Presses come from events: a match sets two flags on the
 * action, one cleared at the start of a frame and one at the end of a fixed step, and
 * input_pressed reads the one that suits the moment. Holding is not stored; input_held asks the
 * keyboard and the gamepad each time. All of this state sits in one record that input_setup
 * allocates, and without it the hooks do nothing and the press and held queries answer false.
 */
#include "input/input.h"

#include <string_view>

#include "engine/config.h"
#include "engine/engine.h"
#include "input/gamepad.h"

// Rows must stay in the order of input_action, because an action's number is its index here.
const input_action_def input_actions[INPUT_ACTION_COUNT] = {
    {"left", "Left, A, pad:dpleft, pad:leftx-"},
    {"right", "Right, D, pad:dpright, pad:leftx+"},
    {"up", "Up, W, pad:dpup, pad:lefty-"},
    {"down", "Down, S, pad:dpdown, pad:lefty+"},
    {"jump", "Space, Z, pad:a"},
    {"run", "Left Shift, X, pad:x"},
    {"attack", "J, C, pad:b"},
    {"pause", "P, pad:start"},
};

namespace {

// Covers SDL's four stick axes and two triggers, numbered 0 to 5.
constexpr int32_t INPUT_AXIS_COUNT = 6;
constexpr std::string_view INPUT_PAD_PREFIX = "pad:";

struct input_action_state {
    input_binding bindings[INPUT_MAX_BINDINGS];
    int32_t count;
    // Both flags are set together but cleared at different times, so frame code and fixed-step
    // code each see the press.
    bool pressed_frame;
    bool pressed_step;
};

struct input_record {
    input_action_state actions[INPUT_ACTION_COUNT];
    // Whether each axis was past the threshold at its last event; the second index is 0 for the
    // negative direction and 1 for the positive.
    bool axis_past[INPUT_AXIS_COUNT][2];
    bool in_fixed_step;
};

input_record* input = nullptr;

// Kept outside the record, so a replacement survives input_cleanup and a new input_setup.
input_keyboard_state_fn input_keyboard_state = SDL_GetKeyboardState;

bool input_is_trigger(SDL_GamepadAxis axis) {
    return axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER || axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER;
}

// The cast stops bytes above 127 from reaching SDL_isspace as negative numbers where char is
// signed.
bool input_is_blank(char c) { return SDL_isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view input_trim(std::string_view item) {
    while (!item.empty() && input_is_blank(item.front())) item.remove_prefix(1);
    while (!item.empty() && input_is_blank(item.back())) item.remove_suffix(1);
    return item;
}

// Copies at most INPUT_ITEM_SIZE - 1 characters of text into a terminated buffer.
void input_copy_item(std::string_view text, char (&buffer)[INPUT_ITEM_SIZE]) {
    const size_t length = SDL_min(text.size(), sizeof(buffer) - 1);
    SDL_memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

bool input_binding_matches(const input_binding& binding, uint32_t kind, uint32_t code,
                           int32_t direction) {
    return binding.kind == kind && binding.code == code && binding.direction == direction;
}

// Presses every action with a binding of this kind, code and direction.
void input_press_matching(uint32_t kind, uint32_t code, int32_t direction) {
    for (input_action_state& state : input->actions) {
        for (int32_t i = 0; i < state.count; i++) {
            if (input_binding_matches(state.bindings[i], kind, code, direction)) {
                state.pressed_frame = true;
                state.pressed_step = true;
                break;
            }
        }
    }
}

bool input_axis_past(float value, int32_t direction) {
    // Multiplying by the direction lets one comparison serve both sides: -0.7 with direction -1
    // gives 0.7, which is past 0.5. Exactly 0.5 does not count.
    return static_cast<float>(direction) * value > INPUT_AXIS_THRESHOLD;
}

void input_handle_axis(uint8_t axis, int16_t raw) {
    if (axis >= INPUT_AXIS_COUNT) return;
    const float value = _input_axis_value(static_cast<SDL_GamepadAxis>(axis), raw);
    // Both directions are checked on every event, so a jump from full left to full right releases
    // one side and presses the other at once.
    for (int32_t direction : {-1, 1}) {
        const bool past = input_axis_past(value, direction);
        bool& was_past = input->axis_past[axis][direction > 0 ? 1 : 0];
        // Only the crossing presses. Readings of 0.3, 0.6, 0.8, 0.2 and 0.6 give two presses, at
        // each 0.6.
        if (past && !was_past) input_press_matching(INPUT_BINDING_AXIS, axis, direction);
        was_past = past;
    }
}

bool input_key_down(SDL_Scancode scancode) {
    int count = 0;
    const bool* keys = input_keyboard_state(&count);
    // The count is checked before indexing, since the source decides how long its array is.
    return keys && static_cast<int>(scancode) < count && keys[scancode];
}

bool input_binding_held(const input_binding& binding) {
    switch (binding.kind) {
        case INPUT_BINDING_KEY:
            return input_key_down(static_cast<SDL_Scancode>(binding.code));
        case INPUT_BINDING_BUTTON:
            return gamepad_button(static_cast<SDL_GamepadButton>(binding.code));
        case INPUT_BINDING_AXIS: {
            const auto axis = static_cast<SDL_GamepadAxis>(binding.code);
            return input_axis_past(_input_axis_value(axis, gamepad_axis_raw(axis)),
                                   binding.direction);
        }
        default:
            return false;
    }
}

}  // namespace

bool _input_action_valid(int32_t action) { return action >= 0 && action < INPUT_ACTION_COUNT; }

float _input_axis_value(SDL_GamepadAxis axis, int16_t raw) {
    if (input_is_trigger(axis)) return gamepad_trigger_normalise(raw);
    return gamepad_axis_deadzone(gamepad_axis_normalise(raw), gamepad_deadzone());
}

const bool* input_keyboard(int* numkeys) { return input_keyboard_state(numkeys); }

void _input_set_keyboard_state(input_keyboard_state_fn source) {
    input_keyboard_state = source ? source : SDL_GetKeyboardState;
}

// Tries the forms in turn: a key name without the "pad:" prefix, a stick axis ending in a sign, a
// button, then a trigger. `out` is written only on success.
bool _input_parse_entry(const char* item, input_binding* out) {
    const std::string_view text(item);
    if (text.size() >= static_cast<size_t>(INPUT_ITEM_SIZE)) return false;
    if (SDL_strncasecmp(item, INPUT_PAD_PREFIX.data(), INPUT_PAD_PREFIX.size()) != 0) {
        const SDL_Scancode scancode = SDL_GetScancodeFromName(item);
        if (scancode == SDL_SCANCODE_UNKNOWN) return false;
        *out = {INPUT_BINDING_KEY, static_cast<uint32_t>(scancode), 0};
        return true;
    }
    const std::string_view rest = text.substr(INPUT_PAD_PREFIX.size());
    // A stick axis needs its sign: "pad:leftx-" becomes axis leftx with direction -1, while
    // "pad:leftx" is refused further down. A trigger with a sign is refused here.
    if (!rest.empty() && (rest.back() == '+' || rest.back() == '-')) {
        char name[INPUT_ITEM_SIZE];
        // SDL needs a terminated name without the sign, hence the copy.
        input_copy_item(rest.substr(0, rest.size() - 1), name);
        const SDL_GamepadAxis axis = SDL_GetGamepadAxisFromString(name);
        if (axis == SDL_GAMEPAD_AXIS_INVALID || input_is_trigger(axis)) return false;
        *out = {INPUT_BINDING_AXIS, static_cast<uint32_t>(axis), rest.back() == '+' ? 1 : -1};
        return true;
    }
    const char* name = item + INPUT_PAD_PREFIX.size();
    const SDL_GamepadButton button = SDL_GetGamepadButtonFromString(name);
    if (button != SDL_GAMEPAD_BUTTON_INVALID) {
        *out = {INPUT_BINDING_BUTTON, static_cast<uint32_t>(button), 0};
        return true;
    }
    const SDL_GamepadAxis axis = SDL_GetGamepadAxisFromString(name);
    // An invalid axis is not a trigger either, so this one test refuses unknown names and unsigned
    // stick axes.
    if (!input_is_trigger(axis)) return false;
    *out = {INPUT_BINDING_AXIS, static_cast<uint32_t>(axis), 1};
    return true;
}

// Splits on commas and stores what it recognises, up to `max`. "Left,, Foo, A" stores two bindings
// and counts one skip: the empty piece is passed over silently and Foo is unknown. Null text
// counts as empty. A repeated item takes a slot each time.
int32_t _input_parse(const char* text, input_binding* out, int32_t max, int32_t* skipped) {
    int32_t stored = 0;
    int32_t skips = 0;
    std::string_view rest(text ? text : "");
    while (true) {
        const size_t comma = rest.find(',');
        // Without a comma, find gives npos and substr takes all that remains.
        const std::string_view item = input_trim(rest.substr(0, comma));
        if (!item.empty()) {
            char buffer[INPUT_ITEM_SIZE];
            input_copy_item(item, buffer);
            input_binding binding{};
            // The length test uses the full item, because the copy in the buffer has already been
            // cut to fit and would pass as shorter text.
            if (item.size() >= sizeof(buffer) || !_input_parse_entry(buffer, &binding)) {
                SDL_Log("[INPUT] Unknown binding \"%s\", skipped", buffer);
                skips++;
            } else if (stored >= max) {
                SDL_Log("[INPUT] More than %" SDL_PRIs32 " bindings, \"%s\" skipped", max, buffer);
                skips++;
            } else {
                out[stored++] = binding;
            }
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (skipped) *skipped = skips;
    return stored;
}

int32_t input_parse_bindings(const char* text, input_binding* out, int32_t max) {
    return _input_parse(text, out, max, nullptr);
}

// Needs the record and a valid action, which callers ensure. The old bindings are replaced even
// when items are skipped, so text with no known item leaves the action unbound.
bool _input_apply(int32_t action, const char* text) {
    input_action_state& state = input->actions[action];
    int32_t skipped = 0;
    state.count = _input_parse(text, state.bindings, INPUT_MAX_BINDINGS, &skipped);
    return skipped == 0;
}

bool input_setup() {
    if (input) return true;
    input = static_cast<input_record*>(SDL_calloc(1, sizeof(input_record)));
    if (!input) return engine_error("[INPUT] Memory allocation failed, error: %s", SDL_GetError());
    for (int32_t action = 0; action < INPUT_ACTION_COUNT; action++) {
        // Unknown items are logged but do not fail set-up; the recognised ones still work.
        if (!_input_apply(action, cfg_get_input_bindings(action))) {
            SDL_Log("[INPUT] Some bindings for \"%s\" were not recognised",
                    input_actions[action].name);
        }
    }
    return true;
}

void input_cleanup() {
    SDL_free(input);
    input = nullptr;
}

const char* input_action_name(int32_t action) {
    return _input_action_valid(action) ? input_actions[action].name : "";
}

const char* input_default_bindings_text(int32_t action) {
    return _input_action_valid(action) ? input_actions[action].default_bindings : "";
}

int32_t input_action_from_name(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < INPUT_ACTION_COUNT; i++) {
        if (SDL_strcasecmp(input_actions[i].name, name) == 0) return i;
    }
    return -1;
}

const char* input_bindings_text(int32_t action) {
    return _input_action_valid(action) ? cfg_get_input_bindings(action) : "";
}

bool input_bind(int32_t action, const char* text) {
    if (!input || !_input_action_valid(action)) return false;
    // Bind what the settings keep of the text (its first 127 characters), so
    // that the bindings in use are the ones the next start reads back.
    char kept[CFG_BINDINGS_SIZE];
    SDL_strlcpy(kept, text ? text : "", sizeof(kept));
    const bool all_known = _input_apply(action, kept);
    // The text is saved even when some items were skipped.
    cfg_set_input_bindings(action, kept);
    return all_known;
}

// Has to run before the frame's events are handled, or it would wipe their presses. The step flags
// stay, so a press in a frame without a fixed step waits for the next one.
void input_frame_start() {
    if (!input) return;
    for (input_action_state& state : input->actions) state.pressed_frame = false;
}

void input_handle_event(const SDL_Event* event) {
    if (!input || !event) return;
    switch (event->type) {
        case SDL_EVENT_KEY_DOWN:
            // Key repeat is ignored, so holding a key counts as one press.
            if (!event->key.repeat) input_press_matching(INPUT_BINDING_KEY, event->key.scancode, 0);
            break;
        case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
            input_press_matching(INPUT_BINDING_BUTTON, event->gbutton.button, 0);
            break;
        case SDL_EVENT_GAMEPAD_AXIS_MOTION:
            input_handle_axis(event->gaxis.axis, event->gaxis.value);
            break;
        case SDL_EVENT_GAMEPAD_REMOVED:
            // Forgets the old controller's stick positions; otherwise a side left marked as past
            // could swallow the next controller's first press.
            SDL_zeroa(input->axis_past);
            break;
        default:
            break;
    }
}

void input_fixed_step_begin() {
    if (input) input->in_fixed_step = true;
}

void input_fixed_step_end() {
    if (!input) return;
    input->in_fixed_step = false;
    // Clearing here means that when one frame runs three steps, only the first sees the press.
    for (input_action_state& state : input->actions) state.pressed_step = false;
}

// Drops waiting presses of both kinds. The axis memory stays, so a stick still pushed over does
// not press again until it has come back.
void input_clear_presses() {
    if (!input) return;
    for (input_action_state& state : input->actions) {
        state.pressed_frame = false;
        state.pressed_step = false;
    }
}

bool input_pressed(int32_t action) {
    if (!input || !_input_action_valid(action)) return false;
    const input_action_state& state = input->actions[action];
    return input->in_fixed_step ? state.pressed_step : state.pressed_frame;
}

// Reads the devices as they are now, so a key tapped and released between two checks can be
// pressed without ever being held.
bool input_held(int32_t action) {
    if (!input || !_input_action_valid(action)) return false;
    const input_action_state& state = input->actions[action];
    for (int32_t i = 0; i < state.count; i++) {
        if (input_binding_held(state.bindings[i])) return true;
    }
    return false;
}
