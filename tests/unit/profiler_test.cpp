// The profiler module: its state across hooks and freezes, the budget, size
// tiers and geometry, the panel's pieces drawn into a software surface, and
// the panel's tick inside a started engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/args.h"
#include "engine/config.h"
#include "engine/engine.h"
#include "profiler/profiler.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_video.h"

namespace {

// A frame-rate limit keeps the budget away from the renderer, which needs
// a running engine.
class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cfg_setup());
        cfg_set_defaults();
        cfg_set_fps_limit(60);
        ASSERT_TRUE(profiler_setup());
        state = profiler_state();
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override {
        profiler_cleanup();
        cfg_cleanup();
    }
    // Closes frames through the hooks; each frame lasts at least a little.
    static void run_frames(int n) {
        for (int i = 0; i < n; i++) {
            profiler_frame_boundary(SDL_GetTicksNS());
            profiler_mark(FRAME_PHASE_FIX);
            profiler_count_step();
        }
    }
    profiler_record* state = nullptr;
};

// A surface to draw into, cleared to opaque black.
struct canvas {
    SDL_Surface* surface = SDL_CreateSurface(480, 120, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    canvas() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    ~canvas() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_DestroySurface(surface);
    }
    SDL_Color at(int x, int y) {
        SDL_FlushRenderer(renderer);
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
        return {r, g, b, a};
    }
    bool is(int x, int y, SDL_Color want) {
        const SDL_Color c = at(x, y);
        return c.r == want.r && c.g == want.g && c.b == want.b;
    }
    bool lit_in(int x0, int y0, int x1, int y1) {
        SDL_FlushRenderer(renderer);
        for (int y = y0; y < y1; y++) {
            for (int x = x0; x < x1; x++) {
                Uint8 r = 0, g = 0, b = 0, a = 0;
                SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
                if (r || g || b) return true;
            }
        }
        return false;
    }
};

// A record with frames made of the given phase durations, oldest first.
struct timed_frame {
    uint32_t phase_ns[FRAME_PROFILE_PHASES];
    uint16_t steps;
};

std::unique_ptr<frame_profile> profile_of(std::initializer_list<timed_frame> frames) {
    auto profile = std::make_unique<frame_profile>();
    frame_profile_init(profile.get());
    uint64_t t = 1;
    frame_profile_boundary(profile.get(), t);
    for (const timed_frame& f : frames) {
        for (uint32_t p = 0; p < FRAME_PROFILE_PHASES; p++) {
            frame_profile_mark(profile.get(), p, t);
            t += f.phase_ns[p];
        }
        for (int s = 0; s < f.steps; s++) frame_profile_count_step(profile.get());
        frame_profile_boundary(profile.get(), t);
    }
    return profile;
}

timed_frame lasting(uint32_t ns, uint16_t steps = 0) { return {{ns, 0, 0, 0, 0, 0, 0, 0}, steps}; }

TEST(ProfilerHooks, DoNothingWithoutSetUp) {
    ASSERT_EQ(profiler_state(), nullptr);
    profiler_frame_boundary(100);
    profiler_mark(2);
    profiler_count_step();
    profiler_toggle_freeze();
    profiler_tick();
    profiler_cleanup();
    EXPECT_EQ(profiler_state(), nullptr);
}

TEST_F(ProfilerTest, SetUpTwiceKeepsTheRecord) {
    run_frames(3);
    const int32_t count = state->live.count;
    EXPECT_TRUE(profiler_setup());
    EXPECT_EQ(profiler_state(), state);
    EXPECT_EQ(state->live.count, count);
    for (profiler_rects* list : state->phase_rects) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->capacity, 512);
        EXPECT_EQ(list->grow_by, 512);
    }
    EXPECT_NE(state->budget_rects, nullptr);
    EXPECT_NE(state->pip_rects, nullptr);
}

