// Input actions demonstration: the eight actions held and counted per fixed
// step and per frame, with their bindings, and a marker they move around an
// arena.
#pragma once

bool input_demo_setup();
void input_demo_fixed_update(double dt);
void input_demo_tick();
void input_demo_cleanup();
