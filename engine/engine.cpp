#include "engine/engine.h"

#include <cstdarg>

#include "audio/audio.h"
#include "engine/args.h"
#include "engine/capture.h"
#include "engine/config.h"
#include "engine/engine_internal.h"
#include "engine/storage.h"
#include "engine/transition.h"
#include "engine/ui_scale.h"
#include "input/gamepad.h"
#include "input/input.h"
#include "profiler/profiler.h"

namespace {

constexpr size_t FPS_TEXT_SIZE = 64;
constexpr uint64_t NS_PER_SECOND = 1000000000;

// Allocated zeroed, and the code relies on it: a null pointer means "not created yet" during
// shutdown, and a zero time or target means "not set".
struct engine_record {
    int32_t state;
    int32_t prev_state;
    bool show_frame_time_graph;
    // Output pixels per UI unit. It divides sizes in engine_view_size and engine_text_size, so it
    // must be set by engine_setup_window before either is called.
    int32_t ui_scale;
    // Zero until engine_set_logical_size is called. While it is not positive, both drawing spaces
    // behave as the UI space.
    int32_t logical_width;
    int32_t logical_height;
    // Overrides the logical size while the UI and overlays are drawn, without forgetting that
    // size.
    bool use_ui_space;
    int32_t cursor_type;
    char* title;
    char* last_error;
    char* running_dir;
    SDL_Event event;
    int32_t fps_frames;
    int32_t fps;
    uint64_t fps_last_ns;
    uint64_t frame_start_ns;
    // Time budget for one frame, derived from target_fps and kept in step with it by
    // engine_set_target_fps.
    uint64_t target_frame_ns;
    uint64_t target_fps;
    double fps_delta;
    char* fps_text;
    SDL_Color fps_color;
    ::timestep timestep;
    // Start of the previous frame, with 0 meaning that no frame has run. It is separate from
    // frame_start_ns because engine_set_target_fps moves that one for pacing only.
    uint64_t last_frame_ns;
    uint64_t frame_number;
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Cursor* cursor_default;
    SDL_Cursor* cursor_pointer;
    // Fonts registered here are released by engine_stop, so whoever registers a font must not
    // close it as well.
    font_list* fonts;
    TTF_TextEngine* text_engine;
    TTF_Font* active_font;
    // An array of ENGINE_CALLBACK_TYPES lists indexed directly by SDL event type, which is why
    // each access first checks the type against that bound.
    callback_array* callbacks;
};

engine_record* engine = nullptr;

double ns_to_seconds(uint64_t ns) { return static_cast<double>(ns) / static_cast<double>(NS_PER_SECOND); }

// Start-up step 1: SDL itself.
bool engine_setup_sdl() {
    SDL_Log("[ENGINE] SDL3 initialization...");
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD | SDL_INIT_EVENTS)) {
        return engine_error("[ENGINE] SDL3 initialization failed, error: %s", SDL_GetError());
    }
    SDL_Log("[ENGINE] SDL3 TTF version: %d", TTF_Version());
    // SDL keeps ownership of this string, so it is not freed. It may be null, and passing null to
    // %s must be avoided.
    const char* base = SDL_GetBasePath();
    SDL_Log("[ENGINE] Base path: %s", base ? base : "(unknown)");
    return true;
}

// Start-up step 6: the engine's own fields.
bool engine_setup_fields() {
    engine_set_state(ENGINE_STATE_STARTING);
    engine->fps_text = static_cast<char*>(SDL_calloc(1, FPS_TEXT_SIZE));
    if (!engine->fps_text) {
        return engine_error("[ENGINE] FPS Text memory allocation failed, error: %s", SDL_GetError());
    }
    // Unlike the base path, this string belongs to the caller, and engine_stop frees it.
    engine->running_dir = SDL_GetCurrentDirectory();
    if (!engine->running_dir) {
        return engine_error("[ENGINE] Unable to determine running directory: %s", SDL_GetError());
    }
    SDL_Log("[ENGINE] Running dir: %s", engine->running_dir);
    engine->show_frame_time_graph = cfg_get_show_frame_time_graph();
    // Needs the loaded settings, because the step length is fixed here from the configured rate.
    timestep_init(&engine->timestep, cfg_get_fixed_step_hz());
    return true;
}

// Start-up step 7: one callback list per event type.
bool engine_setup_callbacks() {
    engine->callbacks =
        static_cast<callback_array*>(SDL_calloc(ENGINE_CALLBACK_TYPES, sizeof(callback_array)));
    if (!engine->callbacks) {
        return engine_error("[ENGINE] Memory allocation for event callbacks failed, error: %s",
                            SDL_GetError());
    }
    // The zeroed lists are already empty; only the growth amount needs a value before
    // callback_array_add is used on them.
    for (uint32_t i = 0; i < ENGINE_CALLBACK_TYPES; i++) engine->callbacks[i].grow_by = 1;
    return true;
}

// The frame the system draws around a window's client area, in pixels on
// each side: none before the window is made, nor where the system reports
// none (a borderless window, an X server without a window manager).
struct window_frame {
    int top, left, bottom, right;
};

// Where a window opens and how large: its client area, as SDL places it (a
// size below 1 is SDL's to make 1).
struct window_place {
    int32_t x, y, width, height;
    bool centred;  // the stored position was given up for the primary display's centre
    bool fitted;   // the size was bounded by the display
};

