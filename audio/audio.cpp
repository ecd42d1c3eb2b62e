#include "audio/audio.h"

// Start-up version: the program runs silent until the mixer is built.
bool audio_setup() { return true; }
void audio_cleanup() {}
