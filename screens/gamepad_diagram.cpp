/*
 * Draws a controller from a top-left position, with its controls coloured by whether they are
 * absent, idle or in use. draw_diagram holds the layout and hands each control to a helper for
 * rectangles, circles, triggers or sticks, which queries the controller and paints from back to
 * front, caption last. Discs are triangle fans and rims are line strips, both built from the same
 * rim points. Nothing is kept between calls, so each call reads the controller afresh and draws
 * the whole picture.
 */
#include "screens/gamepad_diagram.h"

#include "input/gamepad.h"
#include "screens/gamepad_diagram_internal.h"

namespace {

// The fill writes 24 + 2 = 26 vertices and 24 * 3 = 72 indices, so the array sizes in the internal
// header must change with this count.
constexpr int CIRCLE_SEGMENTS = 24;
constexpr float TRIGGER_WIDTH = 74.0f;
constexpr float TRIGGER_HEIGHT = 14.0f;
constexpr float STICK_RADIUS = 40.0f;
constexpr float STICK_DOT_RADIUS = 4.0f;
constexpr float STICK_CAPTION_GAP = 12.0f;
constexpr float DEBUG_CHAR_SIZE = static_cast<float>(SDL_DEBUG_TEXT_FONT_CHARACTER_SIZE);

// Captions by SDL_GamepadButtonLabel, 1 to 8.
constexpr const char* FACE_CAPTIONS[] = {nullptr, "A", "B", "X", "Y", "CRS", "CIR", "SQR", "TRI"};

// Chosen as a set, so that the caption suits the fill it is drawn on.
struct control_colors {
    SDL_Color fill;
    SDL_Color outline;
    SDL_Color caption;
};

void set_color(SDL_Renderer* renderer, SDL_Color color) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
}

void fill_rect(SDL_Renderer* renderer, const SDL_FRect* rect, SDL_Color color) {
    set_color(renderer, color);
    SDL_RenderFillRect(renderer, rect);
}

void outline_rect(SDL_Renderer* renderer, const SDL_FRect* rect, SDL_Color color) {
    set_color(renderer, color);
    SDL_RenderRect(renderer, rect);
}

// Angle of rim point i of 24, in single precision. The division must be a
// float one: i / 24 in integers is 0 for every rim point.
float circle_angle(int i) {
    const float share = static_cast<float>(i) / static_cast<float>(CIRCLE_SEGMENTS);
    // Twice the share times pi is the share of a full turn: point 6 has a share of 0.25 and an
    // angle of half pi.
    return (share + share) * 3.1415927f;
}

// Point 0 lies to the right of the centre. As y grows downwards, the points run clockwise on
// screen, with point 6 straight below.
SDL_FPoint circle_point(float cx, float cy, float radius, int i) {
    const float a = circle_angle(i);
    return {cx + SDL_cosf(a) * radius, cy + SDL_sinf(a) * radius};
}

void fill_circle(SDL_Renderer* renderer, float cx, float cy, float radius, SDL_Color color) {
    SDL_Vertex vertices[GAMEPAD_DIAGRAM_CIRCLE_VERTICES];
    int indices[GAMEPAD_DIAGRAM_CIRCLE_INDICES];
    _gamepad_diagram_circle(cx, cy, radius, color, vertices, indices);
    // The colour comes from the vertices, so the renderer's draw colour is neither set nor used
    // here; without a texture the texture coordinates do not matter.
    SDL_RenderGeometry(renderer, nullptr, vertices, GAMEPAD_DIAGRAM_CIRCLE_VERTICES, indices,
                       GAMEPAD_DIAGRAM_CIRCLE_INDICES);
}

