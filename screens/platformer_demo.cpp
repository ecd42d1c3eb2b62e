/*
 * Runs a playable platform level with its collision data drawn on top. Setup fills one heap record
 * with the map, colliders, sprite sheet and player; key presses are latched in it until the fixed
 * update joins them with the held keys into an intent and steps the player. The tick then draws
 * the player between its last two positions, seen through a camera that follows with a dead zone.
 * Fixed update, tick and key callback use the record unchecked, so they may run only between setup
 * and cleanup.
 */
#include "screens/platformer_demo.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "input/input.h"
#include "kit/fireknight_animations.h"
#include "screens/castle_level.h"
#include "screens/platformer_demo_internal.h"

namespace {

// View units per world unit. Positions, colliders and the camera stay in world units and are
// multiplied by this only for drawing.
constexpr float SCALE = 3.0f;
constexpr SDL_FPoint SPAWN = {100.0f, 416.0f};
constexpr float FALL_OUT_Y = 544.0f;  // the bottom of the world
constexpr float WORLD_W = 1920.0f;
constexpr float WORLD_H = 544.0f;
// Shares of the visible area between which the player moves without the camera following. With 400
// units visible across, that is from 140 to 260 units right of the camera's left edge.
constexpr float DEAD_ZONE_LEFT = 0.35f;
constexpr float DEAD_ZONE_RIGHT = 0.65f;
constexpr float DEAD_ZONE_TOP = 0.4f;
constexpr float DEAD_ZONE_BOTTOM = 0.6f;
// The knight's feet in its frame, facing right.
constexpr float ANCHOR_X = 146.0f;

constexpr SDL_Color SOLID_COLOR = {64, 200, 255, 255};
constexpr SDL_Color SLOPE_COLOR = {255, 80, 80, 255};
constexpr SDL_Color BODY_COLOR = {80, 255, 112, 255};
constexpr float PANEL_X = 10.0f;
constexpr float PANEL_Y = 10.0f;
constexpr float PANEL_LINE_HEIGHT = 12.0f;

// Null until setup allocates it and again after cleanup; the functions that may be called without
// a record test for this.
platformer_demo_record* platformer_demo = nullptr;
const char* platformer_demo_collision_path = CASTLE_COLLISIONS_PATH;

void set_color(SDL_Renderer* renderer, SDL_Color c) { SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a); }

void platformer_demo_respawn() {
    player_init(&platformer_demo->player, SPAWN, platformer_demo->solids, platformer_demo->slopes);
    // Makes the next tick centre the view again. Otherwise the camera would start from its old
    // place and move only until the spawn point met the edge of the dead zone.
    platformer_demo->camera_ready = false;
}

// Latches a press by the key's physical position until the next fixed step.
// Never stops the event: later callbacks and the engine still see it.
bool platformer_demo_key_down(SDL_Event* event) {
    // Key repeat is ignored, so holding a key counts as a single press.
    if (event->key.repeat) return true;
    platformer_demo_record& demo = *platformer_demo;
    switch (event->key.scancode) {
        case SDL_SCANCODE_Z:
        case SDL_SCANCODE_SPACE: demo.jump_pressed = true; break;
        case SDL_SCANCODE_X:
        case SDL_SCANCODE_LSHIFT: demo.roll_pressed = true; break;
        // The three attack keys share one field, so the last press before a step wins: J and then
        // L gives 3.
        case SDL_SCANCODE_J: demo.attack_pressed = 1; break;
        case SDL_SCANCODE_K: demo.attack_pressed = 2; break;
        case SDL_SCANCODE_L: demo.attack_pressed = 3; break;
        case SDL_SCANCODE_U: demo.special_pressed = true; break;
        case SDL_SCANCODE_I: demo.air_attack_pressed = true; break;
        case SDL_SCANCODE_H: demo.hurt_pressed = true; break;
        default: break;
    }
    return true;
}

