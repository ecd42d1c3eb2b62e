/*
 * Shows a two-column list of music tracks, volume levels, generated sounds and sound files, and
 * lets the user move through it, change values and play entries. The constant table fixes what
 * each row is, and a heap record holds what changes, such as sounds, seeds and flash timers, under
 * the same row index. audio_demo_fixed_update handles input and audio_demo_tick draws the result.
 * Both use the record without a check, so they may run only between audio_demo_setup and
 * audio_demo_cleanup.
 */
#include "screens/audio_demo.h"

#include "audio/audio.h"
#include "audio/sfx.h"
#include "engine/engine.h"
#include "input/input.h"
#include "screens/audio_demo_internal.h"

// The order here is the order of selection as well as the order down each column. The kind says
// how the last field is read: as a volume bus or as a sound preset. Rows of one section have to
// stay together, since the layout puts a header wherever the section changes.
const audio_demo_row audio_demo_rows[AUDIO_DEMO_ROW_COUNT] = {
    {0, "MUSIC", AUDIO_DEMO_MUSIC, "FluffyTail", "assets/audio/music/FluffyTail.ogg", 0},
    {0, "MUSIC", AUDIO_DEMO_MUSIC, "FluffyTail", "assets/audio/music/FluffyTail.mp3", 0},
    {0, "VOLUME", AUDIO_DEMO_VOLUME, "Master", nullptr, AUDIO_BUS_MASTER},
    {0, "VOLUME", AUDIO_DEMO_VOLUME, "Music", nullptr, AUDIO_BUS_MUSIC},
    {0, "VOLUME", AUDIO_DEMO_VOLUME, "Effects", nullptr, AUDIO_BUS_SFX},
    {0, "GENERATED  synth presets", AUDIO_DEMO_GENERATED, nullptr, nullptr, 0},
    {0, "GENERATED  synth presets", AUDIO_DEMO_GENERATED, nullptr, nullptr, 1},
    {0, "GENERATED  synth presets", AUDIO_DEMO_GENERATED, nullptr, nullptr, 2},
    {0, "GENERATED  synth presets", AUDIO_DEMO_GENERATED, nullptr, nullptr, 3},
    {0, "GENERATED  synth presets", AUDIO_DEMO_GENERATED, nullptr, nullptr, 4},
    {0, "GENERATED  synth presets", AUDIO_DEMO_GENERATED, nullptr, nullptr, 5},
    {0, "GENERATED  synth presets", AUDIO_DEMO_GENERATED, nullptr, nullptr, 6},
    {1, "INTERFACE  Ostrel, OGG", AUDIO_DEMO_SOUND_FILE, "Click", "assets/audio/sfx/interface/click_001.ogg", 0},
    {1, "INTERFACE  Ostrel, OGG", AUDIO_DEMO_SOUND_FILE, "Select", "assets/audio/sfx/interface/select_001.ogg", 0},
    {1, "INTERFACE  Ostrel, OGG", AUDIO_DEMO_SOUND_FILE, "Back", "assets/audio/sfx/interface/back_001.ogg", 0},
    {1, "INTERFACE  Ostrel, OGG", AUDIO_DEMO_SOUND_FILE, "Confirm", "assets/audio/sfx/interface/confirmation_001.ogg", 0},
    {1, "INTERFACE  Ostrel, OGG", AUDIO_DEMO_SOUND_FILE, "Error", "assets/audio/sfx/interface/error_001.ogg", 0},
    {1, "RETRO  Varnholt, WAV", AUDIO_DEMO_SOUND_FILE, "Jump", "assets/audio/sfx/retro/sfx_movement_jump1.wav", 0},
    {1, "RETRO  Varnholt, WAV", AUDIO_DEMO_SOUND_FILE, "Coin", "assets/audio/sfx/retro/sfx_coin_single1.wav", 0},
    {1, "RETRO  Varnholt, WAV", AUDIO_DEMO_SOUND_FILE, "Hit", "assets/audio/sfx/retro/sfx_damage_hit1.wav", 0},
    {1, "RETRO  Varnholt, WAV", AUDIO_DEMO_SOUND_FILE, "Explosion", "assets/audio/sfx/retro/sfx_exp_short_hard1.wav", 0},
    {1, "RETRO  Varnholt, WAV", AUDIO_DEMO_SOUND_FILE, "Laser", "assets/audio/sfx/retro/sfx_wpn_laser1.wav", 0},
    {1, "RETRO  Varnholt, WAV", AUDIO_DEMO_SOUND_FILE, "Fanfare", "assets/audio/sfx/retro/sfx_sounds_fanfare1.wav", 0},
};

