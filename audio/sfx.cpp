#include "audio/sfx.h"

// Start-up version: no presets until the synthesiser is built.
const char* sfx_preset_name(sfx_preset_id) { return ""; }
int32_t sfx_render(sfx_preset_id, uint64_t, float** out) {
    *out = nullptr;
    return 0;
}
MIX_Audio* sfx_generate(sfx_preset_id, uint64_t) { return nullptr; }
