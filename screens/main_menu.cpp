/*
 * Shows a list of screens in columns and starts the chosen one by keyboard, mouse or gamepad. An
 * item's index ties together its table entry, its text, its hit rectangle and its place on screen,
 * so these must stay in the same order. Input handlers move the selection, which recolours the
 * texts, or run the selected entry, which fades to its state or quits at once. Each tick refreshes
 * the layout if the view has changed size, then draws from the same positions the hit rectangles
 * were built from. Setup creates the shared record the other functions rely on, and cleanup frees
 * it.
 */
#include "screens/main_menu.h"

#include "engine/engine.h"
#include "engine/transition.h"
#include "kit/colliders.h"
#include "kit/menu_layout.h"
#include "kit/text_array.h"

namespace {

struct main_menu_item {
    const char* label;
    int32_t state;
};

// Must match the table below: too many entries fail to compile, while too few would leave entries
// with a null label.
constexpr int32_t ITEM_COUNT = 11;

constexpr main_menu_item main_menu_items[ITEM_COUNT] = {
    {"Text Demo", ENGINE_STATE_TEXT_DEMO},
    {"Texture Demo", ENGINE_STATE_TEXTURE_DEMO},
    {"Tilemap Demo", ENGINE_STATE_TILEMAP_DEMO},
    {"Sprite Animations Demo", ENGINE_STATE_SPRITE_DEMO},
    {"Platformer Demo", ENGINE_STATE_PLATFORMER_DEMO},
    {"Gamepad Demo", ENGINE_STATE_GAMEPAD_DEMO},
    {"Logical Resolution Demo", ENGINE_STATE_LOGICAL_DEMO},
    {"Input Actions Demo", ENGINE_STATE_INPUT_DEMO},
    {"Audio Demo", ENGINE_STATE_AUDIO_DEMO},
    {"Physics Demo", ENGINE_STATE_PHYSICS_DEMO},
    {"Exit", ENGINE_STATE_QUIT},
};

// Layout, in UI units.
constexpr float LEFT_MARGIN = 40.0f;
constexpr float TITLE_TOP = 50.0f;
constexpr float FIRST_ROW_TOP = 110.0f;
constexpr float ROW_PITCH = 35.0f;
constexpr float BOTTOM_MARGIN = 40.0f;
constexpr float COLUMN_GAP = 60.0f;

constexpr double FADE_SECONDS = 0.25;
constexpr int32_t CURSOR_DEFAULT = SDL_SYSTEM_CURSOR_DEFAULT;
constexpr int32_t CURSOR_POINTER = SDL_SYSTEM_CURSOR_POINTER;

struct main_menu_record {
    // Index into the item table, from 0 to ITEM_COUNT - 1.
    int32_t selected;
    SDL_Color title_color;
    SDL_Color item_color;
    SDL_Color selected_color;
    TTF_Text* title;
    text_array* items;
    colliders_rects* item_rects;
    // The view size the current layout was made for, kept to notice a resize.
    float view_w;
    float view_h;
    // Set by the first layout, which must happen whatever the view size.
    bool laid_out;
    // Items fill a column downwards before the next one starts. This is a divisor, so positions
    // may be asked for only after a layout has set it.
    int32_t rows_per_column;
    float column_width;
};

main_menu_record* main_menu = nullptr;

// With 5 rows per column, item 7 is in column 1, row 2, so its top is 110 + 2 * 35 = 180 and its
// left is one column width past the margin.
SDL_FPoint main_menu_item_position(int32_t index) {
    const int32_t rows = main_menu->rows_per_column;
    return {LEFT_MARGIN + static_cast<float>(index / rows) * main_menu->column_width,
            FIRST_ROW_TOP + static_cast<float>(index % rows) * ROW_PITCH};
}

void main_menu_update_layout() {
    float w = 0.0f;
    float h = 0.0f;
    engine_view_size(&w, &h);
    // Exact comparison works because the stored values are copies of earlier results from the same
    // query.
    if (main_menu->laid_out && w == main_menu->view_w && h == main_menu->view_h) return;
    main_menu->laid_out = true;
    main_menu->view_w = w;
    main_menu->view_h = h;
    // Set before the loop below, which needs it for the positions. A view 600 high leaves 450
    // units for rows.
    main_menu->rows_per_column = menu_layout_rows(h - BOTTOM_MARGIN - FIRST_ROW_TOP, ROW_PITCH);
    // The old rectangles are dropped first, so that the index of each new one equals its item's
    // index again.
    colliders_rects_reset(main_menu->item_rects);
    for (int32_t i = 0; i < ITEM_COUNT; i++) {
        float text_w = 0.0f;
        float text_h = 0.0f;
        engine_text_size(text_array_get(main_menu->items, i), &text_w, &text_h);
        const SDL_FPoint at = main_menu_item_position(i);
        const SDL_FRect box = {at.x, at.y, text_w, text_h};
        colliders_rects_add(main_menu->item_rects, &box);
    }
}

// Gives the index of the item under the point, or a negative value for none. The rectangles cover
// just the texts, so the gaps between rows and columns do not count as hits.
int32_t main_menu_item_at(float x, float y) {
    const SDL_FPoint point = {x, y};
    return colliders_point_inside_rect(&point, main_menu->item_rects);
}

void main_menu_update_menu_colors() {
    for (int32_t i = 0; i < ITEM_COUNT; i++) {
        engine_set_text_color(text_array_get(main_menu->items, i),
                              i == main_menu->selected ? main_menu->selected_color : main_menu->item_color);
    }
}

void main_menu_select(int32_t index) {
    // Mouse motion calls this repeatedly over the same item; the early return saves recolouring
    // the whole list each time.
    if (index == main_menu->selected) return;
    main_menu->selected = index;
    main_menu_update_menu_colors();
}

void main_menu_select_next() { main_menu_select((main_menu->selected + 1) % ITEM_COUNT); }

// Adding ITEM_COUNT keeps the left side of % from going negative: from item 0 this is 10 % 11 =
// 10, the last item, where -1 % 11 would be -1.
void main_menu_select_previous() { main_menu_select((main_menu->selected + ITEM_COUNT - 1) % ITEM_COUNT); }

void main_menu_select_column(int32_t delta) {
    main_menu_select(
        menu_layout_step_column(main_menu->selected, ITEM_COUNT, main_menu->rows_per_column, delta));
}

void main_menu_update_cursor(int32_t index) {
    const int32_t wanted = index >= 0 ? CURSOR_POINTER : CURSOR_DEFAULT;
    // Sets the cursor only on a change, since this runs for each motion event.
    if (wanted != engine_get_system_cursor_type()) engine_set_system_cursor(wanted);
}

void main_menu_execute_action() {
    engine_set_system_cursor(CURSOR_DEFAULT);
    const int32_t state = main_menu_items[main_menu->selected].state;
    if (state == ENGINE_STATE_QUIT) {
        // Quitting skips the fade that the other entries get.
        engine_set_state(ENGINE_STATE_QUIT);
        return;
    }
    transition_fade_to(state, FADE_SECONDS);
}

bool main_menu_event_key_down(SDL_Event* event) {
    // Repeated key events are not filtered, so holding an arrow key keeps moving the selection.
    switch (event->key.key) {
        case SDLK_DOWN: main_menu_select_next(); break;
        case SDLK_UP: main_menu_select_previous(); break;
        case SDLK_LEFT: main_menu_select_column(-1); break;
        case SDLK_RIGHT: main_menu_select_column(1); break;
        case SDLK_RETURN: main_menu_execute_action(); break;
        default: break;
    }
    return true;
}

bool main_menu_mouse_motion(SDL_Event* event) {
    const int32_t index = main_menu_item_at(event->motion.x, event->motion.y);
    // Leaving the items keeps the last selection, so the keyboard can carry on from there; just
    // the cursor changes back.
    if (index >= 0) main_menu_select(index);
    main_menu_update_cursor(index);
    return true;
}

bool main_menu_mouse_button_up(SDL_Event* event) {
    if (event->button.button != SDL_BUTTON_LEFT) return true;
    // The hit test is made again here because the selection may have come from the keyboard or
    // gamepad; a click beside the items must not run it.
    const int32_t index = main_menu_item_at(event->button.x, event->button.y);
    if (index >= 0) {
        main_menu_select(index);
        main_menu_execute_action();
    }
    return true;
}

bool main_menu_gamepad_button_down(SDL_Event* event) {
    switch (event->gbutton.button) {
        case SDL_GAMEPAD_BUTTON_SOUTH: main_menu_execute_action(); break;
        case SDL_GAMEPAD_BUTTON_EAST: engine_set_state(ENGINE_STATE_QUIT); break;
        case SDL_GAMEPAD_BUTTON_DPAD_UP: main_menu_select_previous(); break;
        case SDL_GAMEPAD_BUTTON_DPAD_DOWN: main_menu_select_next(); break;
        case SDL_GAMEPAD_BUTTON_DPAD_LEFT: main_menu_select_column(-1); break;
        case SDL_GAMEPAD_BUTTON_DPAD_RIGHT: main_menu_select_column(1); break;
        default: break;
    }
    return true;
}

}  // namespace