// How much of the window's top edge must lie on a display for the window to
// be reached: its title bar where it has one, so that it can be dragged.
constexpr int64_t TOP_EDGE_MIN_WIDTH = 64;
constexpr int64_t TOP_EDGE_MIN_HEIGHT = 32;

// Whether the coordinate is one that SDL resolves itself: undefined or centred.
bool engine_position_left_to_sdl(int32_t coordinate) {
    return SDL_WINDOWPOS_ISUNDEFINED(coordinate) || SDL_WINDOWPOS_ISCENTERED(coordinate);
}

// The length of [at, at + length) that lies in [start, start + extent).
int64_t engine_overlap(int64_t at, int64_t length, int64_t start, int64_t extent) {
    return SDL_max(int64_t{0}, SDL_min(at + length, start + extent) - SDL_max(at, start));
}

// The display on which at least 64 x 32 pixels of the top edge of a width x
// height window at (x, y), its frame counted, lie (all of it where the
// window is smaller); 0 when there is none. An axis left to SDL lies on
// every display.
SDL_DisplayID engine_display_of_top_edge(int32_t x, int32_t y, int32_t width, int32_t height,
                                         const window_frame& frame) {
    const int64_t outer_x = int64_t{x} - frame.left;
    const int64_t outer_y = int64_t{y} - frame.top;
    const int64_t outer_width = int64_t{SDL_max(width, 1)} + frame.left + frame.right;
    const int64_t edge_height = SDL_min(int64_t{SDL_max(height, 1)} + frame.top + frame.bottom, TOP_EDGE_MIN_HEIGHT);
    const int64_t edge_width = SDL_min(outer_width, TOP_EDGE_MIN_WIDTH);
    int count = 0;
    SDL_DisplayID* displays = SDL_GetDisplays(&count);
    SDL_DisplayID found = 0;
    for (int i = 0; i < count && !found; i++) {
        SDL_Rect bounds = {};
        if (!SDL_GetDisplayBounds(displays[i], &bounds)) continue;
        const bool across = engine_position_left_to_sdl(x) ||
                            engine_overlap(outer_x, outer_width, bounds.x, bounds.w) >= edge_width;
        const bool down = engine_position_left_to_sdl(y) ||
                          engine_overlap(outer_y, edge_height, bounds.y, bounds.h) >= edge_height;
        if (across && down) found = displays[i];
    }
    SDL_free(displays);
    return found;
}

// The frame's coordinate on one axis moved the least that puts the frame in
// [start, start + extent); at the start where it is longer.
int32_t engine_clamp_into(int32_t at, int32_t length, int before, int after, int start, int extent) {
    const int64_t lowest = start;
    const int64_t highest = SDL_max(lowest, int64_t{start} + extent - (int64_t{length} + before + after));
    return static_cast<int32_t>(SDL_clamp(int64_t{at} - before, lowest, highest) + before);
}

// Where a window asked for at (x, y) with a width x height client area
// opens. The stored position is kept while the window's top edge lies on a
// display (see engine_display_of_top_edge); otherwise the window is centred
// on the primary display, as a position saved on a monitor since unplugged
// must be. With `fit`, a size that does not fit the usable area of that
// display with its frame is bounded by it: a size from a hand-edited file
// (or from a larger screen) must not make a window, and captures of it,
// larger than the screen. A window fitted or centred is then moved where
// needed to lie wholly on that area. `made`, when given, is where the window
// was made before its frame was known: what was centred or fitted then
// stays so.
window_place engine_window_place(int32_t x, int32_t y, int32_t width, int32_t height, bool fit,
                                 const window_place* made, const window_frame& frame) {
    window_place place = {x, y, width, height, false, false};
    SDL_DisplayID display = made && made->centred ? 0 : engine_display_of_top_edge(x, y, width, height, frame);
    if (!display) {
        place.centred = true;
        display = SDL_GetPrimaryDisplay();
    }
    SDL_Rect usable = {};
    const bool has_area = display && SDL_GetDisplayUsableBounds(display, &usable) && usable.w > 0 && usable.h > 0;
    if (fit && has_area) {
        const int room_width = usable.w - frame.left - frame.right;
        const int room_height = usable.h - frame.top - frame.bottom;
        if (room_width > 0 && room_height > 0 && (width > room_width || height > room_height)) {
            place.width = SDL_min(width, room_width);
            place.height = SDL_min(height, room_height);
            place.fitted = true;
        }
    }
    SDL_Rect bounds = {};
    if (place.centred) {
        if (!SDL_GetDisplayBounds(display, &bounds)) {
            const int32_t centred = static_cast<int32_t>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
            place.x = place.y = centred;
            return place;
        }
        place.x = static_cast<int32_t>(bounds.x + (int64_t{bounds.w} - SDL_max(place.width, 1)) / 2);
        place.y = static_cast<int32_t>(bounds.y + (int64_t{bounds.h} - SDL_max(place.height, 1)) / 2);
    }
    const bool wholly = place.centred || place.fitted || (made && made->fitted);
    if (wholly && has_area) {
        if (!engine_position_left_to_sdl(place.x)) {
            place.x = engine_clamp_into(place.x, SDL_max(place.width, 1), frame.left, frame.right, usable.x, usable.w);
        }
        if (!engine_position_left_to_sdl(place.y)) {
            place.y = engine_clamp_into(place.y, SDL_max(place.height, 1), frame.top, frame.bottom, usable.y, usable.h);
        }
    }
    return place;
}