TEST_F(ProfilerTest, HooksTimeTheLiveRecord) {
    run_frames(4);
    ASSERT_EQ(state->live.count, 3);
    EXPECT_EQ(frame_profile_at(&state->live, 0)->steps, 1);
    // Phases outside the table leave the running one alone.
    const uint32_t running = state->live.current_phase;
    profiler_mark(-1);
    profiler_mark(8);
    profiler_mark(1000);
    EXPECT_EQ(state->live.current_phase, running);
}

TEST_F(ProfilerTest, FreezeKeepsTheSnapshotWhileTimingGoesOn) {
    run_frames(11);
    profiler_toggle_freeze();
    ASSERT_TRUE(state->frozen);
    EXPECT_EQ(state->frozen_copy.count, 10);
    EXPECT_EQ(std::memcmp(&state->frozen_copy, &state->live, sizeof(frame_profile)), 0);

    run_frames(5);
    EXPECT_EQ(state->live.count, 15);
    EXPECT_EQ(state->frozen_copy.count, 10);

    // Unfreezing only switches back; freezing again takes a newer snapshot.
    profiler_toggle_freeze();
    EXPECT_FALSE(state->frozen);
    EXPECT_EQ(state->frozen_copy.count, 10);
    run_frames(2);
    profiler_toggle_freeze();
    EXPECT_TRUE(state->frozen);
    EXPECT_EQ(state->frozen_copy.count, 17);
    profiler_toggle_freeze();
    EXPECT_FALSE(state->frozen);
}

TEST_F(ProfilerTest, BudgetFollowsTheFrameRateLimitFirst) {
    EXPECT_DOUBLE_EQ(state->budget_ms, 1000.0 / 60.0);
    cfg_set_fps_limit(144);
    cfg_set_vsync_enabled(true);
    EXPECT_DOUBLE_EQ(profiler_resolve_budget_ms(), 1000.0 / 144.0);
    cfg_set_vsync_enabled(false);
    cfg_set_fps_limit(1);
    EXPECT_DOUBLE_EQ(profiler_resolve_budget_ms(), 1000.0);
}

TEST(ProfilerLayout, Tiers) {
    struct row {
        int32_t w, h, tier;
    };
    const row rows[] = {{199, 1000, 0}, {200, 207, 0}, {200, 208, 1}, {1280, 389, 1},
                        {1280, 390, 2}, {150, 600, 0}, {0, 0, 0},     {640, 300, 1}};
    for (const row& r : rows) EXPECT_EQ(profiler_tier_for(r.w, r.h), r.tier) << r.w << "x" << r.h;
}

TEST(ProfilerLayout, Geometry) {
    const profiler_geometry full = profiler_geometry_for(PROFILER_TIER_FULL, 1280, 720);
    EXPECT_EQ(full.y0, 564.0f);
    EXPECT_EQ(full.panel_height, 156.0f);
    EXPECT_EQ(full.header_y, 570.0f);
    EXPECT_EQ(full.chart_top, 581.0f);
    EXPECT_EQ(full.chart_bottom, 681.0f);
    EXPECT_EQ(full.steps_y, 684.0f);
    EXPECT_EQ(full.jitter_y, 695.0f);
    EXPECT_EQ(full.legend_y, 706.0f);
    EXPECT_EQ(full.chart_x, 62.0f);
    EXPECT_EQ(full.chart_width, 1212.0f);

    const profiler_geometry compact = profiler_geometry_for(PROFILER_TIER_COMPACT, 640, 300);
    EXPECT_EQ(compact.y0, 217.0f);
    EXPECT_EQ(compact.panel_height, 83.0f);
    EXPECT_EQ(compact.chart_top, 234.0f);
    EXPECT_EQ(compact.chart_bottom, 294.0f);
    EXPECT_EQ(compact.chart_width, 572.0f);
}