void outline_circle(SDL_Renderer* renderer, float cx, float cy, float radius, SDL_Color color) {
    SDL_FPoint points[CIRCLE_SEGMENTS + 1];
    // SDL_RenderLines joins neighbouring points but does not close the shape, so point 24, a full
    // turn on, comes back to point 0.
    for (int i = 0; i <= CIRCLE_SEGMENTS; i++) points[i] = circle_point(cx, cy, radius, i);
    set_color(renderer, color);
    SDL_RenderLines(renderer, points, CIRCLE_SEGMENTS + 1);
}

void draw_centered_text(SDL_Renderer* renderer, float cx, float cy, const char* text, SDL_Color color) {
    const SDL_FPoint origin = _gamepad_diagram_centered_text_origin(cx, cy, text);
    set_color(renderer, color);
    SDL_RenderDebugText(renderer, origin.x, origin.y, text);
}

// Presence is tested first, so a missing button looks absent whatever its state reads. The outline
// is the same in the three cases.
control_colors button_colors(SDL_GamepadButton button) {
    if (!gamepad_has_button(button)) return {COLOR_ABSENT, COLOR_OUTLINE, COLOR_TEXT_DIM};
    if (gamepad_button(button)) return {COLOR_ACTIVE, COLOR_OUTLINE, COLOR_LABEL_ON};
    return {COLOR_IDLE, COLOR_OUTLINE, COLOR_TEXT};
}

void draw_button_rect(SDL_Renderer* renderer, const SDL_FRect& rect, SDL_GamepadButton button,
                      const char* caption) {
    const control_colors colors = button_colors(button);
    // Later draws cover earlier ones, so the fill must come before the outline and caption.
    fill_rect(renderer, &rect, colors.fill);
    outline_rect(renderer, &rect, colors.outline);
    draw_centered_text(renderer, rect.x + rect.w / 2.0f, rect.y + rect.h / 2.0f, caption, colors.caption);
}

void draw_button_circle(SDL_Renderer* renderer, float cx, float cy, float radius, SDL_GamepadButton button,
                        const char* caption) {
    const control_colors colors = button_colors(button);
    fill_circle(renderer, cx, cy, radius, colors.fill);
    outline_circle(renderer, cx, cy, radius, colors.outline);
    draw_centered_text(renderer, cx, cy, caption, colors.caption);
}

// Asks for the label on each draw, so the captions follow a change of controller.
const char* face_label(SDL_GamepadButton button, const char* fallback) {
    return _gamepad_diagram_face_caption(gamepad_button_label(button), fallback);
}

void draw_trigger(SDL_Renderer* renderer, float x, float y, SDL_GamepadAxis axis, const char* caption) {
    const SDL_FRect frame = {x, y, TRIGGER_WIDTH, TRIGGER_HEIGHT};
    const bool present = gamepad_has_axis(axis);
    // An absent axis counts as 0, which leaves out the bar.
    const float value = present ? gamepad_axis(axis) : 0.0f;
    fill_rect(renderer, &frame, present ? COLOR_IDLE : COLOR_ABSENT);
    if (value > 0.0f) {
        // The bar grows from the left edge: a value of 0.25 fills 74 * 0.25 = 18.5.
        const SDL_FRect pulled = {x, y, TRIGGER_WIDTH * value, TRIGGER_HEIGHT};
        fill_rect(renderer, &pulled, COLOR_ACTIVE);
    }
    // Drawn after the bar, which would otherwise cover the frame's edge.
    outline_rect(renderer, &frame, COLOR_OUTLINE);
    draw_centered_text(renderer, x + TRIGGER_WIDTH / 2.0f, y + TRIGGER_HEIGHT / 2.0f, caption,
                       _gamepad_diagram_trigger_caption_color(present, value));
}

