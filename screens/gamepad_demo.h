// Gamepad demonstration: the active controller live, as a drawn controller,
// axis and stick readouts, the held buttons and a rumble test on R.
#pragma once

bool gamepad_demo_setup();
void gamepad_demo_tick();
void gamepad_demo_cleanup();