TEST_F(ProfilerTest, ColumnsStackPhasesUpToTheChartTop) {
    state->scale_ms = 100.0;  // one unit per millisecond on a chart 100 high
    const auto profile = profile_of({
        // oldest, age 2: over the scale, its upper phases are cut
        {{60000000, 0, 0, 60000000, 0, 0, 30000000, 0}, 0},
        // age 1: a slice under 0.05 units still takes its height
        {{40000, 0, 10000000, 0, 0, 0, 0, 0}, 0},
        // newest, age 0: exactly 250 ms gets no pip
        lasting(250000000),
    });
    const frame_profile_chart chart = {2.0f, 3};
    profiler_build_columns(profile.get(), &chart, 62.0f, 0.0f, 100.0f, 100.0f);

    ASSERT_EQ(state->phase_rects[0]->count, 2);
    const SDL_FRect newest = profiler_rects_get(state->phase_rects[0], 0);
    EXPECT_EQ(newest.x, 160.0f);
    EXPECT_EQ(newest.w, 2.0f);
    EXPECT_EQ(newest.y, 0.0f);
    EXPECT_EQ(newest.h, 100.0f);
    const SDL_FRect oldest = profiler_rects_get(state->phase_rects[0], 1);  // age 2's 60 ms
    EXPECT_EQ(oldest.x, 156.0f);
    EXPECT_EQ(oldest.y, 40.0f);
    EXPECT_EQ(oldest.h, 60.0f);

    ASSERT_EQ(state->phase_rects[2]->count, 1);  // age 1's 10 ms, resting on the 0.04 slice
    const SDL_FRect fix = profiler_rects_get(state->phase_rects[2], 0);
    EXPECT_NEAR(fix.y, 100.0f - 0.04f - 10.0f, 1e-4f);
    EXPECT_NEAR(fix.h, 10.0f, 1e-4f);

    ASSERT_EQ(state->phase_rects[3]->count, 1);  // age 2: 60 ms cut to the 40 left
    const SDL_FRect tick = profiler_rects_get(state->phase_rects[3], 0);
    EXPECT_EQ(tick.y, 0.0f);
    EXPECT_EQ(tick.h, 40.0f);
    EXPECT_EQ(state->phase_rects[6]->count, 0);
    EXPECT_EQ(state->pip_rects->count, 0);

    for (auto* list : state->phase_rects) profiler_rects_reset(list);
    const auto slow = profile_of({lasting(250000001)});
    const frame_profile_chart one = {2.0f, 1};
    profiler_build_columns(slow.get(), &one, 62.0f, 10.0f, 100.0f, 100.0f);
    ASSERT_EQ(state->pip_rects->count, 1);
    const SDL_FRect pip = profiler_rects_get(state->pip_rects, 0);
    EXPECT_EQ(pip.y, 10.0f);
    EXPECT_EQ(pip.h, 3.0f);
}

TEST_F(ProfilerTest, ColumnEdgesOfAFullWideChart) {
    frame_profile_chart chart;
    frame_profile_chart_layout(512, 1212.0f, &chart);
    EXPECT_EQ(profiler_column_edge(62.0f, 1212.0f, chart.bar_width, 0), 1274.0f);
    EXPECT_EQ(profiler_column_edge(62.0f, 1212.0f, chart.bar_width, 1), 1274.0f - 2.3671875f);
    EXPECT_EQ(profiler_column_edge(62.0f, 1212.0f, chart.bar_width, 512), 62.0f);
}