// The sprite's top-left corner puts the feet of the frame on the point;
// facing left it is mirrored about the feet.
void platformer_demo_draw_player(SDL_Renderer* renderer, SDL_FPoint feet_on_screen) {
    const animation_set& set = fireknight_animations;
    const bool right = platformer_demo->player.body.facing > 0;
    // Mirroring moves the feet to the other side of the frame, so the distance from the left edge
    // becomes the frame width less ANCHOR_X.
    const float anchor = right ? ANCHOR_X : static_cast<float>(set.frame_width) - ANCHOR_X;
    // Facing right, the corner lies 3 * 146 = 438 view units left of the feet. Rounding keeps the
    // sprite on whole units.
    const SDL_FPoint top_left = {std::roundf(feet_on_screen.x - SCALE * anchor),
                                 std::roundf(feet_on_screen.y - SCALE * static_cast<float>(set.frame_height))};
    sprite_sheet_draw(renderer, platformer_demo->sheet, &platformer_demo->player.anim, top_left, SCALE,
                      right ? SDL_FLIP_NONE : SDL_FLIP_HORIZONTAL);
}

// The offset is already in view units, so it is added after scaling. With the camera at x = 100
// the offset is -300, and world x = 200 lands at 300.
SDL_FPoint on_screen(SDL_FPoint world, SDL_FPoint offset) {
    return {offset.x + world.x * SCALE, offset.y + world.y * SCALE};
}

// Every collider, seen or not.
void platformer_demo_draw_colliders(SDL_Renderer* renderer, SDL_FPoint offset) {
    const colliders_rects& solids = *platformer_demo->solids;
    set_color(renderer, SOLID_COLOR);
    for (int32_t i = 0; i < solids.count; i++) {
        const SDL_FRect& r = solids.items[i];
        const SDL_FPoint corner = on_screen({r.x, r.y}, offset);
        // Width and height are only scaled; the offset applies to positions.
        const SDL_FRect outline = {corner.x, corner.y, r.w * SCALE, r.h * SCALE};
        SDL_RenderRect(renderer, &outline);
    }
    const colliders_tris& slopes = *platformer_demo->slopes;
    set_color(renderer, SLOPE_COLOR);
    for (int32_t i = 0; i < slopes.count; i++) {
        const tri& t = slopes.items[i];
        const SDL_FPoint a = on_screen(t.a, offset);
        const SDL_FPoint b = on_screen(t.b, offset);
        const SDL_FPoint c = on_screen(t.c, offset);
        SDL_RenderLine(renderer, a.x, a.y, b.x, b.y);
        SDL_RenderLine(renderer, b.x, b.y, c.x, c.y);
        SDL_RenderLine(renderer, c.x, c.y, a.x, a.y);
    }
}

// The body at the drawn feet, with a line along its bottom edge.
void platformer_demo_draw_body(SDL_Renderer* renderer, SDL_FPoint feet, SDL_FPoint offset) {
    const player_body& body = platformer_demo->player.body;
    const SDL_FPoint corner = on_screen({feet.x - body.w / 2.0f, feet.y - body.h}, offset);
    const SDL_FRect outline = {corner.x, corner.y, body.w * SCALE, body.h * SCALE};
    set_color(renderer, BODY_COLOR);
    SDL_RenderRect(renderer, &outline);
    const float bottom = outline.y + outline.h;
    SDL_RenderLine(renderer, outline.x, bottom, outline.x + outline.w, bottom);
}

void platformer_demo_draw_panel(SDL_Renderer* renderer) {
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    char line[PLATFORMER_DEMO_LINE_SIZE];
    for (int32_t i = 0; i < PLATFORMER_DEMO_PANEL_LINES; i++) {
        platformer_demo_panel_line(i, line, sizeof(line));
        SDL_RenderDebugText(renderer, PANEL_X, PANEL_Y + PANEL_LINE_HEIGHT * static_cast<float>(i), line);
    }
}

const char* pressed(bool set) { return set ? "PRESS" : "-"; }

}  // namespace

platformer_demo_record* platformer_demo_state() { return platformer_demo; }

