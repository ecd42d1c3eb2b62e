/*
 * Records when frames and phases begin and, while the graph is switched on, draws the recent
 * frames as stacked columns with statistics, a budget line and strips below. One heap record holds
 * the live ring, a frozen copy, the chart scale and the rectangle lists. The hooks feed the live
 * ring; profiler_tick picks a ring, sets the scale and has the build functions fill the lists,
 * which profiler_flush_rects draws and empties. The build functions and the budget line use the
 * record without a check, so they need profiler_setup first.
 */
#include "profiler/profiler.h"

#include "engine/config.h"
#include "engine/engine.h"

namespace {

constexpr const char* TAG = "PROFILER";
constexpr auto release = array_ops::release_none<SDL_FRect>;

// A chart has at most 512 columns and a column puts at most one rectangle in any one list, so the
// column and strip lists fit without growing.
constexpr int32_t LIST_CAPACITY = 512;
constexpr int32_t LIST_GROW_BY = 512;

constexpr const char* PHASE_NAMES[FRAME_PROFILE_PHASES] = {"evt",  "swap",  "fix",  "tick",
                                                           "ovl",  "panel", "pres", "sleep"};

constexpr SDL_Color PHASE_COLORS[FRAME_PROFILE_PHASES] = {
    {38, 166, 154, 255}, {255, 0, 255, 255},  {255, 152, 0, 255}, {76, 175, 80, 255},
    {156, 39, 176, 255}, {121, 85, 72, 255},  {33, 150, 243, 255}, {80, 80, 88, 255},
};
constexpr SDL_Color STEP_COLORS[PROFILER_STEP_CLASSES] = {
    {48, 48, 56, 255}, {76, 175, 80, 255}, {255, 152, 0, 255}, {244, 67, 54, 255}};
constexpr SDL_Color JITTER_COLORS[PROFILER_JITTER_CLASSES] = {
    {76, 175, 80, 255}, {255, 152, 0, 255}, {244, 67, 54, 255}};
constexpr SDL_Color BACKDROP_COLOR = {16, 18, 24, 200};
constexpr SDL_Color GRIDLINE_COLOR = {96, 102, 112, 255};
constexpr SDL_Color BUDGET_COLOR = {224, 224, 224, 192};
constexpr SDL_Color TEXT_COLOR = {208, 214, 224, 255};
constexpr SDL_Color FROZEN_COLOR = {255, 152, 0, 255};
constexpr SDL_Color PIP_COLOR = {255, 0, 255, 255};

// The smallest view that shows the panel (the compact tier).
constexpr int32_t MIN_VIEW_W = 200;
constexpr int32_t MIN_VIEW_H = 208;

constexpr float CHART_X = 62.0f;
constexpr float CHART_RIGHT_MARGIN = 6.0f;
constexpr float LABEL_RIGHT_X = 54.0f;
constexpr float TEXT_X = 6.0f;
constexpr float GLYPH = static_cast<float>(SDL_DEBUG_TEXT_FONT_CHARACTER_SIZE);
constexpr float STRIP_HEIGHT = 8.0f;
constexpr float GAP = 3.0f;
constexpr float PIP_HEIGHT = 3.0f;
constexpr float MIN_SLICE = 0.05f;
constexpr double PIP_SECONDS = 0.25;
constexpr float DASH_LENGTH = 4.0f;
constexpr float DASH_PERIOD = 8.0f;
constexpr size_t NUMBER_TEXT_SIZE = 16;
constexpr size_t LABEL_TEXT_SIZE = 32;

profiler_record* profiler = nullptr;

double ns_to_ms(uint64_t ns) { return static_cast<double>(ns) / 1000000.0; }

// Every list in the order set-up makes them and clean-up frees them.
template <typename F>
void for_each_list(F f) {
    for (auto& list : profiler->phase_rects) f(list);
    for (auto& list : profiler->step_rects) f(list);
    for (auto& list : profiler->jitter_rects) f(list);
    f(profiler->pip_rects);
    f(profiler->budget_rects);
}

// Makes no more lists after the first failure. The rest stay null from the zeroed record, so
// profiler_cleanup can free a half-made set.
bool make_lists() {
    bool ok = true;
    for_each_list([&ok](profiler_rects*& list) {
        if (ok) {
            list = profiler_rects_new(LIST_CAPACITY, LIST_GROW_BY);
            ok = list != nullptr;
        }
    });
    return ok;
}

void add_rect(profiler_rects* list, float x, float y, float w, float h) {
    const SDL_FRect rect = {x, y, w, h};
    profiler_rects_add(list, &rect);
}

void draw_header(SDL_Renderer* renderer, const profiler_geometry& g,
                 const frame_profile_summary& summary) {
    char label[LABEL_TEXT_SIZE];
    if (cfg_get_vsync_enabled()) {
        SDL_strlcpy(label, "vsync", sizeof(label));
    } else if (cfg_get_fps_limit() > 0) {
        SDL_snprintf(label, sizeof(label), "limit %d", cfg_get_fps_limit());
    } else {
        SDL_strlcpy(label, "uncapped", sizeof(label));
    }
    // No colour of its own: the header keeps whatever the chart set last.
    SDL_RenderDebugTextFormat(renderer, TEXT_X, g.header_y,
                              "avg %.1f  min %.1f  max %.1f  1%% low %.1f ms   win %df   %s",
                              ns_to_ms(summary.avg_ns), ns_to_ms(summary.min_ns),
                              ns_to_ms(summary.max_ns), ns_to_ms(summary.low_ns), summary.frames,
                              label);
}

}  // namespace

