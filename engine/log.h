// Log file: every SDL log message is also written to halvorn-engine.log.
#pragma once

#include <SDL3/SDL.h>

inline constexpr const char* LOG_FILE_NAME = "halvorn-engine.log";

void log_setup();
void log_cleanup();
const char* _priority_prefix(SDL_LogPriority priority);
void _output(void* userdata, int category, SDL_LogPriority priority, const char* message);