// Keeps the pointer, not a copy, so the string must stay alive until setup has read it. Null
// restores the default path, and a change after setup has no effect on colliders already loaded.
void _platformer_demo_set_collision_path(const char* path) {
    platformer_demo_collision_path = path ? path : CASTLE_COLLISIONS_PATH;
}

// Moves the camera just far enough to bring the target back to the edge of the dead zone, then
// keeps it in the world. With a view of 400 and limits 0.35 and 0.65, camera 0 and target 300 give
// 300 - 260 = 40. If the target returns to 100, 100 - 140 = -40 is raised to 0.
float platformer_demo_camera_axis(float camera, float target, float view, float low, float high, float world) {
    if (target - high * view > camera) {
        camera = target - high * view;
    } else if (camera > target - low * view) {
        camera = target - low * view;
    }
    // The furthest camera position that shows nothing past the world's end: 1920 - 400 = 1520. A
    // view larger than the world gives 0, which pins the camera to the start.
    const float far = std::max(0.0f, world - view);
    if (camera < 0.0f) return 0.0f;
    return camera > far ? far : camera;
}

// All arguments are in world units, so the visible size must be divided by SCALE beforehand.
SDL_FPoint platformer_demo_camera(SDL_FPoint camera, SDL_FPoint target, float visible_w, float visible_h) {
    return {platformer_demo_camera_axis(camera.x, target.x, visible_w, DEAD_ZONE_LEFT, DEAD_ZONE_RIGHT, WORLD_W),
            platformer_demo_camera_axis(camera.y, target.y, visible_h, DEAD_ZONE_TOP, DEAD_ZONE_BOTTOM, WORLD_H)};
}

// Lists the remembered states from oldest to newest, joined by " > ". The text is cut to fit the
// buffer and is empty without a record.
void platformer_demo_history_text(char* buffer, size_t size) {
    if (size == 0) return;
    buffer[0] = '\0';
    if (!platformer_demo) return;
    const player& p = platformer_demo->player;
    const uint32_t count = static_cast<uint32_t>(p.history_count);
    const uint32_t shown = std::min(count, static_cast<uint32_t>(PLAYER_HISTORY_LENGTH));
    size_t used = 0;
    for (uint32_t i = 0; i < shown && used + 1 < size; i++) {
        // The history is a ring indexed by the running count. If its length were 8 and the count
        // 10, reading would start at slot 2 and end at slot 1, the newest entry.
        const int32_t state = p.history[(count - shown + i) % PLAYER_HISTORY_LENGTH];
        const int written =
            SDL_snprintf(buffer + used, size - used, "%s%s", i == 0 ? "" : " > ", player_state_name(state));
        if (written <= 0) break;
        // SDL_snprintf returns the length it wanted to write, which exceeds the space left when
        // the text was cut. The limit keeps used inside the buffer and ends the loop.
        used = std::min(used + static_cast<size_t>(written), size - 1);
    }
}

// Formats one row of the panel. The buffer is emptied first, so an unknown row number or a missing
// record gives an empty string.
void platformer_demo_panel_line(int32_t line, char* buffer, size_t size) {
    if (size == 0) return;
    buffer[0] = '\0';
    if (!platformer_demo) return;
    const player& p = platformer_demo->player;
    const player_body& body = p.body;
    // The intent saved by the last fixed update, not the latches, which are already cleared by the
    // time the panel is drawn.
    const player_intent& intent = platformer_demo->intent;
    switch (line) {
        case 0:
            SDL_snprintf(buffer, size, "STATE  %-5s  %.2fs   from %s", player_state_name(p.state), p.state_time,
                         player_state_name(p.prev_state));
            break;
        case 1:
            SDL_snprintf(buffer, size, "POS    %7.1f %7.1f   VEL %7.1f %7.1f", body.x, body.y, body.vel_x,
                         body.vel_y);
            break;
        case 2:
            SDL_snprintf(buffer, size, "GROUND %-3s    FACING %s", body.on_ground ? "yes" : "no",
                         body.facing > 0 ? "right" : "left");
            break;
        case 3: SDL_snprintf(buffer, size, "COYOTE %.3f  BUFFER %.3f", p.coyote, p.jump_buffer); break;
        case 4:
            SDL_snprintf(buffer, size, "INTENT move %+.0f  jump %s  roll %s  atk %" SDL_PRIs32 "  sp %s  def %s",
                         intent.move_x, pressed(intent.jump), pressed(intent.roll), intent.attack,
                         pressed(intent.special), intent.defend ? "HELD" : "-");
            break;
        case 5: SDL_snprintf(buffer, size, "HEALTH %" SDL_PRIs32, p.health); break;
        case 6: {
            char history[PLATFORMER_DEMO_LINE_SIZE];
            platformer_demo_history_text(history, sizeof(history));
            SDL_snprintf(buffer, size, "HIST   %s", history);
            break;
        }
        case 7: SDL_strlcpy(buffer, "KEYS   arrows/AD move  space/Z jump  shift/X roll", size); break;
        case 8: SDL_strlcpy(buffer, "       JKL attack  U special  I air atk  S defend  H hurt", size); break;
        case 9: SDL_strlcpy(buffer, "DRAWN  blue solid   green body   red slopes", size); break;
        default: break;
    }
}