namespace {

constexpr SDL_Color COLOR_BACKGROUND = {20, 24, 30, 255};
constexpr SDL_Color COLOR_IDLE = {42, 49, 60, 255};
constexpr SDL_Color COLOR_ACTIVE = {120, 216, 254, 255};
constexpr SDL_Color COLOR_TEXT = {208, 220, 230, 255};
constexpr SDL_Color COLOR_TEXT_DIM = {112, 124, 136, 255};
constexpr SDL_Color COLOR_FLASH = {255, 193, 7, 255};

constexpr int32_t MUSIC_FADE_IN_MS = 1000;
constexpr int32_t MUSIC_FADE_OUT_MS = 500;
constexpr double FLASH_SECONDS = 0.2;
constexpr float VOLUME_STEP = 0.1f;
constexpr uint64_t FIRST_SEED = 1;

// Layout, in UI units.
constexpr float MARGIN = 16.0f;
constexpr float LIST_TOP = 78.0f;
constexpr float ROW_PITCH = 12.0f;
constexpr float SECTION_GAP = 8.0f;
constexpr float LABEL_X = 12.0f;
constexpr float VALUE_X = 112.0f;
constexpr float DEBUG_TEXT_SIZE = 8.0f;
constexpr int32_t METER_BOXES = 10;

// Volume rows keep a null sound, and only generated rows use their seed. music_row is the row last
// started, or -1; audio_demo_music_is decides whether it still plays.
struct audio_demo_record {
    TTF_Text* title;
    MIX_Audio* sounds[AUDIO_DEMO_ROW_COUNT];
    uint64_t seeds[AUDIO_DEMO_ROW_COUNT];
    double flash_timers[AUDIO_DEMO_ROW_COUNT];
    int32_t selected;
    int32_t music_row;
};

audio_demo_record* audio_demo = nullptr;

void set_color(SDL_Renderer* renderer, SDL_Color color) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
}

// Frees the old sound first, since its slot is about to be overwritten. If generation fails, the
// row is left with a null sound, which audio_demo_play passes over.
bool audio_demo_generate(int32_t row) {
    audio_free(&audio_demo->sounds[row]);
    audio_demo->sounds[row] = sfx_generate(audio_demo_rows[row].param, audio_demo->seeds[row]);
    return audio_demo->sounds[row] != nullptr;
}

// Draws ten boxes 8 apart, so the meter takes 80 units and the number starts 6 further on. At
// volume 0.7 the first seven boxes are lit.
void audio_demo_draw_volume(SDL_Renderer* renderer, float x, float y, float volume) {
    const int32_t filled = audio_demo_meter_filled(volume);
    for (int32_t i = 0; i < METER_BOXES; i++) {
        const SDL_FRect box = {x + 8.0f * static_cast<float>(i), y, 6.0f, 8.0f};
        set_color(renderer, i < filled ? COLOR_ACTIVE : COLOR_IDLE);
        SDL_RenderFillRect(renderer, &box);
    }
    set_color(renderer, COLOR_TEXT);
    SDL_RenderDebugTextFormat(renderer, x + 80.0f + 6.0f, y, "%.1f", static_cast<double>(volume));
}

void audio_demo_draw_value(SDL_Renderer* renderer, int32_t row, float x, float y) {
    const audio_demo_row& r = audio_demo_rows[row];
    switch (r.kind) {
        case AUDIO_DEMO_MUSIC: {
            const bool playing = audio_demo_music_is(row);
            set_color(renderer, playing ? COLOR_ACTIVE : COLOR_TEXT_DIM);
            SDL_RenderDebugTextFormat(renderer, x, y, "%-15s %s", audio_demo_file_name(r.path),
                                      playing ? "playing" : "stopped");
            break;
        }
        case AUDIO_DEMO_VOLUME:
            audio_demo_draw_volume(renderer, x, y, audio_volume(static_cast<audio_bus>(r.param)));
            break;
        case AUDIO_DEMO_GENERATED:
            set_color(renderer, COLOR_TEXT_DIM);
            SDL_RenderDebugTextFormat(renderer, x, y, "seed %" SDL_PRIu64, audio_demo->seeds[row]);
            break;
        case AUDIO_DEMO_SOUND_FILE:
            set_color(renderer, COLOR_TEXT_DIM);
            SDL_RenderDebugText(renderer, x, y, audio_demo_file_name(r.path));
            break;
        default:
            break;
    }
}

