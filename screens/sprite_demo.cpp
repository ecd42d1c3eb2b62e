/*
 * Plays one clip of the knight's animation set at a time and draws it with two status lines, a key
 * legend and, if switched on, an outline and the whole sheet. Setup allocates one record, which
 * the key handler, the fixed step and the draw share through a file-level pointer. Key presses
 * change the flags and the animation, the fixed step advances the clip and the cycle timer, and
 * the tick reads the result to draw it. Setup has to succeed before a fixed update or a tick, as
 * neither checks the pointer for null.
 */
#include "screens/sprite_demo.h"

#include <cmath>

#include "engine/engine.h"
#include "kit/fireknight_animations.h"
#include "screens/sprite_demo_internal.h"

namespace {

constexpr SDL_Color BACKGROUND = {20, 22, 28, 255};
constexpr SDL_Color TEXT_COLOR = {167, 202, 230, 255};
constexpr SDL_Color OUTLINE_COLOR = {120, 216, 254, 255};
constexpr SDL_Color SHEET_COLOR = {248, 154, 60, 255};

// How long a clip stays up while auto-cycling, whatever its own length.
constexpr double CYCLE_SECONDS = 3.0;
constexpr float TEXT_X = 20.0f;
constexpr float LINE_HEIGHT = 12.0f;
constexpr size_t LINE_SIZE = 160;

sprite_demo_record* sprite_demo = nullptr;

// Accepts an index one past either end and wraps it. The remainder keeps the sign of the index,
// hence the added n: with 8 clips, -1 gives (-1 + 8) % 8 = 7, and 8 gives 0. The set must hold at
// least one clip, since a remainder by zero is undefined.
void sprite_demo_select(int32_t index) {
    const int32_t n = sprite_demo->anim.set->clip_count;
    animation_select_clip(&sprite_demo->anim, ((index % n) + n) % n);
    // A newly chosen clip gets its full time, also when it was picked halfway through the cycle.
    sprite_demo->cycle_timer = 0.0;
}

// Pauses first, so that the fixed step does not play on from the frame stepped to. Auto-cycling is
// left as it is: if it is on, the next clip change still comes and resumes playback.
void sprite_demo_step(bool forward) {
    animation_pause(&sprite_demo->anim);
    if (forward) {
        animation_next_frame(&sprite_demo->anim);
    } else {
        animation_prev_frame(&sprite_demo->anim);
    }
}

// Reads the key code, so the keys follow the keyboard layout.
bool sprite_demo_key_down(SDL_Event* event) {
    animation* anim = &sprite_demo->anim;
    switch (event->key.key) {
        case SDLK_RIGHT:
            // Without this the timer would soon move on from the clip the user picked; the R key
            // turns cycling back on.
            sprite_demo->auto_cycle = false;
            sprite_demo_select(anim->clip + 1);
            break;
        case SDLK_LEFT:
            sprite_demo->auto_cycle = false;
            sprite_demo_select(anim->clip - 1);
            break;
        case SDLK_SPACE:
            if (anim->playing) {
                animation_pause(anim);
            } else {
                // A finished clip has nothing left to play, so it is rewound before playback
                // resumes.
                if (anim->finished) animation_restart(anim);
                animation_play(anim);
            }
            break;
        case SDLK_COMMA: sprite_demo_step(false); break;
        case SDLK_PERIOD: sprite_demo_step(true); break;
        case SDLK_1: sprite_demo->show_outline = !sprite_demo->show_outline; break;
        case SDLK_2: sprite_demo->show_sheet = !sprite_demo->show_sheet; break;
        case SDLK_F: sprite_demo->flipped = !sprite_demo->flipped; break;
        case SDLK_R:
            // Resuming starts the current clip and its time afresh, so the next change is a full
            // cycle away. The mirror, outline and sheet switches keep their values.
            sprite_demo->auto_cycle = true;
            sprite_demo->cycle_timer = 0.0;
            animation_restart(anim);
            animation_play(anim);
            break;
        default: break;
    }
    return true;
}

}  // namespace

