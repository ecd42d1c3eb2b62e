// Shapes, the geometric tests between them, four growable collider sets and
// the reader of collision layers.
#pragma once

#include <SDL3/SDL.h>

#include "engine/array.h"

struct tri {
    SDL_FPoint a;
    SDL_FPoint b;
    SDL_FPoint c;
};

struct circle {
    float x;
    float y;
    float radius;
};

struct colliders_rects : array_header<SDL_FRect> {};
struct colliders_tris : array_header<tri> {};
struct colliders_circles : array_header<circle> {};
struct colliders_points : array_header<SDL_FPoint> {};

colliders_rects* colliders_rects_new(int32_t initial_capacity, int32_t grow_by);
colliders_rects* colliders_new_rects();
bool colliders_rects_add(colliders_rects* set, const SDL_FRect* element);
SDL_FRect colliders_rects_get(const colliders_rects* set, int32_t index);
void colliders_rects_remove(colliders_rects* set, int32_t index);
bool colliders_rects_move(colliders_rects* source, int32_t index, colliders_rects* destination);
void colliders_rects_reset(colliders_rects* set);
void colliders_rects_cleanup(colliders_rects* set);

colliders_tris* colliders_tris_new(int32_t initial_capacity, int32_t grow_by);
colliders_tris* colliders_new_tris();
bool colliders_tris_add(colliders_tris* set, const tri* element);
tri colliders_tris_get(const colliders_tris* set, int32_t index);
void colliders_tris_remove(colliders_tris* set, int32_t index);
bool colliders_tris_move(colliders_tris* source, int32_t index, colliders_tris* destination);
void colliders_tris_reset(colliders_tris* set);
void colliders_tris_cleanup(colliders_tris* set);

colliders_circles* colliders_circles_new(int32_t initial_capacity, int32_t grow_by);
colliders_circles* colliders_new_circles();
bool colliders_circles_add(colliders_circles* set, const circle* element);
circle colliders_circles_get(const colliders_circles* set, int32_t index);
void colliders_circles_remove(colliders_circles* set, int32_t index);
bool colliders_circles_move(colliders_circles* source, int32_t index, colliders_circles* destination);
void colliders_circles_reset(colliders_circles* set);
void colliders_circles_cleanup(colliders_circles* set);

colliders_points* colliders_points_new(int32_t initial_capacity, int32_t grow_by);
colliders_points* colliders_new_points();
bool colliders_points_add(colliders_points* set, const SDL_FPoint* element);
SDL_FPoint colliders_points_get(const colliders_points* set, int32_t index);
void colliders_points_remove(colliders_points* set, int32_t index);
bool colliders_points_move(colliders_points* source, int32_t index, colliders_points* destination);
void colliders_points_reset(colliders_points* set);
void colliders_points_cleanup(colliders_points* set);

// Singular queries return the index of the first element hit, or -1. Plural
// queries empty `out` first, add a copy of every element hit and return the
// count of `out`.
int32_t colliders_point_inside_rect(const SDL_FPoint* point, const colliders_rects* set);
int32_t colliders_point_inside_rects(const SDL_FPoint* point, const colliders_rects* set,
                                     colliders_rects* out);
int32_t colliders_rect_inside_rect(const SDL_FRect* rect, const colliders_rects* set);
int32_t colliders_rect_inside_rects(const SDL_FRect* rect, const colliders_rects* set, colliders_rects* out);
int32_t colliders_point_inside_tri(const SDL_FPoint* point, const colliders_tris* set);
int32_t colliders_point_inside_tris(const SDL_FPoint* point, const colliders_tris* set, colliders_tris* out);
int32_t colliders_point_inside_circle(const SDL_FPoint* point, const colliders_circles* set);
int32_t colliders_point_inside_circles(const SDL_FPoint* point, const colliders_circles* set,
                                       colliders_circles* out);
int32_t colliders_point_near_point(const SDL_FPoint* point, const colliders_points* set, float distance);
int32_t colliders_point_near_points(const SDL_FPoint* point, const colliders_points* set,
                                    colliders_points* out, float distance);

// The highest (smallest y) and lowest vertex; ties go to the earlier of a, b, c.
SDL_FPoint colliders_tri_top_point(const tri* triangle);
SDL_FPoint colliders_tri_bottom_point(const tri* triangle);

// Reads a collision layer from game-file storage into the given sets, each
// emptied first; any set may be null, and its shapes are then dropped. One
// shape per line of comma-separated numbers, each multiplied by scale: 2
// values a point, 3 a circle, 4 a rectangle, 6 a triangle; other counts add
// nothing. A field without a number, or whose number is not finite, reads as 0.
// False, with the sets empty, when the file cannot be read (storage reports
// why) or its line list cannot be made.
bool colliders_load_csv(colliders_rects* rects, colliders_tris* tris, colliders_circles* circles,
                        colliders_points* points, const char* path, float scale);

// Outlines of whole sets, in the current drawing space.
void colliders_rects_debug_draw(SDL_Renderer* renderer, const colliders_rects* set);
void colliders_tris_debug_draw(SDL_Renderer* renderer, const colliders_tris* set);
void colliders_circles_debug_draw(SDL_Renderer* renderer, const colliders_circles* set);
void colliders_points_debug_draw(SDL_Renderer* renderer, const colliders_points* set);