TEST_F(ProfilerTest, StripCellsByStepsAndJitter) {
    // Totals, oldest first: 10, 10.999, 11.999, 15.999 ms; steps 0, 1, 2, 5.
    const auto profile = profile_of({lasting(10000000, 0), lasting(10999000, 1),
                                     lasting(11999000, 2), lasting(15999000, 5)});
    const frame_profile_chart chart = {2.0f, 4};
    profiler_build_strips(profile.get(), &chart, 0.0f, 100.0f, 50.0f, 61.0f);

    // Newest first: 5 steps -> class 3, 2 -> 2, 1 -> 1, 0 -> 0.
    const float lefts[] = {98.0f, 96.0f, 94.0f, 92.0f};
    for (int s = 0; s < PROFILER_STEP_CLASSES; s++) {
        ASSERT_EQ(state->step_rects[s]->count, 1) << s;
        const SDL_FRect cell = profiler_rects_get(state->step_rects[s], 0);
        EXPECT_EQ(cell.x, lefts[3 - s]) << s;
        EXPECT_EQ(cell.y, 50.0f);
        EXPECT_EQ(cell.h, 8.0f);
    }
    // Differences, newest first: 4 ms -> 2, exactly 1 ms -> 1, 0.999 ms -> 0;
    // the oldest frame of the ring has none.
    for (int j = 0; j < PROFILER_JITTER_CLASSES; j++) {
        ASSERT_EQ(state->jitter_rects[j]->count, 1) << j;
        const SDL_FRect cell = profiler_rects_get(state->jitter_rects[j], 0);
        EXPECT_EQ(cell.x, lefts[2 - j]) << j;
        EXPECT_EQ(cell.y, 61.0f);
    }

    // Shown without its oldest frame, the oldest column still gets a cell.
    for (auto* list : state->jitter_rects) profiler_rects_reset(list);
    const frame_profile_chart three = {2.0f, 3};
    profiler_build_strips(profile.get(), &three, 0.0f, 100.0f, 50.0f, 61.0f);
    EXPECT_EQ(state->jitter_rects[0]->count + state->jitter_rects[1]->count +
                  state->jitter_rects[2]->count,
              3);
}

TEST_F(ProfilerTest, FlushDrawsAndEmptiesTheList) {
    canvas c;
    ASSERT_NE(c.renderer, nullptr) << SDL_GetError();
    const SDL_FRect rect = {10, 10, 4, 4};
    profiler_rects* list = state->step_rects[0];
    ASSERT_TRUE(profiler_rects_add(list, &rect));
    profiler_flush_rects(c.renderer, list, {1, 200, 3, 255});
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->capacity, 512);
    EXPECT_TRUE(c.is(11, 11, {1, 200, 3, 255}));
    // An empty list sets no colour.
    SDL_SetRenderDrawColor(c.renderer, 9, 9, 9, 255);
    profiler_flush_rects(c.renderer, list, {1, 200, 3, 255});
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(c.renderer, &r, &g, &b, &a);
    EXPECT_EQ(r, 9);
}

TEST_F(ProfilerTest, BudgetLineAndItsLabel) {
    cfg_set_fps_limit(100);
    state->budget_ms = profiler_resolve_budget_ms();  // 10 ms
    {
        // Scale 20: the line lies halfway, y 50, with the label "10.0" ending at x 54.
        canvas c;
        state->scale_ms = 20.0;
        profiler_draw_budget_line(c.renderer, 62.0f, 0.0f, 19.0f, 100.0f);
        const SDL_Color budget = {224, 224, 224, 255};
        EXPECT_TRUE(c.is(62, 50, budget));
        EXPECT_TRUE(c.is(65, 50, budget));
        EXPECT_FALSE(c.is(66, 50, budget));
        EXPECT_TRUE(c.is(70, 50, budget));
        EXPECT_TRUE(c.is(80, 50, budget));  // the last dash, cut to 3
        EXPECT_FALSE(c.is(81, 50, budget));
        EXPECT_FALSE(c.is(62, 49, budget));
        EXPECT_TRUE(c.lit_in(22, 46, 54, 54));
        EXPECT_FALSE(c.lit_in(0, 0, 22, 120));
        EXPECT_EQ(state->budget_rects->count, 0);
    }
    {
        // Scale 10.5: less than 8 units below the top, so no label.
        canvas c;
        state->scale_ms = 10.5;
        profiler_draw_budget_line(c.renderer, 62.0f, 0.0f, 19.0f, 100.0f);
        EXPECT_TRUE(c.lit_in(62, 0, 81, 8));
        EXPECT_FALSE(c.lit_in(0, 0, 62, 120));
    }
    for (double scale : {10.0, 4.0}) {
        // At or above the scale the line would not lie inside the chart.
        canvas c;
        state->scale_ms = scale;
        profiler_draw_budget_line(c.renderer, 62.0f, 0.0f, 19.0f, 100.0f);
        EXPECT_FALSE(c.lit_in(0, 0, 480, 120)) << scale;
    }
    {
        canvas c;
        state->budget_ms = 0.0;
        state->scale_ms = 20.0;
        profiler_draw_budget_line(c.renderer, 62.0f, 0.0f, 19.0f, 100.0f);
        EXPECT_FALSE(c.lit_in(0, 0, 480, 120));
    }
}

