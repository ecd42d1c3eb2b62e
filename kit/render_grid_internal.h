// Test seam of the render grid: the call that creates each chunk texture.
#pragma once

#include <SDL3/SDL.h>

using render_grid_texture_creator = SDL_Texture*(SDLCALL*)(SDL_Renderer* renderer, SDL_PixelFormat format,
                                                          SDL_TextureAccess access, int w, int h);

// SDL_CreateTexture unless a test replaced it.
extern render_grid_texture_creator render_grid_create_texture;