bool main_menu_setup() {
    if (main_menu) return true;
    main_menu = static_cast<main_menu_record*>(SDL_calloc(1, sizeof(main_menu_record)));
    if (!main_menu) return engine_error("[MAIN_MENU] Memory allocation failed, error: %s", SDL_GetError());
    main_menu->item_rects = colliders_new_rects();
    if (!main_menu->item_rects) return false;
    main_menu->items = text_array_new(ITEM_COUNT, 5);
    if (!main_menu->items) return false;
    main_menu->title_color = {120, 216, 254, 255};
    main_menu->item_color = {167, 202, 230, 255};
    main_menu->selected_color = {248, 255, 255, 255};
    main_menu->title = engine_prepare_text(engine_get_font_by_index(SHARED_FONT_UI_HEADING), "Main Menu", 0,
                                           main_menu->title_color);
    if (!main_menu->title) return false;
    float widest = 0.0f;
    for (const main_menu_item& item : main_menu_items) {
        if (!text_array_add(main_menu->items, engine_text_engine(), engine_get_font_by_index(SHARED_FONT_UI),
                            item.label, main_menu->item_color)) {
            return false;
        }
        float width = 0.0f;
        // Measures the text just added, which is the last one. Its width has to be known before
        // the layout, because one column width serves all columns.
        engine_text_size(text_array_get(main_menu->items, main_menu->items->count - 1), &width, nullptr);
        if (width > widest) widest = width;
    }
    main_menu->column_width = widest + COLUMN_GAP;
    // Builds the hit rectangles before the mouse handlers that search them are registered.
    main_menu_update_layout();
    main_menu->selected = 0;
    // Called directly because selecting item 0 would do nothing: the index is already 0, and the
    // highlight would be missing at first.
    main_menu_update_menu_colors();
    return engine_add_callback(SDL_EVENT_KEY_DOWN, main_menu_event_key_down) &&
           engine_add_callback(SDL_EVENT_MOUSE_MOTION, main_menu_mouse_motion) &&
           engine_add_callback(SDL_EVENT_MOUSE_BUTTON_UP, main_menu_mouse_button_up) &&
           engine_add_callback(SDL_EVENT_GAMEPAD_BUTTON_DOWN, main_menu_gamepad_button_down);
}

