/*
 * Loads two images and animates them, one by position and one by angle. The fixed step stores the
 * old and the new value of each motion, and the tick blends the two by the engine's fixed-step
 * fraction, which keeps movement smooth when drawing and stepping run at different rates. Both
 * work on one record that setup must have filled. The loader at the end is independent of that
 * record.
 */
#include "screens/texture_demo.h"

#include <SDL3_image/SDL_image.h>

#include "engine/engine.h"

namespace {

// SDL 3.2 has no pixel-art scale mode (value 2 in later versions) and refuses
// it; nearest sampling keeps the images crisp there instead of leaving them
// linearly filtered.
constexpr SDL_ScaleMode SCALEMODE_PIXELART = static_cast<SDL_ScaleMode>(2);

constexpr float SPRITE_SCALE = 4.0f;
constexpr float SPRITE_A_X = 50.0f;
constexpr float SPRITE_B_X = 220.0f;
constexpr float SPRITE_Y = 50.0f;
constexpr double SLIDE_RADIANS_PER_SECOND = 3.0;
constexpr double TURN_DEGREES_PER_SECOND = 30.0;

// Angles are in degrees, as SDL's rotated drawing expects. The centre is measured from the
// top-left corner of dst, not from that of the view.
struct texture_demo_sprite {
    double angle;
    double previous_angle;
    SDL_FlipMode flip;
    SDL_FPoint center;
    SDL_FRect src;
    SDL_FRect dst;
    SDL_Texture* texture;
};

struct texture_demo_record {
    texture_demo_sprite sprite_a;
    texture_demo_sprite sprite_b;
    // Radians, used for the slide of the first sprite; the second keeps its motion in its own
    // angles.
    double phase;
    double previous_phase;
};

texture_demo_record* texture_demo = nullptr;

void set_crisp_scale_mode(SDL_Texture* texture) {
    if (!SDL_SetTextureScaleMode(texture, SCALEMODE_PIXELART)) {
        SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST);
    }
}

bool texture_demo_setup_texture(SDL_Renderer* renderer, const char* name, texture_demo_sprite* sprite, float x,
                                float y, float scale) {
    char* path = nullptr;
    if (SDL_asprintf(&path, "assets/texture_demo/%s", name) < 0) {
        return engine_error("[TEXTURE_DEMO] SDL_asprintf memory allocation failed, error: %s", SDL_GetError());
    }
    sprite->texture = IMG_LoadTexture(renderer, path);
    // The path is needed only for the load and is freed before the result is checked, so the
    // failure path does not leak it.
    SDL_free(path);
    if (!sprite->texture) {
        return engine_error("[TEXTURE_DEMO] IMG_LoadTexture failed, error: %s", SDL_GetError());
    }
    float w = 0.0f;
    float h = 0.0f;
    SDL_GetTextureSize(sprite->texture, &w, &h);
    sprite->src = {0.0f, 0.0f, w, h};
    sprite->dst = {x, y, w * scale, h * scale};
    // Taken from the scaled size, because the rotation is about a point in dst: an image 32 wide
    // at scale 4 is drawn 128 wide and turns about 64.
    sprite->center = {w * scale / 2.0f, h * scale / 2.0f};
    sprite->flip = SDL_FLIP_NONE;
    sprite->angle = 0.0;
    sprite->previous_angle = 0.0;
    set_crisp_scale_mode(sprite->texture);
    return true;
}

}  // namespace

// Maps the sine's -1 to 1 onto 0 to 1 and then onto 50 units: phase 0 gives 75, half pi gives 100
// and one and a half pi gives 50.
double texture_demo_oscillate_x(double phase) { return 50.0 + (SDL_sin(phase) + 1.0) / 2.0 * 50.0; }

float texture_demo_slide_x(double phase) { return static_cast<float>(SDL_round(texture_demo_oscillate_x(phase))); }

bool texture_demo_setup() {
    if (texture_demo) return true;
    texture_demo = static_cast<texture_demo_record*>(SDL_calloc(1, sizeof(texture_demo_record)));
    if (!texture_demo) return engine_error("[TEXTURE_DEMO] Memory allocation failed, error: %s", SDL_GetError());
    SDL_Renderer* renderer = engine_renderer();
    // The second image is not tried when the first fails. The record stays allocated either way,
    // and texture_demo_cleanup releases it.
    return texture_demo_setup_texture(renderer, "texture_a.png", &texture_demo->sprite_a, SPRITE_A_X, SPRITE_Y,
                                      SPRITE_SCALE) &&
           texture_demo_setup_texture(renderer, "texture_b.png", &texture_demo->sprite_b, SPRITE_B_X, SPRITE_Y,
                                      SPRITE_SCALE);
}

void texture_demo_fixed_update(double dt) {
    // The old value has to be saved before the new one is added, or both would be equal and the
    // blend would have no effect. At these rates a full slide takes about 2.1 seconds and a full
    // turn 12.
    texture_demo->previous_phase = texture_demo->phase;
    texture_demo->phase += SLIDE_RADIANS_PER_SECOND * dt;
    texture_demo_sprite& b = texture_demo->sprite_b;
    b.previous_angle = b.angle;
    // The angle grows past 360 without being wrapped; a jump back to 0 would make the blend spin
    // the image backwards for one step.
    b.angle += TURN_DEGREES_PER_SECOND * dt;
}

void texture_demo_tick() {
    SDL_Renderer* renderer = engine_renderer();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const double alpha = engine_fixed_alpha();
    texture_demo_sprite& a = texture_demo->sprite_a;
    // Blends the phase and not the position, then rounds to a whole unit. This replaces the x
    // given at setup, so the first image starts at 75 for phase 0.
    a.dst.x = texture_demo_slide_x(timestep_lerp(texture_demo->previous_phase, texture_demo->phase, alpha));
    SDL_RenderTexture(renderer, a.texture, &a.src, &a.dst);
    texture_demo_sprite& b = texture_demo->sprite_b;
    SDL_RenderTextureRotated(renderer, b.texture, &b.src, &b.dst, timestep_lerp(b.previous_angle, b.angle, alpha),
                             &b.center, b.flip);
}

void texture_demo_cleanup() {
    if (!texture_demo) return;
    SDL_DestroyTexture(texture_demo->sprite_a.texture);
    SDL_DestroyTexture(texture_demo->sprite_b.texture);
    SDL_free(texture_demo);
    texture_demo = nullptr;
}

// On success the caller owns the texture. If the file cannot be loaded, the output pointer is left
// untouched; if the texture cannot be created, it is set to null.
int load_texture(const char* path, SDL_Texture** texture, SDL_Renderer* renderer) {
    SDL_Surface* surface = IMG_Load(path);
    if (!surface) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR, "TEXTURE_DEMO: Couldn't load %s: %s", path, SDL_GetError());
        return 1;
    }
    *texture = SDL_CreateTextureFromSurface(renderer, surface);
    // The texture has its own copy of the pixels, so the surface goes here, ahead of the check,
    // for success and failure alike.
    SDL_DestroySurface(surface);
    if (!*texture) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR, "Couldn't create static texture: %s", SDL_GetError());
        return 1;
    }
    return 0;
}