// ---------------------------------------------------------------------------
// Rectangle lists

profiler_rects* profiler_rects_new(int32_t initial_capacity, int32_t grow_by) {
    return array_ops::create<profiler_rects>(initial_capacity, grow_by, TAG, "profiler_rects_new");
}

SDL_FRect profiler_rects_get(const profiler_rects* list, int32_t index) {
    return array_ops::get(list, index);
}

void profiler_rects_remove(profiler_rects* list, int32_t index) {
    array_ops::remove(list, index, release);
}

bool profiler_rects_move(profiler_rects* source, int32_t index, profiler_rects* destination) {
    return array_ops::move(source, index, destination, TAG);
}

void profiler_rects_reset(profiler_rects* list) { array_ops::reset(list, release); }

void profiler_rects_cleanup(profiler_rects* list) { array_ops::cleanup(list, release); }

bool profiler_rects_add(profiler_rects* list, const SDL_FRect* rect) {
    return array_ops::add(list, *rect, TAG);
}

// ---------------------------------------------------------------------------
// Set-up, clean-up and hooks

bool profiler_setup() {
    if (profiler) return true;
    // The zeroed memory matters: null lists let clean-up run after a failed set-up, and a previous
    // scale of 0 lets the first ladder pick through as it is.
    profiler = static_cast<profiler_record*>(SDL_calloc(1, sizeof(profiler_record)));
    if (!profiler) {
        return engine_error("[PROFILER] Memory allocation failed, error: %s", SDL_GetError());
    }
    frame_profile_init(&profiler->live);
    if (!make_lists()) return false;
    profiler->budget_ms = profiler_resolve_budget_ms();
    return true;
}

void profiler_cleanup() {
    if (!profiler) return;
    for_each_list([](profiler_rects*& list) { profiler_free_rects(&list); });
    SDL_free(profiler);
    profiler = nullptr;
}

void profiler_frame_boundary(uint64_t now_ns) {
    if (profiler) frame_profile_boundary(&profiler->live, now_ns);
}

// Stamps with SDL_GetTicksNS, while profiler_frame_boundary takes its time from the caller. Both
// are measured against the same last_ns, so the caller has to use the same clock.
void profiler_mark(uint32_t phase) {
    if (profiler) frame_profile_mark(&profiler->live, phase, SDL_GetTicksNS());
}