void main_menu_tick() {
    SDL_Renderer* renderer = engine_renderer();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Before any drawing, so that texts and hit rectangles move together in the first frame after
    // a resize.
    main_menu_update_layout();
    engine_render_text(main_menu->title, LEFT_MARGIN, TITLE_TOP);
    for (int32_t i = 0; i < ITEM_COUNT; i++) {
        const SDL_FPoint at = main_menu_item_position(i);
        engine_render_text(text_array_get(main_menu->items, i), at.x, at.y);
    }
}

void main_menu_cleanup() {
    if (!main_menu) return;
    // No handler may run once the record is gone, so they are removed first.
    engine_remove_callback(SDL_EVENT_GAMEPAD_BUTTON_DOWN, main_menu_gamepad_button_down);
    engine_remove_callback(SDL_EVENT_MOUSE_BUTTON_UP, main_menu_mouse_button_up);
    engine_remove_callback(SDL_EVENT_MOUSE_MOTION, main_menu_mouse_motion);
    engine_remove_callback(SDL_EVENT_KEY_DOWN, main_menu_event_key_down);
    // Motion during the fade away may have shown the pointer again after the
    // item ran; the next screen starts with the arrow.
    engine_set_system_cursor(CURSOR_DEFAULT);
    // The checks allow for a setup that stopped before creating the list. The contents are
    // released before the structure that holds them.
    if (main_menu->item_rects) {
        colliders_rects_cleanup(main_menu->item_rects);
        SDL_free(main_menu->item_rects);
    }
    if (main_menu->items) {
        text_array_cleanup(main_menu->items);
        SDL_free(main_menu->items);
    }
    engine_cleanup_text(&main_menu->title);
    SDL_free(main_menu);
    main_menu = nullptr;
}
