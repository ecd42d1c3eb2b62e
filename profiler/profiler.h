// Frame profiler: times every frame by phase and draws the frame-time panel
// along the bottom of the view. Every hook does nothing while the profiler
// is not set up.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

#include "engine/array.h"
#include "profiler/frame_profile.h"

// Engine-facing operations
bool profiler_setup();
void profiler_cleanup();
void profiler_frame_boundary(uint64_t now_ns);
// Phases outside 0 to 7 are ignored.
void profiler_mark(uint32_t phase);
void profiler_count_step();
void profiler_toggle_freeze();
void profiler_tick();

// Rectangle lists: one per colour of the panel, drawn with one call each.
struct profiler_rects : array_header<SDL_FRect> {};

profiler_rects* profiler_rects_new(int32_t initial_capacity, int32_t grow_by);
SDL_FRect profiler_rects_get(const profiler_rects* list, int32_t index);
void profiler_rects_remove(profiler_rects* list, int32_t index);
bool profiler_rects_move(profiler_rects* source, int32_t index, profiler_rects* destination);
void profiler_rects_reset(profiler_rects* list);
void profiler_rects_cleanup(profiler_rects* list);
bool profiler_rects_add(profiler_rects* list, const SDL_FRect* rect);

inline constexpr int32_t PROFILER_STEP_CLASSES = 4;
inline constexpr int32_t PROFILER_JITTER_CLASSES = 3;

// The module's record; null while the profiler is not set up.
struct profiler_record {
    frame_profile live;
    frame_profile frozen_copy;
    bool frozen;
    double scale_ms;
    double budget_ms;
    int32_t last_view_w;
    int32_t last_view_h;
    bool too_small_logged;
    profiler_rects* phase_rects[FRAME_PROFILE_PHASES];
    profiler_rects* step_rects[PROFILER_STEP_CLASSES];
    profiler_rects* jitter_rects[PROFILER_JITTER_CLASSES];
    profiler_rects* pip_rects;
    profiler_rects* budget_rects;
};

// Size tiers of the panel.
inline constexpr int32_t PROFILER_TIER_HIDDEN = 0;
inline constexpr int32_t PROFILER_TIER_COMPACT = 1;
inline constexpr int32_t PROFILER_TIER_FULL = 2;

// Where the panel's parts lie, in UI units.
struct profiler_geometry {
    float panel_height;
    float chart_height;
    float y0;
    float header_y;
    float chart_top;
    float chart_bottom;
    float steps_y;   // full tier only
    float jitter_y;  // full tier only
    float legend_y;  // full tier only
    float chart_x;
    float chart_width;
};

// Inside the module; declared here so that each piece can be checked alone.
profiler_record* profiler_state();
double profiler_resolve_budget_ms();
int32_t profiler_tier_for(int32_t view_w, int32_t view_h);
profiler_geometry profiler_geometry_for(int32_t tier, int32_t view_w, int32_t view_h);
void profiler_set_color(SDL_Renderer* renderer, SDL_Color color);
void profiler_flush_rects(SDL_Renderer* renderer, profiler_rects* list, SDL_Color color);
void profiler_free_rects(profiler_rects** list);
float profiler_column_edge(float x, float width, float bar_width, int32_t i);
void profiler_build_columns(const frame_profile* profile, const frame_profile_chart* chart, float x,
                            float top, float width, float height);
void profiler_build_strips(const frame_profile* profile, const frame_profile_chart* chart, float x,
                           float width, float steps_y, float jitter_y);
void profiler_draw_budget_line(SDL_Renderer* renderer, float x, float top, float width, float height);
void profiler_debug_text_right(SDL_Renderer* renderer, float right_x, float y, const char* text);
void profiler_draw_legend(SDL_Renderer* renderer, float x, float y, float right_limit);
