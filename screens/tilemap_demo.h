// Tilemap demonstration: the castle level baked into a render grid, three
// times enlarged and panning back and forth over its whole extent.
#pragma once

bool tilemap_demo_setup();
void tilemap_demo_fixed_update(double dt);
void tilemap_demo_tick();
void tilemap_demo_cleanup();
