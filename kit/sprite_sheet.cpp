/*
 * Loads the image named by an animation set, accepts it only when its size equals the set's grid,
 * and draws single cells or the whole sheet from it. The set is borrowed and read again at draw
 * time, so it has to outlive the sheet. For a normal draw the source cell comes from the animation
 * and the target from the sheet's set, which is why both must refer to the same set. The frame
 * outline uses the same target calculation as the draw, so the two line up.
 */
#include "kit/sprite_sheet.h"

#include <SDL3_image/SDL_image.h>

#include "engine/engine.h"

namespace {

// Grows the rectangle by one unit on each side, so that the line frames the content without
// covering it: 16x16 at (10, 10) is outlined as 18x18 at (9, 9). The renderer's draw colour stays
// changed afterwards.
void _outline_around(SDL_Renderer* renderer, SDL_FRect rect, SDL_Color color) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    const SDL_FRect outline = {rect.x - 1.0f, rect.y - 1.0f, rect.w + 2.0f, rect.h + 2.0f};
    SDL_RenderRect(renderer, &outline);
}

}  // namespace

sprite_sheet* sprite_sheet_new(SDL_Renderer* renderer, const animation_set* set) {
    if (!renderer || !set || !set->name) {
        engine_error("[SPRITE_SHEET] No renderer or no animation set given");
        return nullptr;
    }
    if (set->frame_width < 1 || set->frame_height < 1 || set->columns < 1 || set->rows < 1) {
        engine_error("[SPRITE_SHEET] Set '%s' has a %" SDL_PRIs32 "x%" SDL_PRIs32 " grid of %" SDL_PRIs32
                     "x%" SDL_PRIs32 " frames, which has no cells",
                     set->name, set->columns, set->rows, set->frame_width, set->frame_height);
        return nullptr;
    }
    // Widened before multiplying, since two valid 32-bit sizes can overflow: 65536 x 65536 is
    // 4294967296.
    const int64_t want_w = static_cast<int64_t>(set->frame_width) * set->columns;
    const int64_t want_h = static_cast<int64_t>(set->frame_height) * set->rows;
    // A renderer that cannot hold the whole sheet in one texture is refused
    // here by name, before the image is read; 0 means no limit is reported.
    const int64_t max_size =
        SDL_GetNumberProperty(SDL_GetRendererProperties(renderer), SDL_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER, 0);
    if (max_size > 0 && (want_w > max_size || want_h > max_size)) {
        engine_error("[SPRITE_SHEET] %s needs a %" SDL_PRIs64 "x%" SDL_PRIs64
                     " texture, but the renderer's textures are limited to %" SDL_PRIs64 "x%" SDL_PRIs64,
                     set->name, want_w, want_h, max_size, max_size);
        return nullptr;
    }
    SDL_Texture* texture = IMG_LoadTexture(renderer, set->name);
    if (!texture) {
        engine_error("[SPRITE_SHEET] IMG_LoadTexture failed for %s, error: %s", set->name, SDL_GetError());
        return nullptr;
    }
    float w = 0.0f;
    float h = 0.0f;
    if (!SDL_GetTextureSize(texture, &w, &h)) {
        engine_error("[SPRITE_SHEET] SDL_GetTextureSize failed for %s, error: %s", set->name, SDL_GetError());
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    const int64_t image_w = static_cast<int64_t>(w);
    const int64_t image_h = static_cast<int64_t>(h);
    // Cells are addressed by pixel position, so a different size would shift or cut frames. A 4x2
    // grid of 32x32 frames needs exactly 128x64; 130x64 is refused.
    if (image_w != want_w || image_h != want_h) {
        engine_error("[SPRITE_SHEET] %s is %" SDL_PRIs64 "x%" SDL_PRIs64 ", but its set describes a %" SDL_PRIs32
                     "x%" SDL_PRIs32 " grid of %" SDL_PRIs32 "x%" SDL_PRIs32 " frames, which is %" SDL_PRIs64
                     "x%" SDL_PRIs64 ": the file is not a sheet of that grid",
                     set->name, image_w, image_h, set->columns, set->rows, set->frame_width, set->frame_height,
                     want_w, want_h);
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    // Nearest sampling keeps pixels of neighbouring cells from blending into a scaled frame's
    // edges.
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST);
    auto* sheet = static_cast<sprite_sheet*>(SDL_calloc(1, sizeof(sprite_sheet)));
    if (!sheet) {
        engine_error("[SPRITE_SHEET] Memory allocation failed, error: %s", SDL_GetError());
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    // The sheet takes over the texture here; until this point each failure path has to destroy it
    // itself.
    sheet->texture = texture;
    sheet->set = set;
    return sheet;
}

void sprite_sheet_cleanup(sprite_sheet** sheet) {
    if (!sheet || !*sheet) return;
    if ((*sheet)->texture) SDL_DestroyTexture((*sheet)->texture);
    SDL_free(*sheet);
    *sheet = nullptr;
}

// Only the size is scaled: a 32x48 frame at (10, 20) with scale 2 gives {10, 20, 64, 96}.
SDL_FRect sprite_sheet_dest_rect(const sprite_sheet* sheet, SDL_FPoint position, float scale) {
    if (!sheet || !sheet->set) return EMPTY_RECT;
    return {position.x, position.y, static_cast<float>(sheet->set->frame_width) * scale,
            static_cast<float>(sheet->set->frame_height) * scale};
}

bool sprite_sheet_draw(SDL_Renderer* renderer, const sprite_sheet* sheet, const animation* anim,
                       SDL_FPoint position, float scale, SDL_FlipMode flip) {
    if (!renderer || !sheet || !sheet->texture || !anim) return engine_error("[SPRITE_SHEET] Nothing to draw");
    // Compares the pointers, not the contents: two separate sets with identical grids still count
    // as different.
    if (anim->set != sheet->set) {
        return engine_error("[SPRITE_SHEET] The animation is playing a different set from %s",
                            sheet->set ? sheet->set->name : "(unnamed)");
    }
    const SDL_FRect src = animation_frame_rect(anim);
    if (src.w <= 0.0f) return engine_error("[SPRITE_SHEET] The animation has no current frame");
    const SDL_FRect dst = sprite_sheet_dest_rect(sheet, position, scale);
    // A flip goes through the rotating call with angle 0; the null centre means the middle of the
    // target rectangle.
    const bool drawn = flip == SDL_FLIP_NONE
                           ? SDL_RenderTexture(renderer, sheet->texture, &src, &dst)
                           : SDL_RenderTextureRotated(renderer, sheet->texture, &src, &dst, 0.0, nullptr, flip);
    if (!drawn) {
        return engine_error("[SPRITE_SHEET] Could not draw frame %" SDL_PRIs32 ", error: %s",
                            animation_sheet_frame(anim), SDL_GetError());
    }
    return true;
}

void sprite_sheet_draw_frame_outline(SDL_Renderer* renderer, const sprite_sheet* sheet, SDL_FPoint position,
                                     float scale, SDL_Color color) {
    if (!renderer || !sheet || !sheet->set) return;
    _outline_around(renderer, sprite_sheet_dest_rect(sheet, position, scale), color);
}

void sprite_sheet_draw_debug_sheet(SDL_Renderer* renderer, const sprite_sheet* sheet, const animation* anim,
                                   SDL_FPoint position, float scale, SDL_Color sheet_color,
                                   SDL_Color frame_color) {
    if (!renderer || !sheet || !sheet->texture || !sheet->set) return;
    const animation_set& set = *sheet->set;
    // The whole sheet in drawing units. The 32-bit products fit because loading matched them to
    // the texture's size.
    const SDL_FRect view = {position.x, position.y, static_cast<float>(set.frame_width * set.columns) * scale,
                            static_cast<float>(set.frame_height * set.rows) * scale};
    SDL_RenderTexture(renderer, sheet->texture, nullptr, &view);
    _outline_around(renderer, view, sheet_color);
    // Without a matching animation the sheet and its own outline are still drawn; only the cell
    // outline is left out.
    if (!anim || anim->set != sheet->set) return;
    const SDL_FRect cell = animation_frame_rect(anim);
    if (cell.w <= 0.0f) return;
    // Moves the cell from sheet pixels to the drawn view: a 32x32 cell at (64, 32), with scale 2
    // and position (10, 10), is outlined around (138, 74) at 64x64.
    _outline_around(renderer,
                    {cell.x * scale + position.x, cell.y * scale + position.y, cell.w * scale, cell.h * scale},
                    frame_color);
}