// Splits the view from the bottom up: the sheet takes 40 percent of the height, the text sits
// above it and the sprite gets the rest. In a 640 by 360 view the sheet is 144 high and starts at
// y 196, the text starts at 140 and the sprite has 360 - 20 - 36 - 20 - 144 - 20 = 120 units from
// y 20, ending just where the text begins.
sprite_demo_placement sprite_demo_layout(float view_width, float view_height) {
    const animation_set& set = fireknight_animations;
    const float fw = static_cast<float>(set.frame_width);
    const float fh = static_cast<float>(set.frame_height);
    sprite_demo_placement place{};
    const float sheet_h = 0.4f * view_height;
    // The sheet is scaled by its height alone and may get a fractional scale, unlike the sprite.
    place.sheet_scale = sheet_h / static_cast<float>(set.frame_height * set.rows);
    const float sheet_w = static_cast<float>(set.frame_width * set.columns) * place.sheet_scale;
    // Top margin, three text lines, a gap, the sheet view and the bottom margin.
    const float room_h = view_height - 20.0f - 36.0f - 20.0f - sheet_h - 20.0f;
    const float fit_x = (view_width - 40.0f) / fw;
    const float fit_y = room_h / fh;
    // The tighter direction decides, so that the frame fits in both. With 120 units of room, a
    // frame 50 wide and 40 high could grow 12 times across but 3 times down, and gets 3.
    const float fit = fit_y > fit_x ? fit_x : fit_y;
    // Whole scales keep the source pixels equally large. Below 1 the scale stays at 1, and the
    // sprite may then reach into the text.
    place.frame_scale = fit >= 1.0f ? std::floor(fit) : 1.0f;
    // Centring can give half units, which rounding removes to keep the pixels on whole positions.
    place.frame_position = {std::roundf((view_width - fw * place.frame_scale) * 0.5f), 20.0f};
    place.text_y = std::roundf(view_height - sheet_h - 20.0f - 20.0f - 36.0f);
    place.sheet_position = {std::roundf((view_width - sheet_w) * 0.5f), std::roundf(view_height - sheet_h - 20.0f)};
    return place;
}

const sprite_demo_record* sprite_demo_state() { return sprite_demo; }

// Clip and frame count from zero inside and are shown from one, so clip 0 of 8 reads "1/8". The
// sheet frame is printed as the animation code returns it. Text longer than the buffer is cut.
void sprite_demo_clip_line(char* buffer, size_t size) {
    const animation& anim = sprite_demo->anim;
    const animation_clip_def* clip = animation_clip(&anim);
    // The name and the durations below are read through this pointer, so without a clip the line
    // is left empty; a size of 0 leaves no room even for the terminator.
    if (!clip) {
        if (size > 0) buffer[0] = '\0';
        return;
    }
    SDL_snprintf(buffer, size,
                 "clip %" SDL_PRIs32 "/%" SDL_PRIs32 "  %-8s   frame %" SDL_PRIs32 "/%" SDL_PRIs32 "   %" SDL_PRIs32
                 " ms   sheet frame %" SDL_PRIs32,
                 anim.clip + 1, anim.set->clip_count, clip->name, anim.frame + 1, clip->frame_count,
                 clip->durations_ms[anim.frame], animation_sheet_frame(&anim));
}

void sprite_demo_state_line(char* buffer, size_t size) {
    const animation& anim = sprite_demo->anim;
    const animation_clip_def* clip = animation_clip(&anim);
    // Finished takes precedence over the loop flag, and a missing clip reads as one-shot.
    const char* ending = anim.finished ? "finished" : (clip && clip->loop ? "looping" : "one-shot");
    SDL_snprintf(buffer, size, "%s   %s   %s   auto-cycle %s", anim.playing ? "playing" : "paused", ending,
                 sprite_demo->flipped ? "flipped" : "facing right", sprite_demo->auto_cycle ? "on" : "off");
}