void profiler_count_step() {
    if (profiler) frame_profile_count_step(&profiler->live);
}

// Copies the whole record once, on the way into the frozen state. The hooks go on writing to live,
// so thawing shows current frames right away.
void profiler_toggle_freeze() {
    if (!profiler) return;
    profiler->frozen = !profiler->frozen;
    if (profiler->frozen) SDL_memcpy(&profiler->frozen_copy, &profiler->live, sizeof(frame_profile));
    SDL_LogDebug(SDL_LOG_CATEGORY_TEST, "[PROFILER] DEBUG: Toggled: frozen: %d", profiler->frozen ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Budget, tiers and geometry

profiler_record* profiler_state() { return profiler; }

// Finds the time one frame may take in milliseconds, or 0 for no known budget. A frame limit wins:
// 144 gives 1000 / 144 = 6.9. Without one it is the vsync interval over the refresh rate, so
// interval 2 at 60 Hz gives 33.3.
double profiler_resolve_budget_ms() {
    const int32_t limit = cfg_get_fps_limit();
    if (limit >= 1) return 1000.0 / static_cast<double>(limit);
    int interval = 0;
    if (!SDL_GetRenderVSync(engine_renderer(), &interval) || interval <= 0) return 0.0;
    const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(engine_window()));
    if (!mode || !(mode->refresh_rate > 0.0f)) return 0.0;
    return 1000.0 * static_cast<double>(interval) / static_cast<double>(mode->refresh_rate);
}

// The panel may take two fifths of the view height, and the largest tier that fits is chosen: a
// height of 390 allows 156 and gives full, 300 allows 120 and gives compact, 200 allows 80 and
// hides it. The thresholds are the panel heights in profiler_geometry_for and have to change with
// them.
int32_t profiler_tier_for(int32_t view_w, int32_t view_h) {
    if (view_w < MIN_VIEW_W) return PROFILER_TIER_HIDDEN;
    const float v = 0.4f * static_cast<float>(view_h);
    if (v >= 156.0f) return PROFILER_TIER_FULL;
    if (v >= 83.0f) return PROFILER_TIER_COMPACT;
    return PROFILER_TIER_HIDDEN;
}

// Stacks the parts downward from y0. In the full tier the offsets are header 6, chart 17 to 117,
// steps 120, jitter 131 and legend 142, whose text ends 6 short of the panel's 156. In the compact
// tier the chart ends at 77 of 83 and the strip and legend positions stay 0, so the caller must
// not draw them.
profiler_geometry profiler_geometry_for(int32_t tier, int32_t view_w, int32_t view_h) {
    const bool full = tier == PROFILER_TIER_FULL;
    profiler_geometry g = {};
    g.panel_height = full ? 156.0f : 83.0f;
    g.chart_height = full ? 100.0f : 60.0f;
    g.y0 = static_cast<float>(view_h) - g.panel_height;
    g.header_y = g.y0 + 6.0f;
    g.chart_top = g.header_y + GLYPH + GAP;
    g.chart_bottom = g.chart_top + g.chart_height;
    if (full) {
        g.steps_y = g.chart_bottom + GAP;
        g.jitter_y = g.steps_y + STRIP_HEIGHT + GAP;
        g.legend_y = g.jitter_y + STRIP_HEIGHT + GAP;
    }
    g.chart_x = CHART_X;
    g.chart_width = static_cast<float>(view_w) - CHART_X - CHART_RIGHT_MARGIN;
    return g;
}

// ---------------------------------------------------------------------------
// Drawing pieces

void profiler_set_color(SDL_Renderer* renderer, SDL_Color color) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
}

// Draws a list in one call and empties it, so that the next frame starts from nothing. An empty
// list leaves the draw colour as it was, so later drawing must set its own.
void profiler_flush_rects(SDL_Renderer* renderer, profiler_rects* list, SDL_Color color) {
    if (list->count >= 1) {
        profiler_set_color(renderer, color);
        SDL_RenderFillRects(renderer, list->items, list->count);
    }
    profiler_rects_reset(list);
}

