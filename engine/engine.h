// The engine: window, renderer, event dispatch, drawing spaces, fonts and
// text, frame clock, and the one failure report every module uses.
#pragma once

#include <SDL3/SDL.h>
#include <SDL3_ttf/SDL_ttf.h>

#include <cstddef>
#include <cstdint>

#include "engine/callback_array.h"
#include "engine/fonts.h"
#include "engine/timestep.h"

inline constexpr const char* ENGINE_TITLE = "Halvorn Engine v0.0.1";

// Engine states; 3 and above pick a row of the screen table.
inline constexpr int32_t ENGINE_STATE_NONE = 0;
inline constexpr int32_t ENGINE_STATE_STARTING = 1;
inline constexpr int32_t ENGINE_STATE_QUIT = 2;
inline constexpr int32_t ENGINE_STATE_MAIN_MENU = 3;
inline constexpr int32_t ENGINE_STATE_TEXT_DEMO = 4;
inline constexpr int32_t ENGINE_STATE_TEXTURE_DEMO = 5;
inline constexpr int32_t ENGINE_STATE_TILEMAP_DEMO = 6;
inline constexpr int32_t ENGINE_STATE_SPRITE_DEMO = 7;
inline constexpr int32_t ENGINE_STATE_PLATFORMER_DEMO = 8;
inline constexpr int32_t ENGINE_STATE_GAMEPAD_DEMO = 9;
inline constexpr int32_t ENGINE_STATE_LOGICAL_DEMO = 10;
inline constexpr int32_t ENGINE_STATE_INPUT_DEMO = 11;
inline constexpr int32_t ENGINE_STATE_AUDIO_DEMO = 12;
inline constexpr int32_t ENGINE_STATE_PHYSICS_DEMO = 13;
inline constexpr int32_t ENGINE_STATE_COUNT = 14;

// Event types at or above this value have no callback list.
inline constexpr uint32_t ENGINE_CALLBACK_TYPES = 0x1308;

inline constexpr float ENGINE_ESCAPE_FADE_SECONDS = 0.25f;

// Life cycle
bool engine_start(const char* title);
void engine_stop();

// Errors: formats, keeps and logs the message; always returns false.
bool engine_error(SDL_PRINTF_FORMAT_STRING const char* format, ...) SDL_PRINTF_VARARG_FUNC(1);
void engine_clear_error();
const char* engine_get_error();
bool engine_has_error();

// States
void engine_set_state(int32_t state);
int32_t engine_get_state();
int32_t engine_get_prev_state();
void engine_state_change_handled();

void engine_set_title(const char* title);
const char* engine_get_title();

void engine_toggle_show_frame_time_graph();
void engine_set_show_frame_time_graph(bool show);
bool engine_get_show_frame_time_graph();

SDL_Window* engine_window();
SDL_Renderer* engine_renderer();

// Events
void engine_event_poll();
bool engine_add_callback(uint32_t type, event_callback callback);
bool engine_remove_callback(uint32_t type, event_callback callback);
SDL_Event engine_event();

// Drawing spaces
int32_t engine_ui_scale();
bool engine_in_logical_space();
bool engine_apply_space(bool ui);
bool engine_set_logical_size(int32_t width, int32_t height);
void engine_use_ui_space();
void engine_view_size(float* width, float* height);

// Font registry and text
int32_t engine_add_font(TTF_Font* font);
TTF_Font* engine_get_font_by_index(int32_t index);
void engine_set_active_font(TTF_Font* font);
TTF_Font* engine_get_font();
TTF_TextEngine* engine_text_engine();
TTF_Text* engine_prepare_text(TTF_Font* font, const char* text, size_t length, SDL_Color color);
void engine_set_text_color(TTF_Text* text, SDL_Color color);
void engine_render_text(TTF_Text* text, float x, float y);
void engine_text_size(TTF_Text* text, float* width, float* height);
void engine_cleanup_text(TTF_Text** text);

// System cursors
void engine_set_system_cursor(int32_t type);
int32_t engine_get_system_cursor_type();

// Frame clock, fixed step, pacing and FPS
void engine_frame_start();
void engine_tick();
double engine_fixed_delta();
bool engine_fixed_step_consume();
double engine_fixed_alpha();
uint64_t engine_frame_number();
double engine_fps_delta();
void engine_set_target_fps(uint64_t fps);
bool engine_set_vsync_mode(int32_t mode);
void engine_update_fps();
void engine_draw_fps();
