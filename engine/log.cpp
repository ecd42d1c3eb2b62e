#include "engine/log.h"

#include <cstdio>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

struct log_record {
    SDL_IOStream* file;
    SDL_LogOutputFunction previous_output;
    void* previous_userdata;
};

log_record log_state = {};

size_t log_file_write(void* file, const void* bytes, size_t size, SDL_IOStatus* status) {
    const size_t written = std::fwrite(bytes, 1, size, static_cast<FILE*>(file));
    if (written < size) *status = SDL_IO_STATUS_ERROR;
    return written;
}

bool log_file_flush(void* file, SDL_IOStatus* status) {
    if (std::fflush(static_cast<FILE*>(file)) == 0) return true;
    *status = SDL_IO_STATUS_ERROR;
    return false;
}

bool log_file_close(void* file) { return std::fclose(static_cast<FILE*>(file)) == 0; }

// The log as a write-only stream over the C library's file, which other
// programs may open while it is written. SDL's own file stream on Windows
// shares no file it writes: there the log could not be read while the
// program runs, nor while the start-up failure box asks for it. Binary, so
// that the lines end in "\n" everywhere.
SDL_IOStream* log_open(const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return nullptr;
    SDL_IOStreamInterface stream;
    SDL_INIT_INTERFACE(&stream);
    stream.write = log_file_write;
    stream.flush = log_file_flush;
    stream.close = log_file_close;
    SDL_IOStream* io = SDL_OpenIO(&stream, file);
    if (!io) std::fclose(file);
    return io;
}

// Puts /dev/null, read-only, on each standard descriptor that the program
// was started without, so that no file opened later takes its number: the
// log, or the X server's connection, would otherwise receive what is
// written to standard output or error. Writing there still fails, as it did
// on the closed descriptor. The Windows C library keeps descriptors 0 to 2
// for the standard streams whether or not the process was given standard
// handles, and a file opened there never becomes one: nothing to do.
void log_hold_standard_descriptors() {
#if !defined(_WIN32)
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = open("/dev/null", O_RDONLY);
        if (held < 0 || held == fd) continue;
        dup2(held, fd);
        close(held);
    }
#endif
}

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
    log_hold_standard_descriptors();
    // SDL keeps warnings of these two categories below its default threshold;
    // the settings and gamepad modules report there, and their warnings must
    // reach SDL's own output even when no log file can be opened.
    SDL_SetLogPriority(SDL_LOG_CATEGORY_ERROR, SDL_LOG_PRIORITY_WARN);
    SDL_SetLogPriority(SDL_LOG_CATEGORY_INPUT, SDL_LOG_PRIORITY_WARN);
    log_state.file = log_open(LOG_FILE_NAME);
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
