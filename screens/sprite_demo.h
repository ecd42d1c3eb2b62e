// Sprite animation demonstration: the knight's clips one at a time at the
// largest whole scale that fits, with frame stepping, mirroring, clip data
// and the whole sheet along the bottom.
#pragma once

bool sprite_demo_setup();
void sprite_demo_fixed_update(double dt);
void sprite_demo_tick();
void sprite_demo_cleanup();
