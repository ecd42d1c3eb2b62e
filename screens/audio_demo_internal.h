// Test seam of the audio demonstration: its row table, layout, row
// operations and record.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

#include "audio/audio.h"

inline constexpr int32_t AUDIO_DEMO_ROW_COUNT = 23;

enum audio_demo_row_kind : int32_t {
    AUDIO_DEMO_MUSIC = 0,
    AUDIO_DEMO_VOLUME = 1,
    AUDIO_DEMO_GENERATED = 2,
    AUDIO_DEMO_SOUND_FILE = 3,
};

struct audio_demo_row {
    int32_t column;       // 0 left, 1 right
    const char* section;  // header text shared by the rows of a section
    int32_t kind;         // an audio_demo_row_kind
    const char* label;    // null for generated rows, which show their preset's name
    const char* path;     // null for volume and generated rows
    int32_t param;        // the audio_bus of a volume row, the preset of a generated row
};

extern const audio_demo_row audio_demo_rows[AUDIO_DEMO_ROW_COUNT];

// Where the list draws a row, in UI units; header_y is below 0 when no
// section header is drawn above the row.
struct audio_demo_place {
    float x;
    float y;
    float header_y;
};

void audio_demo_layout(float view_width, audio_demo_place* places);
// Boxes of the volume meter filled for a volume.
int32_t audio_demo_meter_filled(float volume);
// The part of the path after its last "/", or the whole path.
const char* audio_demo_file_name(const char* path);

// Row operations, as the screen's input runs them.
bool audio_demo_music_is(int32_t row);
void audio_demo_toggle_music(int32_t row);
void audio_demo_play(int32_t row);
void audio_demo_change(int32_t row, int32_t direction);

// The record's state.
int32_t _audio_demo_selected();
int32_t _audio_demo_music_row();
uint64_t _audio_demo_seed(int32_t row);
double _audio_demo_flash(int32_t row);
MIX_Audio* _audio_demo_sound(int32_t row);
