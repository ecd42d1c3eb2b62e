// The loaded image of one animation set, drawing an animation's current
// frame from it, plus two debugging aids: a frame outline and a sheet view.
#pragma once

#include <SDL3/SDL.h>

#include "kit/animation.h"

struct sprite_sheet {
    SDL_Texture* texture;      // owned; nearest-neighbour scaling
    const animation_set* set;  // not owned
};

// Life cycle
// Loads the set's image (its name is the path) and checks that its size is
// exactly the set's grid. Null with a message on failure, leaving no texture.
// The caller owns the sheet and frees it with sprite_sheet_cleanup.
sprite_sheet* sprite_sheet_new(SDL_Renderer* renderer, const animation_set* set);
// Frees the sheet and its texture and sets the caller's pointer to null.
void sprite_sheet_cleanup(sprite_sheet** sheet);

// Drawing
// Where a frame lands: the top-left position, unscaled, and the frame size
// times the scale; all zero without a sheet.
SDL_FRect sprite_sheet_dest_rect(const sprite_sheet* sheet, SDL_FPoint position, float scale);
// Draws the animation's current frame with its top-left at the position;
// a flip mirrors it inside the same rectangle. False with a message when
// there is nothing to draw, the animation plays another set or drawing fails.
bool sprite_sheet_draw(SDL_Renderer* renderer, const sprite_sheet* sheet, const animation* anim,
                       SDL_FPoint position, float scale, SDL_FlipMode flip);
// A one-pixel outline just outside the frame rectangle at the position.
void sprite_sheet_draw_frame_outline(SDL_Renderer* renderer, const sprite_sheet* sheet, SDL_FPoint position,
                                     float scale, SDL_Color color);
// The whole sheet at the position and scale, outlined in sheet_color, with
// the animation's current cell (when it plays this set) outlined in frame_color.
void sprite_sheet_draw_debug_sheet(SDL_Renderer* renderer, const sprite_sheet* sheet, const animation* anim,
                                   SDL_FPoint position, float scale, SDL_Color sheet_color,
                                   SDL_Color frame_color);
