// Test seam of the collider sets: the collision CSV reader without storage.
#pragma once

#include "kit/colliders.h"

// Adds the shapes of a collision CSV text (changed in place while it is split
// into lines) to the sets that are given; false when the line list cannot be
// made. The sets are not emptied first.
bool _colliders_parse_csv(char* text, colliders_rects* rects, colliders_tris* tris, colliders_circles* circles,
                          colliders_points* points, float scale);
