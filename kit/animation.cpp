/*
 * Plays clips from a sprite sheet by counting time and turning the current frame into a source
 * rectangle. animation_init binds a set and selects a clip, animation_advance then moves the frame
 * on by elapsed time, and animation_frame_rect gives the cell to draw. The stepping and query
 * functions share one usability check, so a record without a valid set and clip is left alone or
 * gives an empty answer. The caller owns the record, and the set must outlive it, because only a
 * pointer is kept.
 */
#include "kit/animation.h"

#include "engine/engine.h"

namespace {

const char* animation_set_name(const animation_set* set) { return set->name ? set->name : "(unnamed)"; }

bool animation_is_usable(const animation* anim) {
    // At least one column is required because animation_frame_rect divides by it.
    return anim && anim->set && anim->set->clips && anim->set->columns >= 1 && anim->clip >= 0 &&
           anim->clip < anim->set->clip_count;
}

}  // namespace

bool animation_init(animation* anim, const animation_set* set, int32_t clip) {
    if (!anim) return engine_error("[ANIMATION] No animation to initialise");
    if (!set) return engine_error("[ANIMATION] No animation set given");
    if (!set->clips || set->clip_count < 1) {
        return engine_error("[ANIMATION] Set '%s' holds no clips", animation_set_name(set));
    }
    if (set->frame_width < 1 || set->frame_height < 1 || set->columns < 1 || set->rows < 1) {
        return engine_error("[ANIMATION] Set '%s' has a %" SDL_PRIs32 "x%" SDL_PRIs32 " grid of %" SDL_PRIs32
                            "x%" SDL_PRIs32 " frames, which has no cells",
                            animation_set_name(set), set->columns, set->rows, set->frame_width,
                            set->frame_height);
    }
    *anim = {};
    anim->set = set;
    anim->playing = true;
    return animation_select_clip(anim, clip);
}

bool animation_select_clip(animation* anim, int32_t clip) {
    if (!anim || !anim->set) return engine_error("[ANIMATION] No animation to select a clip on");
    // Checked before any field changes, so a bad index leaves the current clip playing where it
    // was.
    if (clip < 0 || clip >= anim->set->clip_count) {
        return engine_error("[ANIMATION] Clip %" SDL_PRIs32 " is outside the %" SDL_PRIs32 " clips of '%s'", clip,
                            anim->set->clip_count, animation_set_name(anim->set));
    }
    anim->clip = clip;
    anim->frame = 0;
    anim->elapsed_ms = 0.0;
    anim->finished = false;
    return true;
}

int32_t animation_find_clip(const animation_set* set, const char* name) {
    if (!set || !set->clips || !name) return -1;
    for (int32_t i = 0; i < set->clip_count; i++) {
        const char* clip_name = set->clips[i].name;
        if (clip_name && SDL_strcmp(clip_name, name) == 0) return i;
    }
    return -1;
}

void animation_advance(animation* anim, double dt) {
    // The negated test turns away NaN as well as zero and negative time.
    if (!animation_is_usable(anim) || !anim->playing || !(dt > 0.0)) return;
    const animation_clip_def& clip = anim->set->clips[anim->clip];
    if (!clip.durations_ms || clip.frame_count < 1 || anim->frame < 0 || anim->frame >= clip.frame_count) return;
    double total = 0.0;
    for (int32_t i = 0; i < clip.frame_count; i++) {
        if (clip.durations_ms[i] > 0) total += clip.durations_ms[i];
    }
    anim->elapsed_ms += 1000.0 * dt;
    // Caps the stored time at one clip length, which bounds the loop below after a long stall. For
    // a looping clip of three 100 ms frames, 5 seconds becomes 300 ms and playback comes round to
    // the same frame.
    if (anim->elapsed_ms > total) anim->elapsed_ms = total;
    for (;;) {
        const int32_t d = clip.durations_ms[anim->frame];
        // A frame without a positive duration holds the clip for good.
        if (d < 1 || d > anim->elapsed_ms) return;
        // Time left over carries into the next frame. With durations of 100 and 150 ms, 120 ms
        // from the start lands on frame 1 with 20 ms already spent.
        anim->elapsed_ms -= d;
        if (anim->frame + 1 < clip.frame_count) {
            anim->frame++;
        } else if (clip.loop) {
            anim->frame = 0;
        } else {
            // The frame index stays on the last frame, so a finished one-shot clip keeps showing
            // it.
            anim->elapsed_ms = 0.0;
            anim->finished = true;
            anim->playing = false;
            return;
        }
    }
}

// Also resets the frame's time and clears `finished`, so the chosen frame gets its full duration.
void animation_set_frame(animation* anim, int32_t frame) {
    if (!animation_is_usable(anim)) return;
    if (frame < 0 || frame >= anim->set->clips[anim->clip].frame_count) return;
    anim->frame = frame;
    anim->elapsed_ms = 0.0;
    anim->finished = false;
}

void animation_next_frame(animation* anim) {
    if (!animation_is_usable(anim)) return;
    const int32_t count = anim->set->clips[anim->clip].frame_count;
    if (count < 1) return;
    animation_set_frame(anim, (anim->frame + 1) % count);
}

void animation_prev_frame(animation* anim) {
    if (!animation_is_usable(anim)) return;
    const int32_t count = anim->set->clips[anim->clip].frame_count;
    if (count < 1) return;
    // Adding count - 1 avoids a negative remainder: from frame 0 of 4, (0 + 3) % 4 gives 3.
    animation_set_frame(anim, (anim->frame + count - 1) % count);
}

// After a one-shot clip has ended, this alone only times its last frame again; call
// animation_restart as well to play it from the start.
void animation_play(animation* anim) {
    if (anim) anim->playing = true;
}

void animation_pause(animation* anim) {
    if (anim) anim->playing = false;
}

void animation_restart(animation* anim) {
    if (!anim) return;
    anim->frame = 0;
    anim->elapsed_ms = 0.0;
    anim->finished = false;
}

const animation_clip_def* animation_clip(const animation* anim) {
    return animation_is_usable(anim) ? &anim->set->clips[anim->clip] : nullptr;
}

int32_t animation_sheet_frame(const animation* anim) {
    const animation_clip_def* clip = animation_clip(anim);
    return clip ? clip->first_frame + anim->frame : -1;
}

SDL_FRect animation_frame_rect(const animation* anim) {
    const int32_t cell = animation_sheet_frame(anim);
    if (cell < 0) return EMPTY_RECT;
    const animation_set& set = *anim->set;
    // Cells run row by row. Cell 9 in a sheet of 4 columns is column 1, row 2, so with 32x48
    // frames the rectangle starts at (32, 96).
    return {static_cast<float>(set.frame_width * (cell % set.columns)),
            static_cast<float>(set.frame_height * (cell / set.columns)), static_cast<float>(set.frame_width),
            static_cast<float>(set.frame_height)};
}
