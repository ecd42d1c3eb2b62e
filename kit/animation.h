// Frame animation over compiled-in animation sets: a set describes one sprite
// sheet and its clips; an `animation` is the playback record its owner embeds.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

// One clip: consecutive sheet cells, each shown for its own duration.
struct animation_clip_def {
    const char* name;            // matched exactly by animation_find_clip
    int32_t first_frame;         // sheet cell of frame 0, row-major from 0
    int32_t frame_count;
    const int32_t* durations_ms; // frame_count entries; 0 or less holds that frame
    bool loop;                   // false: stops on the last frame
};

// One sprite sheet: read-only data in static storage, never freed.
struct animation_set {
    const char* name;  // the sheet image's path; also the set's name in messages
    int32_t frame_width;
    int32_t frame_height;
    int32_t columns;
    int32_t rows;
    const animation_clip_def* clips;
    int32_t clip_count;
};

// Playback state, owned by value; the set is not owned.
struct animation {
    const animation_set* set;
    int32_t clip;
    int32_t frame;      // within the clip
    double elapsed_ms;  // time spent on the current frame
    bool playing;
    bool finished;      // a one-shot clip has played past its last frame
};

inline constexpr SDL_FRect EMPTY_RECT = {0.0f, 0.0f, 0.0f, 0.0f};

// Selection
// Checks the set, resets the record, binds the set, starts playing and
// selects the clip. False with a message when any step fails; a bad clip
// index leaves the record bound and playing clip 0.
bool animation_init(animation* anim, const animation_set* set, int32_t clip);
// Switches to a clip at frame 0, leaving `playing` as it is. False with a
// message when there is no set or the index is outside its clips.
bool animation_select_clip(animation* anim, int32_t clip);
// Index of the first clip whose name equals the given one byte for byte, or -1.
int32_t animation_find_clip(const animation_set* set, const char* name);

// Playback
// Advances by dt seconds while playing: loops wrap, one-shot clips stop on
// their last frame with `finished` set and `playing` cleared. One call never
// moves through more than one whole clip length.
void animation_advance(animation* anim, double dt);
// Jumps to a frame of the current clip; an index outside it does nothing.
void animation_set_frame(animation* anim, int32_t frame);
// One frame forward or back, wrapping; `playing` is not touched.
void animation_next_frame(animation* anim);
void animation_prev_frame(animation* anim);
void animation_play(animation* anim);
void animation_pause(animation* anim);
// Back to frame 0 of the current clip; `playing` is not touched.
void animation_restart(animation* anim);

// Queries
// The current clip's row, or null when the animation is not usable.
const animation_clip_def* animation_clip(const animation* anim);
// Sheet cell of the current frame, or -1 when there is no current clip.
int32_t animation_sheet_frame(const animation* anim);
// The current frame's source rectangle in the sheet image; EMPTY_RECT when
// there is no current frame.
SDL_FRect animation_frame_rect(const animation* anim);
