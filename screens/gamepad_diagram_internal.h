// Test seams of the controller picture: the pieces of its drawing that are
// plain arithmetic over their arguments.
#pragma once

#include <SDL3/SDL.h>

inline constexpr int GAMEPAD_DIAGRAM_CIRCLE_VERTICES = 26;
inline constexpr int GAMEPAD_DIAGRAM_CIRCLE_INDICES = 72;

// The triangle fan of a filled circle: the centre, then 25 rim vertices of
// which the last repeats the first, and 24 triangles (0, k, k + 1).
void _gamepad_diagram_circle(float cx, float cy, float radius, SDL_Color color,
                             SDL_Vertex (&vertices)[GAMEPAD_DIAGRAM_CIRCLE_VERTICES],
                             int (&indices)[GAMEPAD_DIAGRAM_CIRCLE_INDICES]);
// Where 8 x 8 debug text starts so that it is centred on (cx, cy).
SDL_FPoint _gamepad_diagram_centered_text_origin(float cx, float cy, const char* text);
// The caption of a face button with SDL's label; the fallback for an
// unknown label or any value SDL does not define.
const char* _gamepad_diagram_face_caption(SDL_GamepadButtonLabel label, const char* fallback);
// The colour of a trigger's caption at a value of 0 to 1.
SDL_Color _gamepad_diagram_trigger_caption_color(bool present, float value);