// Does nothing when the record already exists. The zeroed allocation starts with null pointers and
// switches off, so only the switches that begin on are set.
bool sprite_demo_setup() {
    if (sprite_demo) return true;
    sprite_demo = static_cast<sprite_demo_record*>(SDL_calloc(1, sizeof(sprite_demo_record)));
    if (!sprite_demo) return engine_error("[SPRITE_DEMO] Memory allocation failed, error: %s", SDL_GetError());
    sprite_demo->sheet = sprite_sheet_new(engine_renderer(), &fireknight_animations);
    if (!sprite_demo->sheet) return false;
    if (!animation_init(&sprite_demo->anim, &fireknight_animations, 0)) return false;
    sprite_demo->auto_cycle = true;
    sprite_demo->show_outline = true;
    sprite_demo->show_sheet = true;
    // Registered last, because the handler uses the animation at once and must not run before it
    // is initialised.
    return engine_add_callback(SDL_EVENT_KEY_DOWN, sprite_demo_key_down);
}

// Advances the clip before the timer is looked at, so manual mode returns early with the animation
// still running. In auto mode, steps of 0.02 seconds change the clip after about 150 steps.
void sprite_demo_fixed_update(double dt) {
    animation_advance(&sprite_demo->anim, dt);
    if (!sprite_demo->auto_cycle) return;
    sprite_demo->cycle_timer += dt;
    if (sprite_demo->cycle_timer >= CYCLE_SECONDS) {
        // A paused or finished clip gives way to a playing one.
        sprite_demo_select(sprite_demo->anim.clip + 1);
        animation_play(&sprite_demo->anim);
    }
}

void sprite_demo_tick() {
    SDL_Renderer* renderer = engine_renderer();
    SDL_SetRenderDrawColor(renderer, BACKGROUND.r, BACKGROUND.g, BACKGROUND.b, BACKGROUND.a);
    SDL_RenderClear(renderer);
    float view_w = 0.0f;
    float view_h = 0.0f;
    engine_view_size(&view_w, &view_h);
    // Worked out anew on each tick, so a resized view needs no event of its own.
    const sprite_demo_placement place = sprite_demo_layout(view_w, view_h);
    sprite_sheet_draw(renderer, sprite_demo->sheet, &sprite_demo->anim, place.frame_position, place.frame_scale,
                      sprite_demo->flipped ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    if (sprite_demo->show_outline) {
        sprite_sheet_draw_frame_outline(renderer, sprite_demo->sheet, place.frame_position, place.frame_scale,
                                        OUTLINE_COLOR);
    }
    // Debug text uses the renderer's current draw colour, which this function last set to the
    // background's.
    SDL_SetRenderDrawColor(renderer, TEXT_COLOR.r, TEXT_COLOR.g, TEXT_COLOR.b, TEXT_COLOR.a);
    char line[LINE_SIZE];
    sprite_demo_clip_line(line, sizeof(line));
    SDL_RenderDebugText(renderer, TEXT_X, place.text_y, line);
    sprite_demo_state_line(line, sizeof(line));
    SDL_RenderDebugText(renderer, TEXT_X, place.text_y + LINE_HEIGHT, line);
    SDL_RenderDebugText(renderer, TEXT_X, place.text_y + 2.0f * LINE_HEIGHT,
                        "left/right clip   space play   , . step   f flip   r resume cycle   1 outline   2 sheet");
    if (sprite_demo->show_sheet) {
        sprite_sheet_draw_debug_sheet(renderer, sprite_demo->sheet, &sprite_demo->anim, place.sheet_position,
                                      place.sheet_scale, SHEET_COLOR, OUTLINE_COLOR);
    }
}

// Removes the key handler while the record still exists, as the handler would otherwise use freed
// memory. The null pointer at the end makes a second call harmless and lets setup build a new
// record.
void sprite_demo_cleanup() {
    if (!sprite_demo) return;
    engine_remove_callback(SDL_EVENT_KEY_DOWN, sprite_demo_key_down);
    sprite_sheet_cleanup(&sprite_demo->sheet);
    SDL_free(sprite_demo);
    sprite_demo = nullptr;
}