void profiler_free_rects(profiler_rects** list) {
    if (!*list) return;
    profiler_rects_cleanup(*list);
    SDL_free(*list);
    *list = nullptr;
}

// Right edge of column i, counted back from the chart's right side, where the newest frame sits.
// Callers take the left edge as the right edge of i + 1, so neighbours share the same float: with
// x 62, width 300 and bars of 2, column 0 spans 360 to 362.
float profiler_column_edge(float x, float width, float bar_width, int32_t i) {
    return x + width - static_cast<float>(i) * bar_width;
}

// Stacks each frame's phases upward from the bottom, in phase order. At a scale of 16.7 ms and
// height 100, 10 ms of swap takes 59.9 units, and 8 ms of tick would take 47.9 but is cut to the
// 40.1 left.
void profiler_build_columns(const frame_profile* profile, const frame_profile_chart* chart, float x,
                            float top, float width, float height) {
    const float bottom = top + height;
    for (int32_t i = 0; i < chart->columns; i++) {
        const frame_profile_frame* frame = frame_profile_at(profile, i);
        if (!frame) break;
        const float right = profiler_column_edge(x, width, chart->bar_width, i);
        const float left = profiler_column_edge(x, width, chart->bar_width, i + 1);
        const float column_width = right - left;
        float y = bottom;
        for (int32_t p = 0; p < FRAME_PROFILE_PHASES; p++) {
            float hp = frame_profile_sample_y(frame->phase_ns[p], profiler->scale_ms, height);
            if (!(hp > 0.0f)) continue;
            hp = SDL_min(hp, y - top);
            if (!(hp > 0.0f)) break;
            y -= hp;
            // A thinner slice is not drawn but still takes its height.
            if (hp >= MIN_SLICE) add_rect(profiler->phase_rects[p], left, y, column_width, hp);
        }
        // The ladder ends at 200 ms, so a frame over 250 ms is cut off at the top whatever the
        // scale. The pip tells it from one that only just fills the chart.
        if (static_cast<double>(frame->total_ns) / 1000000000.0 > PIP_SECONDS) {
            add_rect(profiler->pip_rects, left, top, column_width, PIP_HEIGHT);
        }
    }
}

// Adds a step cell under each column and, where there is an older frame to compare with, a jitter
// cell. The oldest frame held gets none, but the oldest one drawn does if the ring goes back
// further.
void profiler_build_strips(const frame_profile* profile, const frame_profile_chart* chart, float x,
                           float width, float steps_y, float jitter_y) {
    for (int32_t i = 0; i < chart->columns; i++) {
        const frame_profile_frame* frame = frame_profile_at(profile, i);
        if (!frame) break;
        const float right = profiler_column_edge(x, width, chart->bar_width, i);
        const float left = profiler_column_edge(x, width, chart->bar_width, i + 1);
        const float column_width = right - left;
        // The last class takes 3 steps and more: 2 stays 2, while 7 becomes 3.
        const int32_t steps = SDL_min(static_cast<int32_t>(frame->steps), PROFILER_STEP_CLASSES - 1);
        add_rect(profiler->step_rects[steps], left, steps_y, column_width, STRIP_HEIGHT);
        const frame_profile_frame* older = frame_profile_at(profile, i + 1);
        if (!older) continue;
        // The values are unsigned, so the smaller is taken from the larger. 16.7 ms after 18.2 ms
        // gives 1.5 ms and class 1; 4 ms or more is class 2.
        const uint32_t d = frame->total_ns > older->total_ns ? frame->total_ns - older->total_ns
                                                             : older->total_ns - frame->total_ns;
        const int32_t jitter = d < 1000000u ? 0 : (d < 4000000u ? 1 : 2);
        add_rect(profiler->jitter_rects[jitter], left, jitter_y, column_width, STRIP_HEIGHT);
    }
}