TEST_F(ProfilerTest, LegendDropsTheItemsThatDoNotFit) {
    const SDL_Color colors[] = {{38, 166, 154, 255}, {255, 0, 255, 255}, {255, 152, 0, 255},
                                {76, 175, 80, 255},  {156, 39, 176, 255}, {121, 85, 72, 255},
                                {33, 150, 243, 255}, {80, 80, 88, 255}};
    const int swatch_x[] = {6, 52, 106, 152, 206, 252, 314, 368};
    struct row {
        float right_limit;
        int shown;
    };
    // A view 200 wide shows three items; 436 wide all eight; 435 wide seven.
    for (const row r : {row{194.0f, 3}, row{430.0f, 8}, row{429.0f, 7}}) {
        canvas c;
        profiler_draw_legend(c.renderer, 6.0f, 20.0f, r.right_limit);
        for (int i = 0; i < FRAME_PROFILE_PHASES; i++) {
            EXPECT_EQ(c.is(swatch_x[i] + 3, 24, colors[i]), i < r.shown) << r.right_limit << " item " << i;
        }
        EXPECT_EQ(c.lit_in(swatch_x[r.shown - 1] + 12, 20, swatch_x[r.shown - 1] + 20, 28), true);
    }
}

// The full-tier panel of an 800 x 450 view starts at this y.
constexpr int PANEL_Y0 = 450 - 156;

// The pixels of a band of rows across the 800-wide window, RGBA.
std::vector<uint8_t> window_rows(int y, int height) {
    SDL_Renderer* renderer = engine_renderer();
    const SDL_Rect band = {0, y, 800, height};
    SDL_Surface* shot = SDL_RenderReadPixels(renderer, &band);
    std::vector<uint8_t> pixels;
    if (!shot) return pixels;
    SDL_Surface* rgba = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_RGBA32);
    SDL_DestroySurface(shot);
    if (!rgba) return pixels;
    for (int r = 0; r < rgba->h; r++) {
        const auto* line = static_cast<const uint8_t*>(rgba->pixels) + r * rgba->pitch;
        pixels.insert(pixels.end(), line, line + rgba->w * 4);
    }
    SDL_DestroySurface(rgba);
    return pixels;
}