// The disc and caption follow presence; a click shows only on the rim. The
// dot follows the raw axes, each clamped on its own, with no dead zone.
void draw_stick(SDL_Renderer* renderer, float cx, float cy, SDL_GamepadAxis x_axis, SDL_GamepadAxis y_axis,
                SDL_GamepadButton button, const char* caption) {
    // A stick counts as present only with both axes; the click is checked apart from them.
    const bool present = gamepad_has_axis(x_axis) && gamepad_has_axis(y_axis);
    const bool clicked = gamepad_has_button(button) && gamepad_button(button);
    fill_circle(renderer, cx, cy, STICK_RADIUS, present ? COLOR_IDLE : COLOR_ABSENT);
    outline_circle(renderer, cx, cy, STICK_RADIUS, clicked ? COLOR_ACTIVE : COLOR_OUTLINE);
    // An inner ring marks the dead zone to scale: 0.25 gives a radius of 10.
    outline_circle(renderer, cx, cy, STICK_RADIUS * gamepad_deadzone(), COLOR_OUTLINE);
    const float nx = gamepad_axis_normalise(gamepad_axis_raw(x_axis));
    const float ny = gamepad_axis_normalise(gamepad_axis_raw(y_axis));
    // With both axes at 1 the dot sits 40 right and 40 down, about 56.6 from the centre and so
    // outside the disc.
    fill_circle(renderer, cx + STICK_RADIUS * nx, cy + STICK_RADIUS * ny, STICK_DOT_RADIUS,
                present ? COLOR_ACTIVE : COLOR_ABSENT);
    draw_centered_text(renderer, cx, cy + STICK_RADIUS + STICK_CAPTION_GAP, caption,
                       present ? COLOR_TEXT : COLOR_TEXT_DIM);
}

}  // namespace

void _gamepad_diagram_circle(float cx, float cy, float radius, SDL_Color color,
                             SDL_Vertex (&vertices)[GAMEPAD_DIAGRAM_CIRCLE_VERTICES],
                             int (&indices)[GAMEPAD_DIAGRAM_CIRCLE_INDICES]) {
    // SDL_FColor takes channels from 0 to 1, so the bytes are divided by 255 in floating point.
    const SDL_FColor fcolor = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
    vertices[0] = {{cx, cy}, fcolor, {0.0f, 0.0f}};
    for (int i = 0; i <= CIRCLE_SEGMENTS; i++) {
        // The centre holds slot 0, so rim point i goes to slot i + 1. Rim point 24 gets a vertex
        // of its own, which spares the last triangle a wrap back to slot 1.
        vertices[i + 1] = {circle_point(cx, cy, radius, i), fcolor, {0.0f, 0.0f}};
    }
    for (int k = 1; k <= CIRCLE_SEGMENTS; k++) {
        // Triangle k joins the centre to two neighbouring rim vertices: k = 1 gives 0, 1, 2, and k
        // = 24 fills indices 69 to 71 with 0, 24, 25.
        indices[(k - 1) * 3] = 0;
        indices[(k - 1) * 3 + 1] = k;
        indices[(k - 1) * 3 + 2] = k + 1;
    }
}

SDL_FPoint _gamepad_diagram_centered_text_origin(float cx, float cy, const char* text) {
    // Counts bytes, so a caption must be plain ASCII to be centred. "LB" is 16 wide, and around
    // (57, 9) it starts at (49, 5).
    const float width = DEBUG_CHAR_SIZE * static_cast<float>(SDL_strlen(text));
    return {SDL_roundf(cx - width / 2.0f), SDL_roundf(cy - DEBUG_CHAR_SIZE / 2.0f)};
}

const char* _gamepad_diagram_face_caption(SDL_GamepadButtonLabel label, const char* fallback) {
    const int index = static_cast<int>(label);
    // Label 0 has only a null entry and labels past the table have none, so both take the
    // fallback; 5 gives "CRS".
    if (index <= 0 || index >= static_cast<int>(SDL_arraysize(FACE_CAPTIONS))) return fallback;
    return FACE_CAPTIONS[index];
}

// Above one half the filled part reaches the caption, which then turns dark.
SDL_Color _gamepad_diagram_trigger_caption_color(bool present, float value) {
    if (!present) return COLOR_TEXT_DIM;
    // At exactly 0.5 the bar is 37 wide and ends at the caption's middle; the colour changes only
    // beyond that.
    return value > 0.5f ? COLOR_LABEL_ON : COLOR_TEXT;
}

