// Audio demonstration: the music in two encodings with fades, the three
// volume buses, the seven generated presets with a seed to step through,
// and eleven sound files, in one list driven by the input actions.
#pragma once

bool audio_demo_setup();
void audio_demo_fixed_update(double dt);
void audio_demo_tick();
void audio_demo_cleanup();