// The panel's tick inside a started engine (real windows, software renderer)
// with an 800 x 450 window at UI scale 1, in a working folder of its own.
class ProfilerInEngine : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* missing = window_video_missing()) GTEST_SKIP() << missing;
        dir = make_temp_dir(std::filesystem::temp_directory_path(), "halvorn-profiler-");
        ASSERT_FALSE(dir.empty());
        previous_dir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, window_video_driver(), SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
        std::vector<std::string> args = {"halvorn", "--no-config-save", "--window-size", "800x450",
                                         "--ui-scale", "1"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        ASSERT_EQ(args_parse(static_cast<int>(argv.size()), argv.data()), 0);
        ASSERT_TRUE(engine_start(ENGINE_TITLE));
        started = true;
        state = profiler_state();
        ASSERT_NE(state, nullptr);
        cfg_set_vsync_enabled(false);
        cfg_set_fps_limit(0);
        engine_use_ui_space();
    }
    void TearDown() override {
        if (started) engine_stop();
        if (!previous_dir.empty()) std::filesystem::current_path(previous_dir);
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
        SDL_ResetHint(SDL_HINT_VIDEO_DRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    static void clear() {
        SDL_SetRenderDrawColor(engine_renderer(), 0, 0, 0, 255);
        SDL_RenderClear(engine_renderer());
    }
    std::filesystem::path dir;
    std::filesystem::path previous_dir;
    bool started = false;
    profiler_record* state = nullptr;
};

TEST_F(ProfilerInEngine, HiddenPanelTickDoesNothing) {
    SDL_Renderer* renderer = engine_renderer();
    engine_set_show_frame_time_graph(false);
    profiler_frame_boundary(SDL_GetTicksNS());
    profiler_mark(FRAME_PHASE_OVL);
    SDL_SetRenderDrawColor(renderer, 1, 2, 3, 4);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD);
    profiler_tick();
    EXPECT_EQ(state->live.current_phase, FRAME_PHASE_OVL) << "the panel phase is not marked";
    EXPECT_EQ(state->scale_ms, 0.0);
    EXPECT_EQ(state->last_view_w, 0);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{1, 2, 3, 4}));
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_ADD);
}

// The header band as the panel should draw it: the text in the text
// colour over the backdrop of a full-tier panel.
std::vector<uint8_t> header_by_hand(SDL_Renderer* renderer, int y0, const char* header) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const SDL_FRect backdrop = {0.0f, static_cast<float>(y0), 800.0f, 156.0f};
    SDL_SetRenderDrawColor(renderer, 16, 18, 24, 200);
    SDL_RenderFillRect(renderer, &backdrop);
    SDL_SetRenderDrawColor(renderer, 208, 214, 224, 255);
    SDL_RenderDebugText(renderer, 6.0f, static_cast<float>(y0 + 6), header);
    return window_rows(y0 + 6, 8);
}

// Before the first frame the ring is empty: the scale becomes 2 and the
// header reads zeros over a window of 0 frames, then the settings' label.
TEST_F(ProfilerInEngine, FirstShownFrameHeaderAndLabel) {
    SDL_Renderer* renderer = engine_renderer();
    engine_set_show_frame_time_graph(true);
    ASSERT_EQ(state->live.count, 0);
    struct row {
        bool vsync;
        int32_t limit;
        const char* header;
    };
    const row table[] = {
        {false, 0, "avg 0.0  min 0.0  max 0.0  1% low 0.0 ms   win 0f   uncapped"},
        {true, 144, "avg 0.0  min 0.0  max 0.0  1% low 0.0 ms   win 0f   vsync"},
        {false, 144, "avg 0.0  min 0.0  max 0.0  1% low 0.0 ms   win 0f   limit 144"},
    };
    for (const row& r : table) {
        cfg_set_vsync_enabled(r.vsync);
        cfg_set_fps_limit(r.limit);
        clear();
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD);
        profiler_tick();
        EXPECT_EQ(state->scale_ms, 2.0);
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_GetRenderDrawBlendMode(renderer, &mode);
        EXPECT_EQ(mode, SDL_BLENDMODE_ADD) << "the blend mode is restored";
        const std::vector<uint8_t> drawn = window_rows(PANEL_Y0 + 6, 8);
        const std::vector<uint8_t> expected = header_by_hand(renderer, PANEL_Y0, r.header);
        ASSERT_FALSE(expected.empty()) << SDL_GetError();
        EXPECT_TRUE(drawn == expected) << r.header;
    }
}