// Builds the record in order of need and stops at the first failure. The record then stays in
// place, so that platformer_demo_cleanup can release what was made.
bool platformer_demo_setup() {
    if (platformer_demo) return true;
    // Zeroed memory leaves each pointer null until its step succeeds, which cleanup relies on for
    // the colliders.
    platformer_demo = static_cast<platformer_demo_record*>(SDL_calloc(1, sizeof(platformer_demo_record)));
    if (!platformer_demo) {
        return engine_error("[PLATFORMER_DEMO] Memory allocation failed, error: %s", SDL_GetError());
    }
    platformer_demo_record& demo = *platformer_demo;
    SDL_Renderer* renderer = engine_renderer();
    if (!castle_level_build(renderer, SCALE, &demo.tilemap, &demo.grid)) return false;
    demo.solids = colliders_new_rects();
    if (!demo.solids) return false;
    demo.slopes = colliders_new_tris();
    if (!demo.slopes) return false;
    const char* path = platformer_demo_collision_path;
    if (!colliders_load_csv(demo.solids, demo.slopes, nullptr, nullptr, path, 1.0f)) return false;
    SDL_Log("[PLATFORMER_DEMO] Loaded %" SDL_PRIs32 " rect colliders and %" SDL_PRIs32 " slopes from %s",
            demo.solids->count, demo.slopes->count, path);
    demo.sheet = sprite_sheet_new(renderer, &fireknight_animations);
    if (!demo.sheet) return false;
    // Has to follow the collider loading, as the player is initialised with both lists, and
    // precede the check below, which reads the player's body.
    platformer_demo_respawn();
    const SDL_FRect body = player_body_rect(&demo.player.body);
    // A result of -1 means no collider contains the body. Failing here reports a spawn point that
    // does not match the level data.
    if (colliders_rect_inside_rect(&body, demo.solids) != -1) {
        return engine_error("[PLATFORMER_DEMO] Spawn at (%.0f, %.0f) is inside a collider", SPAWN.x, SPAWN.y);
    }
    // Registered last because the callback writes to the record; a setup that failed earlier never
    // receives key events.
    return engine_add_callback(SDL_EVENT_KEY_DOWN, platformer_demo_key_down);
}