// Whether "--window-size" gives this run's window size.
bool engine_size_from_args() {
    int32_t width = 0;
    int32_t height = 0;
    return args_window_size(&width, &height);
}

// The placement the window is made with, before its frame is known: the
// stored one, with the size "--window-size" gives instead, which is not
// fitted.
window_place engine_first_place(const cfg_window_props& window) {
    int32_t width = window.width;
    int32_t height = window.height;
    const bool fit = !args_window_size(&width, &height);
    return engine_window_place(window.x, window.y, width, height, fit, nullptr, {});
}

void engine_log_centring(const cfg_window_props& window) {
    SDL_Log("[ENGINE] Window at %" SDL_PRIs32 ",%" SDL_PRIs32
            " would have too little of its top edge on a display, centring it on the primary display",
            window.x, window.y);
}

// Start-up step 11: the window.
bool engine_setup_window(const char* title) {
    engine_set_title(title);
    SDL_PropertiesID props = SDL_CreateProperties();
    if (!props) {
        return engine_error("[ENGINE] SDL3: Unable to create properties: %s", SDL_GetError());
    }
    cfg_window_props window = cfg_get_window_props();
    if (engine_size_from_args()) {
        window.maximized = false;
        window.fullscreen = false;
    }
    const window_place place = engine_first_place(window);
    if (place.fitted) {
        SDL_Log("[ENGINE] Window size %" SDL_PRIs32 "x%" SDL_PRIs32 " does not fit the display, making it %" SDL_PRIs32
                "x%" SDL_PRIs32,
                window.width, window.height, place.width, place.height);
    }
    if (place.centred) engine_log_centring(window);
    SDL_SetStringProperty(props, SDL_PROP_WINDOW_CREATE_TITLE_STRING, title);
    SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_X_NUMBER, place.x);
    SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_Y_NUMBER, place.y);
    // A window made maximized or fullscreen still gets its stored size, so
    // that restoring it does not leave SDL's 1 x 1 default behind.
    SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER, place.width);
    SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER, place.height);
    SDL_SetBooleanProperty(props, SDL_PROP_WINDOW_CREATE_RESIZABLE_BOOLEAN, window.resizable);
    SDL_SetBooleanProperty(props, SDL_PROP_WINDOW_CREATE_BORDERLESS_BOOLEAN, window.borderless);
    SDL_SetBooleanProperty(props, SDL_PROP_WINDOW_CREATE_HIGH_PIXEL_DENSITY_BOOLEAN, true);
    engine->window = SDL_CreateWindowWithProperties(props);
    SDL_DestroyProperties(props);
    if (!engine->window) {
        return engine_error("[ENGINE] SDL3: Window creation failed, error: %s", SDL_GetError());
    }
    if (window.maximized) {
        SDL_MaximizeWindow(engine->window);
    } else if (window.fullscreen) {
        SDL_SetWindowFullscreen(engine->window, true);
    }
    const float display_scale = SDL_GetWindowDisplayScale(engine->window);
    engine->ui_scale = ui_scale_pick(display_scale, cfg_get_ui_scale(), args_ui_scale());
    SDL_Log("[ENGINE] Display scale: %.2f, UI scale: %d", static_cast<double>(display_scale),
            engine->ui_scale);
    return true;
}

// Start-up step 12: the renderer, with V-Sync or the frame-rate limit.
bool engine_setup_renderer() {
    engine->renderer = SDL_CreateRenderer(engine->window, nullptr);
    if (!engine->renderer) {
        return engine_error("[ENGINE] SDL3: Renderer creation failed, error: %s", SDL_GetError());
    }
    // Start-up leaves the renderer in the UI space, which stays in force until a logical size is
    // set.
    const float scale = static_cast<float>(engine->ui_scale);
    if (!SDL_SetRenderScale(engine->renderer, scale, scale)) {
        return engine_error("[ENGINE] SDL3: Setting the render scale failed, error: %s",
                            SDL_GetError());
    }
    const cfg_graphics_props graphics = cfg_get_graphics_props();
    // V-Sync and the limit are alternatives: with V-Sync on, target_fps stays 0 and engine_tick
    // adds no delay. A refused V-Sync mode ends start-up.
    if (graphics.vsync_enable) {
        // Mode 1 synchronises with every vertical refresh.
        if (!engine_set_vsync_mode(1)) return false;
    } else if (graphics.fps_limit > 0) {
        // The check for a positive limit matters before this cast, because a negative number would
        // turn into a huge unsigned rate.
        engine_set_target_fps(static_cast<uint64_t>(graphics.fps_limit));
    }
    SDL_Log("[ENGINE] Window title: %s", engine->title);
    const char* renderer_name = SDL_GetRendererName(engine->renderer);
    SDL_Log("[ENGINE] Video driver: %s, renderer: %s", SDL_GetCurrentVideoDriver(),
            renderer_name ? renderer_name : "(unknown)");
    return true;
}

