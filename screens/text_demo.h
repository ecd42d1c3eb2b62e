// Text demonstration: one line in a font of the screen's own, centred.
#pragma once

bool text_demo_setup();
void text_demo_tick();
void text_demo_cleanup();