void profiler_draw_budget_line(SDL_Renderer* renderer, float x, float top, float width, float height) {
    const double budget = profiler->budget_ms;
    // A budget at or above the scale would lie on or over the chart's top edge, so it is left out.
    if (!(budget > 0.0) || !(budget < profiler->scale_ms)) return;
    const float y = (top + height) - static_cast<float>(budget / profiler->scale_ms) * height;
    const float end = x + width;
    for (float dx = x; dx < end; dx += DASH_PERIOD) {
        const float length = dx + DASH_LENGTH > end ? end - dx : DASH_LENGTH;
        add_rect(profiler->budget_rects, dx, y, length, 1.0f);
    }
    profiler_flush_rects(renderer, profiler->budget_rects, BUDGET_COLOR);
    // Too close to the top, the label would run into the scale label.
    if (y - top < GLYPH) return;
    char text[NUMBER_TEXT_SIZE];
    SDL_snprintf(text, sizeof(text), "%.1f", budget);
    profiler_set_color(renderer, BUDGET_COLOR);
    profiler_debug_text_right(renderer, x - GLYPH, y - 4.0f, text);
}

// The debug font has a fixed width of 8, so the start is found by counting back from right_x: the
// six letters of jitter, ending at 54, start at 6.
void profiler_debug_text_right(SDL_Renderer* renderer, float right_x, float y, const char* text) {
    SDL_RenderDebugText(renderer, right_x - GLYPH * static_cast<float>(SDL_strlen(text)), y, text);
}

void profiler_draw_legend(SDL_Renderer* renderer, float x, float y, float right_limit) {
    float cx = x;
    for (int32_t i = 0; i < FRAME_PROFILE_PHASES; i++) {
        // Text width, 12 for the swatch and its gap, and 10 before the next entry: sleep takes 40
        // + 22 = 62. The first entry that does not fit ends the legend, so a narrow view loses the
        // last phases.
        const float item_width = GLYPH * static_cast<float>(SDL_strlen(PHASE_NAMES[i])) + 12.0f + 10.0f;
        if (cx + item_width > right_limit) return;
        const SDL_FRect swatch = {cx, y + 1.0f, 6.0f, 6.0f};
        profiler_set_color(renderer, PHASE_COLORS[i]);
        SDL_RenderFillRect(renderer, &swatch);
        profiler_set_color(renderer, TEXT_COLOR);
        SDL_RenderDebugText(renderer, cx + 12.0f, y, PHASE_NAMES[i]);
        cx += item_width;
    }
}

// ---------------------------------------------------------------------------
// The panel

