/*
 * Fades to black, switches the engine state and fades back in. Fixed steps move the cover between
 * 0 and 1, transition_tick draws it and asks for the target state once it is full, and the main
 * loop reports the new screen through transition_screen_changed, which starts the uncovering.
 */
#include "engine/transition.h"

#include <SDL3/SDL.h>

#include "engine/engine.h"
#include "engine/timestep.h"

namespace {
constexpr double COVERED = 0.999999999;
constexpr double CLEAR = 0.000000001;

transition_record transition = {};
}  // namespace

// Refused while already covering. During uncovering it starts from the present cover, so the
// picture does not jump.
bool transition_fade_to(int32_t state, double seconds) {
    if (transition.phase == TRANSITION_COVERING) return false;
    transition.phase = TRANSITION_COVERING;
    transition.target = state;
    transition.duration = seconds;
    transition.prev_cover = transition.cover;
    return true;
}

void transition_fixed_update(double dt) {
    transition.prev_cover = transition.cover;
    if (transition.phase == TRANSITION_COVERING) {
        // A fade of no length covers at once; dividing by it would leave the
        // cover at NaN and the fade stuck.
        transition.cover = transition.duration > 0.0 ? transition.cover + dt / transition.duration : 1.0;
        // Rounding can leave the sum just short of 1, hence the margin. With dt 0.02 and duration
        // 0.25 each step adds 0.08, so the 13th reaches 1.04 and is cut to 1.
        if (!(transition.cover <= COVERED)) transition.cover = 1.0;
    } else if (transition.phase == TRANSITION_UNCOVERING) {
        transition.cover = transition.duration > 0.0 ? transition.cover - dt / transition.duration : 0.0;
        if (!(transition.cover >= CLEAR)) {
            transition.cover = 0.0;
            transition.phase = TRANSITION_IDLE;
        }
    }
}

void transition_screen_changed(int32_t state) {
    if (transition.phase == TRANSITION_COVERING && state == transition.target) {
        transition.phase = TRANSITION_UNCOVERING;
        transition.prev_cover = transition.cover;
        return;
    }
    // A change to a state other than the target, or outside a fade, drops the cover at once.
    transition.phase = TRANSITION_IDLE;
    transition.cover = 0.0;
    transition.prev_cover = 0.0;
}

double transition_cover(double alpha) {
    // Blending would still give less than 1 here, and the old screen would show through in the
    // frame before the switch.
    if (transition.phase == TRANSITION_COVERING && transition.cover >= 1.0) return 1.0;
    return timestep_lerp(transition.prev_cover, transition.cover, alpha);
}

void transition_tick() {
    if (transition.phase == TRANSITION_IDLE) return;
    const float a = static_cast<float>(transition_cover(engine_fixed_alpha()));
    SDL_Renderer* renderer = engine_renderer();
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    Uint8 r = 0, g = 0, b = 0, alpha = 0;
    // The renderer's blend mode and colour are saved here and put back after the fill, so the fade
    // does not alter later drawing.
    SDL_GetRenderDrawBlendMode(renderer, &blend);
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &alpha);
    engine_use_ui_space();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColorFloat(renderer, 0.0f, 0.0f, 0.0f, a);
    SDL_RenderFillRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, blend);
    SDL_SetRenderDrawColor(renderer, r, g, b, alpha);
    if (transition.phase == TRANSITION_COVERING && transition.cover >= 1.0) {
        // Already in the target state, so no screen change will be reported and the uncovering has
        // to start here.
        if (engine_get_state() == transition.target) {
            transition.phase = TRANSITION_UNCOVERING;
        } else {
            engine_set_state(transition.target);
        }
    }
}

const transition_record* transition_state() { return &transition; }