// Start-up step 13: the window placed again, now with the frame the system
// gives it, unless the stored window is maximized or fullscreen: a title
// bar off the display gives the stored position up too, and a fitted window
// shrinks by its frame, so that the whole window lies on the display.
void engine_place_window() {
    const cfg_window_props window = cfg_get_window_props();
    if (window.maximized || window.fullscreen) return;
    SDL_SyncWindow(engine->window);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(engine->window, &width, &height);
    window_frame frame = {};
    if (!SDL_GetWindowBordersSize(engine->window, &frame.top, &frame.left, &frame.bottom, &frame.right)) frame = {};
    const window_place made = engine_first_place(window);
    const window_place place =
        engine_window_place(window.x, window.y, width, height, !engine_size_from_args(), &made, frame);
    if (place.centred && !made.centred) engine_log_centring(window);
    if (place.fitted) {
        SDL_Log("[ENGINE] Window size %dx%d does not fit the display with its frame, making it %" SDL_PRIs32
                "x%" SDL_PRIs32,
                width, height, place.width, place.height);
        SDL_SetWindowSize(engine->window, place.width, place.height);
    }
    SDL_SetWindowPosition(engine->window, place.x, place.y);
    SDL_SyncWindow(engine->window);
}

// Start-up step 14: the two system cursors.
bool engine_setup_cursors() {
    engine->cursor_default = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_DEFAULT);
    if (!engine->cursor_default) {
        return engine_error("[ENGINE] SDL3: System mouse default cursor creation failed, error: %s",
                            SDL_GetError());
    }
    engine->cursor_pointer = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_POINTER);
    if (!engine->cursor_pointer) {
        return engine_error("[ENGINE] SDL3: System mouse pointer cursor creation failed, error: %s",
                            SDL_GetError());
    }
    engine->cursor_type = SDL_SYSTEM_CURSOR_DEFAULT;
    return true;
}

// Start-up step 16: the text engine and the font registry.
bool engine_setup_text() {
    // The text engine is tied to this renderer, so it is created after it and destroyed before it.
    engine->text_engine = TTF_CreateRendererTextEngine(engine->renderer);
    if (!engine->text_engine) {
        return engine_error("[ENGINE] SDL3: Renderer text engine creation failed, error: %s",
                            SDL_GetError());
    }
    engine->fonts = static_cast<font_list*>(SDL_calloc(1, sizeof(font_list)));
    if (!engine->fonts) {
        return engine_error("[ENGINE] Memory allocation for font list failed, error: %s",
                            SDL_GetError());
    }
    return true;
}

// The && chain stops at the first step that fails, and its order follows the dependencies:
// settings load before the fields and window that read them, the window precedes the renderer, and
// the renderer precedes the text engine. engine_place_window returns nothing, so the comma
// expression supplies true for it.
bool engine_setup(const char* title) {
    return engine_setup_sdl() &&
           (TTF_Init() ||
            engine_error("[FONTS] Font loading failed to initialise, error: %s", SDL_GetError())) &&
           storage_setup() && cfg_setup() && cfg_load() && engine_setup_fields() &&
           engine_setup_callbacks() && gamepad_setup() && input_setup() && audio_setup() &&
           engine_setup_window(title) && engine_setup_renderer() &&
           (engine_place_window(), true) && engine_setup_cursors() && profiler_setup() &&
           engine_setup_text();
}

// Stores the window's geometry, unless the size came from the command line
// or the window is minimized (its geometry then says nothing useful).
void engine_store_window_geometry() {
    if (!engine->window || engine_size_from_args()) return;
    if (SDL_GetWindowFlags(engine->window) & SDL_WINDOW_MINIMIZED) return;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(engine->window, &x, &y);
    SDL_GetWindowSize(engine->window, &width, &height);
    const cfg_window_props stored = cfg_get_window_props();
    cfg_set_window_props(x, y, width, height, stored.resizable, stored.fullscreen, stored.maximized,
                         stored.borderless);
}

void engine_handle_key_down(const SDL_KeyboardEvent& key) {
    switch (key.key) {
        case SDLK_ESCAPE:
            // Quits only once the menu is the screen set up: the fade asks
            // for the menu a frame before the main loop sets it up, and an
            // auto-repeat in that frame must not end the program unseen.
            if (engine->state == ENGINE_STATE_MAIN_MENU && engine->prev_state == ENGINE_STATE_MAIN_MENU) {
                engine_set_state(ENGINE_STATE_QUIT);
            } else {
                transition_fade_to(ENGINE_STATE_MAIN_MENU, ENGINE_ESCAPE_FADE_SECONDS);
            }
            break;
        case SDLK_F3:
            engine_toggle_show_frame_time_graph();
            break;
        case SDLK_F4:
            profiler_toggle_freeze();
            break;
        case SDLK_F12:
            capture_request();
            break;
        case SDLK_Q:
            // Either Ctrl key matches the mask. This quits from any state and without the fade
            // that Escape uses.
            if (key.mod & SDL_KMOD_CTRL) engine_set_state(ENGINE_STATE_QUIT);
            break;
        default:
            break;
    }
}

