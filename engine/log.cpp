#include "engine/log.h"

namespace {

struct log_record {
    SDL_IOStream* file;
    SDL_LogOutputFunction previous_output;
    void* previous_userdata;
};

log_record log_state = {};

}  // namespace

const char* _priority_prefix(SDL_LogPriority priority) {
    switch (priority) {
        case SDL_LOG_PRIORITY_WARN:
            return "WARNING: ";
        case SDL_LOG_PRIORITY_ERROR:
        case SDL_LOG_PRIORITY_CRITICAL:
            return "ERROR: ";
        default:
            return "";
    }
}

void _output(void* userdata, int category, SDL_LogPriority priority, const char* message) {
    (void)userdata;
    if (log_state.previous_output) {
        log_state.previous_output(log_state.previous_userdata, category, priority, message);
    }
    if (!log_state.file) return;
    const char* prefix = _priority_prefix(priority);
    SDL_WriteIO(log_state.file, prefix, SDL_strlen(prefix));
    SDL_WriteIO(log_state.file, message, SDL_strlen(message));
    SDL_WriteIO(log_state.file, "\n", 1);
    SDL_FlushIO(log_state.file);
}

void log_setup() {
    if (log_state.file) return;
    // SDL keeps warnings of these two categories below its default threshold;
    // the settings and gamepad modules report there, and their warnings must
    // reach SDL's own output even when no log file can be opened.
    SDL_SetLogPriority(SDL_LOG_CATEGORY_ERROR, SDL_LOG_PRIORITY_WARN);
    SDL_SetLogPriority(SDL_LOG_CATEGORY_INPUT, SDL_LOG_PRIORITY_WARN);
    log_state.file = SDL_IOFromFile(LOG_FILE_NAME, "w");
    if (!log_state.file) return;
    SDL_GetLogOutputFunction(&log_state.previous_output, &log_state.previous_userdata);
    SDL_SetLogOutputFunction(_output, nullptr);
}

void log_cleanup() {
    if (!log_state.file) return;
    SDL_SetLogOutputFunction(log_state.previous_output, log_state.previous_userdata);
    SDL_CloseIO(log_state.file);
    log_state = {};
}