void profiler_tick() {
    if (!profiler || !engine_get_show_frame_time_graph()) return;
    // From here the frame's time goes to the panel phase, even while the picture is frozen or the
    // view too small, since marks go to the live ring.
    profiler_mark(FRAME_PHASE_PANEL);
    SDL_Renderer* renderer = engine_renderer();
    float view_w = 0.0f;
    float view_h = 0.0f;
    engine_view_size(&view_w, &view_h);
    const int32_t w = static_cast<int32_t>(view_w);
    const int32_t h = static_cast<int32_t>(view_h);
    if (w != profiler->last_view_w || h != profiler->last_view_h) {
        profiler->last_view_w = w;
        profiler->last_view_h = h;
        profiler->budget_ms = profiler_resolve_budget_ms();
    }
    const int32_t tier = profiler_tier_for(w, h);
    if (tier == PROFILER_TIER_HIDDEN) {
        // Logs once for each spell of being too small; the flag is cleared when the panel fits
        // again.
        if (!profiler->too_small_logged) {
            profiler->too_small_logged = true;
            SDL_Log("[PROFILER] Window is %dx%d, too small for the panel, which needs at least %dx%d.",
                    w, h, MIN_VIEW_W, MIN_VIEW_H);
        }
        return;
    }
    profiler->too_small_logged = false;
    const frame_profile* profile = profiler->frozen ? &profiler->frozen_copy : &profiler->live;
    const profiler_geometry g = profiler_geometry_for(tier, w, h);
    frame_profile_chart chart;
    frame_profile_chart_layout(profile->count, g.chart_width, &chart);
    frame_profile_summary summary;
    // Covers the drawn columns only, so the peak that sets the scale is one the viewer can see.
    // scale_ms has to be set before the columns and the budget line are built, and the next
    // frame's pick takes it as the previous scale.
    frame_profile_stats(profile, chart.columns, &summary);
    profiler->scale_ms = frame_profile_ladder_pick(ns_to_ms(summary.max_ns), profiler->scale_ms);

    SDL_BlendMode saved_blend = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &saved_blend);
    // The backdrop and the budget line are partly transparent and need blending; the earlier mode
    // is put back at the end.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const float ui_scale = static_cast<float>(engine_ui_scale());
    SDL_SetRenderScale(renderer, ui_scale, ui_scale);

    const SDL_FRect backdrop = {0.0f, g.y0, static_cast<float>(w), g.panel_height};
    profiler_set_color(renderer, BACKDROP_COLOR);
    SDL_RenderFillRect(renderer, &backdrop);

    profiler_build_columns(profile, &chart, g.chart_x, g.chart_top, g.chart_width, g.chart_height);
    for (int32_t p = 0; p < FRAME_PROFILE_PHASES; p++) {
        profiler_flush_rects(renderer, profiler->phase_rects[p], PHASE_COLORS[p]);
    }
    profiler_flush_rects(renderer, profiler->pip_rects, PIP_COLOR);

    const float chart_end = g.chart_x + g.chart_width - 1.0f;
    profiler_set_color(renderer, GRIDLINE_COLOR);
    SDL_RenderLine(renderer, g.chart_x, g.chart_top, chart_end, g.chart_top);
    SDL_RenderLine(renderer, g.chart_x, g.chart_bottom, chart_end, g.chart_bottom);

    char scale_text[NUMBER_TEXT_SIZE];
    SDL_snprintf(scale_text, sizeof(scale_text), "%.1f", profiler->scale_ms);
    profiler_set_color(renderer, TEXT_COLOR);
    profiler_debug_text_right(renderer, LABEL_RIGHT_X, g.chart_top, scale_text);
    profiler_debug_text_right(renderer, LABEL_RIGHT_X, g.chart_bottom - GLYPH, "0");

    profiler_draw_budget_line(renderer, g.chart_x, g.chart_top, g.chart_width, g.chart_height);

    if (tier == PROFILER_TIER_FULL) {
        profiler_build_strips(profile, &chart, g.chart_x, g.chart_width, g.steps_y, g.jitter_y);
        for (int32_t s = 0; s < PROFILER_STEP_CLASSES; s++) {
            profiler_flush_rects(renderer, profiler->step_rects[s], STEP_COLORS[s]);
        }
        for (int32_t j = 0; j < PROFILER_JITTER_CLASSES; j++) {
            profiler_flush_rects(renderer, profiler->jitter_rects[j], JITTER_COLORS[j]);
        }
        // The flushes above leave a strip colour set. The header, drawn next, takes this one too.
        profiler_set_color(renderer, TEXT_COLOR);
        profiler_debug_text_right(renderer, LABEL_RIGHT_X, g.steps_y, "steps");
        profiler_debug_text_right(renderer, LABEL_RIGHT_X, g.jitter_y, "jitter");
    }

    draw_header(renderer, g, summary);
    if (profiler->frozen) {
        profiler_set_color(renderer, FROZEN_COLOR);
        profiler_debug_text_right(renderer, static_cast<float>(w) - TEXT_X, g.header_y, "FROZEN");
    }
    if (tier == PROFILER_TIER_FULL) {
        profiler_draw_legend(renderer, TEXT_X, g.legend_y, static_cast<float>(w) - TEXT_X);
    }
    SDL_SetRenderDrawBlendMode(renderer, saved_blend);
}