void audio_demo_draw_rows(SDL_Renderer* renderer, float view_width) {
    audio_demo_place places[AUDIO_DEMO_ROW_COUNT];
    audio_demo_layout(view_width, places);
    for (int32_t row = 0; row < AUDIO_DEMO_ROW_COUNT; row++) {
        const audio_demo_row& r = audio_demo_rows[row];
        const audio_demo_place& p = places[row];
        if (p.header_y >= 0.0f) {
            set_color(renderer, COLOR_TEXT_DIM);
            SDL_RenderDebugText(renderer, p.x, p.header_y, r.section);
        }
        // The bar is drawn before the label so that it lies behind it. Its width lets the two
        // columns meet without overlap: at a view width of 640 the left bar runs from 12 to 316,
        // where the right one starts.
        if (row == audio_demo->selected) {
            const SDL_FRect bar = {p.x - 4.0f, p.y - 2.0f, view_width / 2.0f - 16.0f, 12.0f};
            set_color(renderer, COLOR_IDLE);
            SDL_RenderFillRect(renderer, &bar);
            set_color(renderer, COLOR_ACTIVE);
            SDL_RenderDebugText(renderer, p.x, p.y, ">");
        }
        const char* label = r.kind == AUDIO_DEMO_GENERATED ? sfx_preset_name(r.param) : r.label;
        set_color(renderer, audio_demo->flash_timers[row] > 0.0 ? COLOR_FLASH : COLOR_TEXT);
        SDL_RenderDebugText(renderer, p.x + LABEL_X, p.y, label);
        audio_demo_draw_value(renderer, row, p.x + VALUE_X, p.y);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Layout and row operations

void audio_demo_layout(float view_width, audio_demo_place* places) {
    // Each column has its own cursor, so the two lists grow down independently. The first header
    // lies at 78 and its rows at 90 and 102; the cursor is then 114, and the gap of 8 puts the
    // VOLUME header at 122 and its first row at 134.
    const float column_x[2] = {MARGIN, view_width / 2.0f};
    float cursor[2] = {LIST_TOP, LIST_TOP};
    for (int32_t row = 0; row < AUDIO_DEMO_ROW_COUNT; row++) {
        const audio_demo_row& r = audio_demo_rows[row];
        const int32_t column = r.column;
        audio_demo_place& p = places[row];
        p.x = column_x[column];
        p.header_y = -1.0f;
        // Row 0 has to be tested first, as the other tests read the row before.
        const bool header = row == 0 || column != audio_demo_rows[row - 1].column ||
                            SDL_strcmp(r.section, audio_demo_rows[row - 1].section) != 0;
        if (header) {
            if (cursor[column] > LIST_TOP) cursor[column] += SECTION_GAP;
            p.header_y = cursor[column];
            cursor[column] += ROW_PITCH;
        }
        p.y = cursor[column];
        cursor[column] += ROW_PITCH;
    }
}

// Rounds because volume moves in float steps of 0.1 that may land a little low: 0.69999 gives 7,
// where cutting off would give 6.
int32_t audio_demo_meter_filled(float volume) { return static_cast<int32_t>(SDL_roundf(volume * 10.0f)); }

// Returns a pointer into path, not a copy, so it lives only as long as path does.
const char* audio_demo_file_name(const char* path) {
    const char* slash = SDL_strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Both tests are needed: music_row stays set when a track ends by itself, and audio_music_playing
// alone does not tell which row is meant.
bool audio_demo_music_is(int32_t row) { return row == audio_demo->music_row && audio_music_playing(); }

// A row that is playing fades out over half a second; otherwise the row is started with a fade of
// one second. music_row moves only if the start succeeds, so a failure leaves it on the earlier
// row.
void audio_demo_toggle_music(int32_t row) {
    if (audio_demo_music_is(row)) {
        audio_stop_music(MUSIC_FADE_OUT_MS);
        audio_demo->music_row = -1;
    } else if (audio_play_music(audio_demo->sounds[row], MUSIC_FADE_IN_MS)) {
        audio_demo->music_row = row;
    }
}

// Volume rows have no sound and drop out here, so the caller need not test for them. Playing again
// during a flash sets its timer back to the full 0.2 seconds.
void audio_demo_play(int32_t row) {
    if (!audio_demo->sounds[row]) return;
    audio_play_sfx(audio_demo->sounds[row]);
    audio_demo->flash_timers[row] = FLASH_SECONDS;
}

void audio_demo_change(int32_t row, int32_t direction) {
    const audio_demo_row& r = audio_demo_rows[row];
    if (r.kind == AUDIO_DEMO_VOLUME) {
        const audio_bus bus = static_cast<audio_bus>(r.param);
        audio_set_volume(bus, audio_volume(bus) + VOLUME_STEP * static_cast<float>(direction));
    } else if (r.kind == AUDIO_DEMO_GENERATED) {
        uint64_t& seed = audio_demo->seeds[row];
        // Seed 0 is the lowest; one less would wrap to the largest uint64_t.
        if (direction < 0 && seed == 0) return;
        // Through int64_t, -1 becomes 2^64 - 1, and the unsigned addition wraps round to one less:
        // 3 becomes 2.
        seed += static_cast<uint64_t>(static_cast<int64_t>(direction));
        if (audio_demo_generate(row)) audio_demo_play(row);
    }
}

// ---------------------------------------------------------------------------
// Screen operations

bool audio_demo_setup() {
    if (audio_demo) return true;
    audio_demo = static_cast<audio_demo_record*>(SDL_calloc(1, sizeof(audio_demo_record)));
    if (!audio_demo) return engine_error("[AUDIO_DEMO] Memory allocation failed, error: %s", SDL_GetError());
    audio_demo->music_row = -1;
    audio_demo->title = engine_prepare_text(engine_get_font_by_index(SHARED_FONT_UI), "Audio Demo", 0, COLOR_TEXT);
    if (!audio_demo->title) return false;
    for (int32_t row = 0; row < AUDIO_DEMO_ROW_COUNT; row++) {
        const audio_demo_row& r = audio_demo_rows[row];
        if (r.kind == AUDIO_DEMO_MUSIC || r.kind == AUDIO_DEMO_SOUND_FILE) {
            // Music is decoded while it plays, effects all at once.
            audio_demo->sounds[row] = audio_load(r.path, r.kind == AUDIO_DEMO_SOUND_FILE);
            if (!audio_demo->sounds[row]) return false;
        } else if (r.kind == AUDIO_DEMO_GENERATED) {
            audio_demo->seeds[row] = FIRST_SEED;
            if (!audio_demo_generate(row)) return false;
        }
    }
    // Runs last because it plays the sound loaded for row 0, which therefore has to be a music
    // row. The result is not checked, so the screen opens even if the music does not start.
    audio_demo_toggle_music(0);
    return true;
}

void audio_demo_fixed_update(double dt) {
    // Done before input is read, so that a flash started in this step keeps its full time. A timer
    // may end a little below 0, which the drawing treats as over.
    for (double& timer : audio_demo->flash_timers) {
        if (timer > 0.0) timer -= dt;
    }
    if (input_pressed(INPUT_ACTION_UP)) {
        // Adding the count before taking 1 keeps the value from going negative, so up from row 0
        // wraps to the last row.
        audio_demo->selected = (audio_demo->selected + AUDIO_DEMO_ROW_COUNT - 1) % AUDIO_DEMO_ROW_COUNT;
    }
    if (input_pressed(INPUT_ACTION_DOWN)) audio_demo->selected = (audio_demo->selected + 1) % AUDIO_DEMO_ROW_COUNT;
    // Read after the move, so left, right and jump act on the newly selected row in the same step.
    const int32_t row = audio_demo->selected;
    if (input_pressed(INPUT_ACTION_LEFT)) audio_demo_change(row, -1);
    if (input_pressed(INPUT_ACTION_RIGHT)) audio_demo_change(row, +1);
    if (input_pressed(INPUT_ACTION_JUMP)) {
        if (audio_demo_rows[row].kind == AUDIO_DEMO_MUSIC) {
            audio_demo_toggle_music(row);
        } else {
            audio_demo_play(row);
        }
    }
}

void audio_demo_tick() {
    SDL_Renderer* renderer = engine_renderer();
    set_color(renderer, COLOR_BACKGROUND);
    SDL_RenderClear(renderer);
    float w = 0.0f;
    float h = 0.0f;
    engine_view_size(&w, &h);
    engine_render_text(audio_demo->title, MARGIN, MARGIN);
    set_color(renderer, COLOR_TEXT_DIM);
    SDL_RenderDebugTextFormat(renderer, MARGIN, 54.0f, "DRIVER %s", SDL_GetCurrentAudioDriver());
    audio_demo_draw_rows(renderer, w);
    set_color(renderer, COLOR_TEXT_DIM);
    SDL_RenderDebugText(renderer, MARGIN, h - MARGIN - DEBUG_TEXT_SIZE,
                        "up/down select   left/right change   jump play/stop        ESC  back to menu");
}

void audio_demo_cleanup() {
    if (!audio_demo) return;
    audio_stop_music(MUSIC_FADE_OUT_MS);
    for (MIX_Audio*& sound : audio_demo->sounds) audio_free(&sound);
    engine_cleanup_text(&audio_demo->title);
    SDL_free(audio_demo);
    // Clearing the pointer lets audio_demo_setup build the screen afresh next time.
    audio_demo = nullptr;
}

// ---------------------------------------------------------------------------
// Test seam

int32_t _audio_demo_selected() { return audio_demo->selected; }
int32_t _audio_demo_music_row() { return audio_demo->music_row; }
uint64_t _audio_demo_seed(int32_t row) { return audio_demo->seeds[row]; }
double _audio_demo_flash(int32_t row) { return audio_demo->flash_timers[row]; }
// The record keeps ownership, and a change of seed frees the sound, so the pointer must not be
// held across one.
MIX_Audio* _audio_demo_sound(int32_t row) { return audio_demo->sounds[row]; }