void platformer_demo_fixed_update(double dt) {
    platformer_demo_record& demo = *platformer_demo;
    int count = 0;
    const bool* keys = input_keyboard(&count);
    // Covers a missing key array and a scancode beyond its length; both count as not held.
    const auto held = [keys, count](SDL_Scancode key) { return keys && static_cast<int>(key) < count && keys[key]; };
    player_intent intent{};
    if (held(SDL_SCANCODE_LEFT) || held(SDL_SCANCODE_A)) intent.move_x = -1.0f;
    // Added rather than assigned, so that left and right held together cancel out to 0.
    if (held(SDL_SCANCODE_RIGHT) || held(SDL_SCANCODE_D)) intent.move_x += 1.0f;
    intent.defend = held(SDL_SCANCODE_S);
    intent.jump = demo.jump_pressed;
    intent.roll = demo.roll_pressed;
    intent.attack = demo.attack_pressed;
    intent.special = demo.special_pressed;
    intent.hurt = demo.hurt_pressed;
    // Replaces a J, K or L press from the same interval. On the ground the press has no effect and
    // is dropped with the other latches below.
    if (demo.air_attack_pressed && !demo.player.body.on_ground) intent.attack = 1;
    // Cleared once read, so a press acts in one step even when several run in a frame, and waits
    // when none runs.
    demo.jump_pressed = false;
    demo.roll_pressed = false;
    demo.attack_pressed = 0;
    demo.special_pressed = false;
    demo.air_attack_pressed = false;
    demo.hurt_pressed = false;

    demo.intent = intent;
    player_fixed_update(&demo.player, &intent, demo.solids, demo.slopes, dt);
    if (demo.player.body.y > FALL_OUT_Y) platformer_demo_respawn();
    // Waits for the animation to finish, so the death is shown in full before the restart.
    if (demo.player.state == PLAYER_DEATH && demo.player.anim.finished) platformer_demo_respawn();
}

void platformer_demo_tick() {
    platformer_demo_record& demo = *platformer_demo;
    SDL_Renderer* renderer = engine_renderer();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    float view_w = 0.0f;
    float view_h = 0.0f;
    engine_view_size(&view_w, &view_h);

    const player_body& body = demo.player.body;
    const double alpha = engine_fixed_alpha();
    const SDL_FPoint feet = {static_cast<float>(timestep_lerp(body.prev_x, body.x, alpha)),
                             static_cast<float>(timestep_lerp(body.prev_y, body.y, alpha))};
    // The camera works in world units: a view 1280 wide shows about 426.7 of them.
    const float visible_w = view_w / SCALE;
    const float visible_h = view_h / SCALE;
    if (!demo.camera_ready) {
        // The middle lies inside the dead zone, so the call below leaves this position alone
        // except to keep it within the world.
        demo.camera = {feet.x - visible_w / 2.0f, feet.y - visible_h / 2.0f};
        demo.camera_ready = true;
    }
    demo.camera = platformer_demo_camera(demo.camera, feet, visible_w, visible_h);
    // Rounded once for everything drawn, so level, player and outlines shift together: camera x
    // 40.2 gives -120.6 and so -121.
    const SDL_FPoint offset = {std::roundf(-demo.camera.x * SCALE), std::roundf(-demo.camera.y * SCALE)};

    // The level goes first and covers the background; the outlines come after the sprite so that
    // they stay visible over it, and the panel lies on top.
    castle_level_draw(renderer, demo.grid, view_w, view_h, offset, SCALE);
    platformer_demo_draw_player(renderer, on_screen(feet, offset));
    platformer_demo_draw_colliders(renderer, offset);
    platformer_demo_draw_body(renderer, feet, offset);
    platformer_demo_draw_panel(renderer);
}

void platformer_demo_cleanup() {
    if (!platformer_demo) return;
    platformer_demo_record& demo = *platformer_demo;
    // Removed before anything is freed, as the callback dereferences the record.
    engine_remove_callback(SDL_EVENT_KEY_DOWN, platformer_demo_key_down);
    sprite_sheet_cleanup(&demo.sheet);
    // Null if setup stopped before creating the list. The cleanup call releases its contents, the
    // free the list itself.
    if (demo.solids) {
        colliders_rects_cleanup(demo.solids);
        SDL_free(demo.solids);
    }
    if (demo.slopes) {
        colliders_tris_cleanup(demo.slopes);
        SDL_free(demo.slopes);
    }
    render_grid_cleanup(&demo.grid);
    tilemap_cleanup(&demo.tilemap);
    SDL_free(platformer_demo);
    // Lets a later setup start afresh and makes a second cleanup return at once.
    platformer_demo = nullptr;
}
