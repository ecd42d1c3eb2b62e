// Platformer demonstration: the knight in the castle level, driven by the
// keyboard through the player state machine, with a dead-zone camera,
// collider and body outlines and a debug panel of the character's state.
#pragma once

bool platformer_demo_setup();
void platformer_demo_fixed_update(double dt);
void platformer_demo_tick();
void platformer_demo_cleanup();