// The statistics and the scale cover the frames the chart shows (366 on an
// 800-wide view), not the older ones the ring still holds. Limit 60: at scale
// 16.7 the budget line lies right under the chart top and has no label; a
// 20 ms frame raises the scale to 33.3 and the line, near the middle, gets
// its label left of the chart.
TEST_F(ProfilerInEngine, StatisticsAndScaleCoverTheShownFrames) {
    SDL_Renderer* renderer = engine_renderer();
    engine_set_show_frame_time_graph(true);
    cfg_set_fps_limit(60);
    struct row {
        int32_t slow_age;
        uint64_t slow_ns;
        const char* header;
        double scale_ms;
        bool budget_label;
    };
    const row table[] = {
        {400, 100000000, "avg 16.6  min 16.6  max 16.6  1% low 16.6 ms   win 366f   limit 60", 16.7, false},
        {10, 20000000, "avg 16.6  min 16.6  max 20.0  1% low 17.7 ms   win 366f   limit 60", 33.3, true},
    };
    for (const row& r : table) {
        // 512 frames of 16.6 ms and one slow one, written straight into the
        // live record; the tick's own mark only touches the open frame.
        frame_profile_init(&state->live);
        uint64_t t = 1000;
        frame_profile_boundary(&state->live, t);
        for (int32_t age = FRAME_PROFILE_CAPACITY - 1; age >= 0; age--) {
            t += age == r.slow_age ? r.slow_ns : 16600000;
            frame_profile_boundary(&state->live, t);
        }
        clear();
        profiler_tick();
        EXPECT_EQ(state->scale_ms, r.scale_ms) << r.header;
        // Left of the chart, between the scale labels at its top and bottom.
        const int chart_top = PANEL_Y0 + 17;
        const std::vector<uint8_t> margin = window_rows(chart_top + 9, 100 - 18);
        ASSERT_EQ(margin.size(), 800u * (100 - 18) * 4) << SDL_GetError();
        bool lit = false;
        for (int y = 0; y < 100 - 18; y++) {
            for (int x = 0; x < 54; x++) lit = lit || margin[(y * 800 + x) * 4] > 100;
        }
        EXPECT_EQ(lit, r.budget_label) << r.header;
        const std::vector<uint8_t> drawn = window_rows(PANEL_Y0 + 6, 8);
        EXPECT_TRUE(drawn == header_by_hand(renderer, PANEL_Y0, r.header)) << r.header;
    }
}

// Without a frame-rate limit the budget comes from the renderer's V-Sync
// interval: V-Sync off gives no budget. A limit comes first, whatever the
// renderer's V-Sync.
TEST_F(ProfilerInEngine, BudgetWithoutALimitFollowsTheRenderersVSync) {
    SDL_Renderer* renderer = engine_renderer();
    ASSERT_TRUE(SDL_SetRenderVSync(renderer, 0));
    EXPECT_EQ(profiler_resolve_budget_ms(), 0.0);
    if (SDL_SetRenderVSync(renderer, 1)) {
        cfg_set_fps_limit(60);
        EXPECT_DOUBLE_EQ(profiler_resolve_budget_ms(), 1000.0 / 60.0);
    }
}

// The too-small line is logged once per spell of a too-small view; a view
// large enough for one shown frame ends the spell.
TEST_F(ProfilerInEngine, TooSmallViewIsLoggedOncePerSpell) {
    engine_set_show_frame_time_graph(true);
    struct row {
        int32_t w, h;
        const char* logged;
    };
    const row table[] = {
        {150, 600, "[PROFILER] Window is 150x600, too small for the panel, which needs at least 200x208."},
        {150, 600, nullptr},
        {200, 207, nullptr},
        {640, 300, nullptr},
        {200, 207, "[PROFILER] Window is 200x207, too small for the panel, which needs at least 200x208."},
    };
    for (const row& r : table) {
        // The logical size stands in for the view size.
        ASSERT_TRUE(engine_set_logical_size(r.w, r.h));
        log_capture log;
        profiler_tick();
        const std::vector<std::string> want = r.logged ? std::vector<std::string>{r.logged}
                                                       : std::vector<std::string>{};
        EXPECT_EQ(log.lines(), want) << r.w << "x" << r.h;
        EXPECT_EQ(state->last_view_w, r.w);
        EXPECT_EQ(state->last_view_h, r.h);
    }
}

}  // namespace