// Positions are offsets from (x, y). The shoulders and triggers mirror each other about x + 220,
// and the drawing reaches right to x + 420 and down to the stick captions' end at y + 252.
void draw_diagram(SDL_Renderer* renderer, float x, float y) {
    draw_button_rect(renderer, {x + 20, y, 74, 18}, SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, "LB");
    draw_button_rect(renderer, {x + 346, y, 74, 18}, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, "RB");
    draw_trigger(renderer, x + 20, y + 26, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, "LT");
    draw_trigger(renderer, x + 346, y + 26, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, "RT");

    // Back and start share their top; the guide button is centred 8 below it.
    draw_button_rect(renderer, {x + 160, y + 76, 30, 16}, SDL_GAMEPAD_BUTTON_BACK, "BK");
    draw_button_circle(renderer, x + 220, y + 84, 13, SDL_GAMEPAD_BUTTON_GUIDE, "G");
    draw_button_rect(renderer, {x + 250, y + 76, 30, 16}, SDL_GAMEPAD_BUTTON_START, "ST");

    // The d-pad: a cross of 22 x 22 cells around (x + 85, y + 116), its
    // centre cell left out.
    draw_button_rect(renderer, {x + 74, y + 83, 22, 22}, SDL_GAMEPAD_BUTTON_DPAD_UP, "U");
    // The cells touch without overlapping: up ends at y + 105, where left and right begin, and
    // those end at y + 127, where down begins.
    draw_button_rect(renderer, {x + 74, y + 127, 22, 22}, SDL_GAMEPAD_BUTTON_DPAD_DOWN, "D");
    draw_button_rect(renderer, {x + 52, y + 105, 22, 22}, SDL_GAMEPAD_BUTTON_DPAD_LEFT, "L");
    draw_button_rect(renderer, {x + 96, y + 105, 22, 22}, SDL_GAMEPAD_BUTTON_DPAD_RIGHT, "R");

    // Face buttons 32 from (x + 356, y + 110), captioned by position unless
    // SDL knows the controller's own labels.
    draw_button_circle(renderer, x + 356, y + 78, 16, SDL_GAMEPAD_BUTTON_NORTH,
                       face_label(SDL_GAMEPAD_BUTTON_NORTH, "Y"));
    // Neighbouring centres are 32 apart on both axes, about 45 in a straight line, so circles of
    // radius 16 do not touch.
    draw_button_circle(renderer, x + 324, y + 110, 16, SDL_GAMEPAD_BUTTON_WEST,
                       face_label(SDL_GAMEPAD_BUTTON_WEST, "X"));
    draw_button_circle(renderer, x + 388, y + 110, 16, SDL_GAMEPAD_BUTTON_EAST,
                       face_label(SDL_GAMEPAD_BUTTON_EAST, "B"));
    draw_button_circle(renderer, x + 356, y + 142, 16, SDL_GAMEPAD_BUTTON_SOUTH,
                       face_label(SDL_GAMEPAD_BUTTON_SOUTH, "A"));

    // This caption is 14 characters, 112 wide, and ends at x + 206; the right stick's 15
    // characters start at x + 240, so the two stay apart.
    draw_stick(renderer, x + 150, y + 196, SDL_GAMEPAD_AXIS_LEFTX, SDL_GAMEPAD_AXIS_LEFTY,
               SDL_GAMEPAD_BUTTON_LEFT_STICK, "LEFT STICK  L3");
    draw_stick(renderer, x + 300, y + 196, SDL_GAMEPAD_AXIS_RIGHTX, SDL_GAMEPAD_AXIS_RIGHTY,
               SDL_GAMEPAD_BUTTON_RIGHT_STICK, "RIGHT STICK  R3");
}