// Runs after the registered callbacks for the same event. A callback that returns false stops
// later callbacks, but not this handling.
void engine_handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_EVENT_QUIT:
            engine_set_state(ENGINE_STATE_QUIT);
            break;
        case SDL_EVENT_KEY_DOWN:
            engine_handle_key_down(event.key);
            break;
        case SDL_EVENT_GAMEPAD_ADDED:
            gamepad_handle_added(event.gdevice.which);
            break;
        case SDL_EVENT_GAMEPAD_REMOVED:
            gamepad_handle_removed(event.gdevice.which);
            break;
        default:
            break;
    }
}

// Calls the listed callbacks in order until one returns false; empty entries are skipped. The
// caller has already checked that the type is within the table.
void engine_dispatch_callbacks(SDL_Event* event) {
    const callback_array& list = engine->callbacks[event->type];
    const int32_t count = list.count;
    event_callback* items = list.items;
    for (int32_t i = 0; i < count; i++) {
        if (items[i] && !items[i](event)) break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

bool engine_start(const char* title) {
    // A repeated call succeeds without doing anything, so the new title is ignored while the
    // engine is running.
    if (engine) return true;
    // The record must be in place before engine_setup, because each step writes its results into
    // it and engine_error stores the message there.
    engine = static_cast<engine_record*>(SDL_calloc(1, sizeof(engine_record)));
    if (!engine) {
        return engine_error("[ENGINE] Memory allocation failed, error: %s", SDL_GetError());
    }
    if (!engine_setup(title)) {
        // Also undoes a partial start: steps that never ran left null pointers, which the shutdown
        // code tests or passes to SDL_free, where null is harmless.
        engine_stop();
        return false;
    }
    return true;
}

// Releases users before what they use: fonts before TTF_Quit, the text engine before the renderer,
// the renderer before the window. SDL_Quit comes last, after everything made through SDL is gone.
// A second call finds no record and returns.
void engine_stop() {
    if (!engine) return;
    // Must come first, while the window still exists to be measured. The values reach the file in
    // cfg_save further down.
    engine_store_window_geometry();
    if (engine->fonts) {
        for (int32_t i = 0; i < engine->fonts->count; i++) font_cleanup(engine->fonts->fonts[i]);
        SDL_free(engine->fonts);
        engine->fonts = nullptr;
    }
    if (engine->callbacks) {
        for (uint32_t i = 0; i < ENGINE_CALLBACK_TYPES; i++) {
            callback_array_cleanup(&engine->callbacks[i]);
        }
        SDL_free(engine->callbacks);
        engine->callbacks = nullptr;
    }
    audio_cleanup();
    input_cleanup();
    gamepad_cleanup();
    profiler_cleanup();
    if (engine->text_engine) TTF_DestroyRendererTextEngine(engine->text_engine);
    if (engine->renderer) SDL_DestroyRenderer(engine->renderer);
    if (engine->window) SDL_DestroyWindow(engine->window);
    if (engine->cursor_default) SDL_DestroyCursor(engine->cursor_default);
    if (engine->cursor_pointer) SDL_DestroyCursor(engine->cursor_pointer);
    // TTF_WasInit reports zero if start-up failed before the font library was ready, and then
    // there is nothing to shut down.
    if (TTF_WasInit() != 0) TTF_Quit();
    SDL_free(engine->fps_text);
    SDL_free(engine->running_dir);
    SDL_free(engine->title);
    // The graph can be toggled at run time in the record only, so its value is copied to the
    // settings just before they are saved.
    cfg_set_show_frame_time_graph(engine->show_frame_time_graph);
    cfg_save();
    cfg_cleanup();
    storage_cleanup();
    // Freed late because the cleanup and save calls before it may still report through
    // engine_error, which writes to this field.
    SDL_free(engine->last_error);
    SDL_free(engine);
    engine = nullptr;
    SDL_Log("[ENGINE] SDL3 shutdown");
    SDL_Quit();
}

// ---------------------------------------------------------------------------
// Errors

bool engine_error(const char* format, ...) {
    // Returns false on every path, so a failing function can report and fail in one statement:
    // return engine_error(...). Without a record the message is logged but not stored.
    va_list args;
    va_start(args, format);
    if (!engine) {
        SDL_LogMessageV(SDL_LOG_CATEGORY_ERROR, SDL_LOG_PRIORITY_ERROR, format, args);
        va_end(args);
        return false;
    }
    SDL_free(engine->last_error);
    engine->last_error = nullptr;
    // After a failed format the pointer is not reliable, so it is reset. The log line then falls
    // back to the raw format string.
    if (SDL_vasprintf(&engine->last_error, format, args) < 0) engine->last_error = nullptr;
    va_end(args);
    // The finished message goes through "%s", so a percent sign inside an SDL error or a path is
    // not read as a format specifier.
    SDL_LogError(SDL_LOG_CATEGORY_ERROR, "%s", engine->last_error ? engine->last_error : format);
    return false;
}

void engine_clear_error() {
    SDL_free(engine->last_error);
    // Clearing the pointer keeps engine_has_error truthful and stops the next engine_error from
    // freeing the same block twice.
    engine->last_error = nullptr;
}

// The string stays owned by the engine and is valid only until the next engine_error or
// engine_clear_error. Copy it to keep it longer.
const char* engine_get_error() { return engine->last_error; }
bool engine_has_error() { return engine->last_error != nullptr; }

// ---------------------------------------------------------------------------
// States

void engine_set_state(int32_t state) {
    // Setting the current state again is ignored; otherwise prev_state would equal state and a
    // pending change would look handled. Going from 1 to 2 leaves prev_state 1 and state 2.
    if (state == engine->state) return;
    SDL_LogDebug(SDL_LOG_CATEGORY_TEST, "[ENGINE] DEBUG: GAME STATE: %d -> %d", engine->state, state);
    engine->prev_state = engine->state;
    engine->state = state;
}

int32_t engine_get_state() { return engine->state; }
int32_t engine_get_prev_state() { return engine->prev_state; }

// Called once the new state has been set up; until then the two states differ.
void engine_state_change_handled() {
    SDL_LogDebug(SDL_LOG_CATEGORY_TEST, "[ENGINE] DEBUG: GAME STATE HANDLED: %d", engine->state);
    engine->prev_state = engine->state;
    timestep_reset(&engine->timestep);
    // Restarts the frame clock so that set-up time is not simulated. If loading took 2 seconds,
    // the next engine_frame_start would otherwise feed all 2 seconds to the fixed step.
    engine->last_frame_ns = SDL_GetTicksNS();
    input_clear_presses();
}

void engine_set_title(const char* title) {
    // The copy is made before the old title is freed, so passing the result of engine_get_title
    // back in works. Only the stored string changes, not the title shown by the window.
    char* copy = SDL_strdup(title);
    SDL_free(engine->title);
    engine->title = copy;
}

const char* engine_get_title() { return engine->title; }

void engine_toggle_show_frame_time_graph() {
    engine->show_frame_time_graph = !engine->show_frame_time_graph;
    SDL_LogDebug(SDL_LOG_CATEGORY_TEST, "[ENGINE] DEBUG: Toggled: show_frame_time_graph: %d",
                 engine->show_frame_time_graph ? 1 : 0);
}

void engine_set_show_frame_time_graph(bool show) { engine->show_frame_time_graph = show; }
bool engine_get_show_frame_time_graph() { return engine->show_frame_time_graph; }

SDL_Window* engine_window() { return engine->window; }
SDL_Renderer* engine_renderer() { return engine->renderer; }

// ---------------------------------------------------------------------------
// Events

void engine_event_poll() {
    // Opens the input frame before any event is handled, so that everything drained below counts
    // towards the same frame.
    input_frame_start();
    while (SDL_PollEvent(&engine->event)) {
        SDL_Event* event = &engine->event;
        // Types beyond the table are dropped completely: they reach neither the input code nor the
        // built-in handling.
        if (event->type >= ENGINE_CALLBACK_TYPES) continue;
        // Converts mouse positions using the presentation and scale in force now. engine_tick
        // restores the non-UI space at the end of a frame, so events polled next arrive in the
        // coordinates the screen draws in.
        SDL_ConvertEventToRenderCoordinates(engine->renderer, event);
        input_handle_event(event);
        if (engine->callbacks[event->type].count > 0) engine_dispatch_callbacks(event);
        engine_handle_event(*event);
    }
}

bool engine_add_callback(uint32_t type, event_callback callback) {
    if (type >= ENGINE_CALLBACK_TYPES) {
        return engine_error(
            "[ENGINE] Attempting to add a callback for a type that is not supported: 0x%x", type);
    }
    return callback_array_add(&engine->callbacks[type], callback);
}

bool engine_remove_callback(uint32_t type, event_callback callback) {
    if (type >= ENGINE_CALLBACK_TYPES) {
        return engine_error(
            "[ENGINE] Attempting to remove a callback for a type that is not supported: 0x%x", type);
    }
    callback_array* list = &engine->callbacks[type];
    const int32_t index = callback_array_index_of(list, callback);
    // Removes at most one entry. A callback that was never added is not an error, so false is
    // returned only for an unsupported type.
    if (index >= 0) callback_array_remove(list, index);
    return true;
}

SDL_Event engine_event() { return engine->event; }

// ---------------------------------------------------------------------------
// Drawing spaces

int32_t engine_ui_scale() { return engine->ui_scale; }

bool engine_in_logical_space() { return engine->logical_width > 0 && !engine->use_ui_space; }

// The single place that switches spaces. It records the choice first, so engine_in_logical_space
// answers for the new space. Passing false without a logical size set still ends in the UI branch.
bool engine_apply_space(bool ui) {
    engine->use_ui_space = ui;
    bool ok;
    if (engine_in_logical_space()) {
        ok = SDL_SetRenderLogicalPresentation(engine->renderer, engine->logical_width,
                                              engine->logical_height,
                                              SDL_LOGICAL_PRESENTATION_INTEGER_SCALE) &&
             SDL_SetRenderScale(engine->renderer, 1.0f, 1.0f);
    } else {
        const float scale = static_cast<float>(engine->ui_scale);
        // SDL 3.2 keeps the letterboxed viewport of a logical presentation
        // after it is switched off; resetting the viewport gives back the
        // whole window.
        ok = SDL_SetRenderLogicalPresentation(engine->renderer, 0, 0,
                                              SDL_LOGICAL_PRESENTATION_DISABLED) &&
             SDL_SetRenderViewport(engine->renderer, nullptr) &&
             SDL_SetRenderScale(engine->renderer, scale, scale);
    }
    if (!ok) {
        return engine_error("[ENGINE] SDL3: Switching drawing space failed, error: %s", SDL_GetError());
    }
    return true;
}

// Sets the size and leaves the UI space at once. A width of 0 turns the logical space off.
bool engine_set_logical_size(int32_t width, int32_t height) {
    engine->logical_width = width;
    engine->logical_height = height;
    return engine_apply_space(false);
}

void engine_use_ui_space() { engine_apply_space(true); }

// Gives the size of the space now in force, in its own units. An output of 1920x1080 at UI scale 2
// gives 960x540, while a logical size is returned as it is. Either pointer may be null, and a
// failed query gives 0.
void engine_view_size(float* width, float* height) {
    float w;
    float h;
    if (engine_in_logical_space()) {
        w = static_cast<float>(engine->logical_width);
        h = static_cast<float>(engine->logical_height);
    } else {
        int out_w = 0;
        int out_h = 0;
        if (!SDL_GetRenderOutputSize(engine->renderer, &out_w, &out_h)) {
            out_w = 0;
            out_h = 0;
        }
        const float scale = static_cast<float>(engine->ui_scale);
        w = static_cast<float>(out_w) / scale;
        h = static_cast<float>(out_h) / scale;
    }
    if (width) *width = w;
    if (height) *height = h;
}

// ---------------------------------------------------------------------------
// Fonts and text

int32_t engine_add_font(TTF_Font* font) {
    // Returns the index to use with engine_get_font_by_index, or -1 when the registry is full. A
    // refused font is not stored, so it remains the caller's to close.
    font_list* list = engine->fonts;
    if (list->count >= MAX_FONTS) {
        engine_error("[ENGINE] Maximum number of fonts reached: fonts: MAX_FONTS=%d", MAX_FONTS);
        return -1;
    }
    list->fonts[list->count] = font;
    return list->count++;
}

TTF_Font* engine_get_font_by_index(int32_t index) {
    if (index < 0 || index >= engine->fonts->count) return nullptr;
    return engine->fonts->fonts[index];
}

void engine_set_active_font(TTF_Font* font) { engine->active_font = font; }
TTF_Font* engine_get_font() { return engine->active_font; }
TTF_TextEngine* engine_text_engine() { return engine->text_engine; }

// The caller owns the result and releases it with engine_cleanup_text before the engine stops,
// since it depends on the text engine. A length of 0 means that the text ends at its null
// terminator.
TTF_Text* engine_prepare_text(TTF_Font* font, const char* text, size_t length, SDL_Color color) {
    TTF_Text* prepared = TTF_CreateText(engine->text_engine, font, text, length);
    if (!prepared) {
        engine_error("[ENGINE] Creating the text failed, error: %s", SDL_GetError());
        return nullptr;
    }
    TTF_SetTextColor(prepared, color.r, color.g, color.b, color.a);
    return prepared;
}

void engine_set_text_color(TTF_Text* text, SDL_Color color) {
    TTF_SetTextColor(text, color.r, color.g, color.b, color.a);
}

// Draws text whose glyphs are already at UI scale, so the render scale is changed to avoid
// enlarging them again. The scale of the current space is restored afterwards.
void engine_render_text(TTF_Text* text, float x, float y) {
    const float s = static_cast<float>(engine->ui_scale);
    // Rounds to a whole glyph pixel so that text is not blurred by a fractional position. At scale
    // 2, x = 10.3 becomes 20.6 and then 21.
    const float px = SDL_roundf(x * s);
    const float py = SDL_roundf(y * s);
    if (engine_in_logical_space()) {
        // A logical unit is s glyph pixels here, so shrinking by 1/s puts 21 at 10.5 logical
        // units, near the requested 10.3.
        SDL_SetRenderScale(engine->renderer, 1.0f / s, 1.0f / s);
        TTF_DrawRendererText(text, px, py);
        SDL_SetRenderScale(engine->renderer, 1.0f, 1.0f);
    } else {
        SDL_SetRenderScale(engine->renderer, 1.0f, 1.0f);
        TTF_DrawRendererText(text, px, py);
        SDL_SetRenderScale(engine->renderer, s, s);
    }
}

// Converts glyph pixels to the units engine_render_text takes for positions: a width of 101 pixels
// at scale 2 is 50.5. A failed query gives 0.
void engine_text_size(TTF_Text* text, float* width, float* height) {
    int w = 0;
    int h = 0;
    if (!TTF_GetTextSize(text, &w, &h)) {
        w = 0;
        h = 0;
    }
    const float s = static_cast<float>(engine->ui_scale);
    if (width) *width = static_cast<float>(w) / s;
    if (height) *height = static_cast<float>(h) / s;
}

// Takes the address of the pointer so that it can be nulled, which makes a repeated call harmless.
void engine_cleanup_text(TTF_Text** text) {
    if (!text || !*text) return;
    TTF_DestroyText(*text);
    *text = nullptr;
}

// ---------------------------------------------------------------------------
// System cursors

void engine_set_system_cursor(int32_t type) {
    // Any type other than the pointer selects the default cursor, and cursor_type records what was
    // really set rather than what was asked for.
    if (type == SDL_SYSTEM_CURSOR_POINTER) {
        engine->cursor_type = SDL_SYSTEM_CURSOR_POINTER;
        SDL_SetCursor(engine->cursor_pointer);
    } else {
        engine->cursor_type = SDL_SYSTEM_CURSOR_DEFAULT;
        SDL_SetCursor(engine->cursor_default);
    }
}

int32_t engine_get_system_cursor_type() { return engine->cursor_type; }

// ---------------------------------------------------------------------------
// Frame clock, fixed step, pacing and FPS

void engine_frame_start() {
    const uint64_t now = SDL_GetTicksNS();
    profiler_frame_boundary(now);
    engine->frame_number++;
    // The first frame has no predecessor. Without this check the whole time since SDL started
    // would be counted as one frame.
    if (engine->last_frame_ns != 0) {
        timestep_advance(&engine->timestep, ns_to_seconds(now - engine->last_frame_ns));
    }
    engine->last_frame_ns = now;
    engine->frame_start_ns = now;
}

void engine_tick() {
    profiler_mark(4);
    // Overlays are laid out in UI units, whatever space the screen was drawn in.
    engine_use_ui_space();
    const bool include = cfg_get_capture_include_fps();
    // Decides whether captures show the overlays: taken here they do not, taken after
    // profiler_tick they do. Both places are before the present, after which the frame's pixels
    // can no longer be relied on.
    if (!include) capture_tick();
    if (cfg_get_show_fps()) engine_draw_fps();
    profiler_tick();
    if (include) capture_tick();
    profiler_mark(6);
    SDL_RenderPresent(engine->renderer);
    // Back to the logical space if one is set, so the next frame's events and drawing start from
    // it.
    engine_apply_space(false);
    profiler_mark(7);
    if (engine->target_fps != 0) {
        // A fresh reading: present may have blocked for a while.
        const uint64_t elapsed = SDL_GetTicksNS() - engine->frame_start_ns;
        // Waits out the rest of the budget. At 60 FPS a frame that took 10000000 ns waits 6666666
        // ns more; one that is over budget does not wait. The comparison also keeps the unsigned
        // subtraction from wrapping.
        if (elapsed < engine->target_frame_ns) SDL_DelayPrecise(engine->target_frame_ns - elapsed);
    }
    const uint64_t now = SDL_GetTicksNS();
    // Measured after the wait, so it covers work, present and delay together.
    engine->fps_delta = ns_to_seconds(now - engine->frame_start_ns);
    engine->fps_frames++;
    // True once a full second has passed. The frames counted since the last update become the
    // displayed rate, and the count restarts.
    if (now - engine->fps_last_ns > NS_PER_SECOND - 1) {
        engine->fps = engine->fps_frames;
        engine->fps_frames = 0;
        engine->fps_last_ns = now;
        engine_update_fps();
    }
}

double engine_fixed_delta() { return engine->timestep.step; }
timestep* _engine_timestep() { return &engine->timestep; }
bool engine_fixed_step_consume() { return timestep_consume_step(&engine->timestep); }
double engine_fixed_alpha() { return timestep_alpha(&engine->timestep); }
uint64_t engine_frame_number() { return engine->frame_number; }
double engine_fps_delta() { return engine->fps_delta; }

// Zero turns pacing off and is kept out of the division. The whole-number division rounds down, so
// 60 gives 16666666 ns.
void engine_set_target_fps(uint64_t fps) {
    engine->target_fps = fps;
    engine->target_frame_ns = fps == 0 ? 0 : NS_PER_SECOND / fps;
    // Restarts the current budget, so that time spent before the change is not charged against the
    // new target.
    engine->frame_start_ns = SDL_GetTicksNS();
}

// Logs a failure without storing it as the last error, so engine_get_error keeps what it held
// before.
bool engine_set_vsync_mode(int32_t mode) {
    if (!SDL_SetRenderVSync(engine->renderer, mode)) {
        SDL_LogError(SDL_LOG_CATEGORY_ERROR, "[GAME] SDL3: Setting V-Sync mode failed, mode: %d, error: %s",
                     mode, SDL_GetError());
        return false;
    }
    return true;
}

// Called when a new rate is ready, so the text is formatted about once a second rather than each
// frame. The colour is green from 30, orange from 15 to 29 and red below 15; the delta shown is
// that of the latest frame alone.
void engine_update_fps() {
    if (engine->fps >= 30) {
        engine->fps_color = {76, 175, 80, 255};
    } else if (engine->fps >= 15) {
        engine->fps_color = {255, 152, 0, 255};
    } else {
        engine->fps_color = {244, 67, 54, 255};
    }
    SDL_snprintf(engine->fps_text, FPS_TEXT_SIZE, "FPS: %d, delta: %f", engine->fps, engine->fps_delta);
}

void engine_draw_fps() {
    const SDL_Color c = engine->fps_color;
    SDL_SetRenderDrawColor(engine->renderer, c.r, c.g, c.b, c.a);
    const float scale = static_cast<float>(engine->ui_scale);
    SDL_SetRenderScale(engine->renderer, scale, scale);
    float w = 0.0f;
    engine_view_size(&w, nullptr);
    // Anchored to the right edge. Debug glyphs are 8 units wide, so "FPS: 60, delta: 0.016667" has
    // 24 characters, takes 192 of the 230 units and leaves a margin of 38.
    SDL_RenderDebugText(engine->renderer, w - 230.0f, 10.0f, engine->fps_text);
}
