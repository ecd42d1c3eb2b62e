/*
 * Picks the UI scale from the first positive source, else from the display's scale, and keeps it
 * within 1 to 8.
 */
#include "engine/ui_scale.h"

int32_t ui_scale_clamp(int32_t value) {
    if (value < UI_SCALE_MIN) return UI_SCALE_MIN;
    if (value > UI_SCALE_MAX) return UI_SCALE_MAX;
    return value;
}

int32_t ui_scale_pick(float display_scale, int32_t setting, int32_t option) {
    if (option > 0) return ui_scale_clamp(option);
    if (setting > 0) return ui_scale_clamp(setting);
    // Written negated so that NaN also stops here, before the cast.
    if (!(display_scale >= 1.0f)) return UI_SCALE_MIN;
    if (display_scale >= 8.0f) return UI_SCALE_MAX;
    return ui_scale_clamp(static_cast<int32_t>(display_scale + 0.5f));
}
