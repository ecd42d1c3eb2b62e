// Collects SDL's log messages while it lives, each as the log file writes it
// ("WARNING: " before warnings, "ERROR: " before errors), and restores the
// previous output on destruction. Warnings of the error category are let
// through, as the program's log set-up does.
#pragma once

#include <SDL3/SDL.h>

#include <string>
#include <vector>

class log_capture {
public:
    log_capture() {
        SDL_GetLogOutputFunction(&previous_, &previous_userdata_);
        SDL_SetLogOutputFunction(collect, this);
        SDL_SetLogPriority(SDL_LOG_CATEGORY_ERROR, SDL_LOG_PRIORITY_WARN);
    }
    ~log_capture() { SDL_SetLogOutputFunction(previous_, previous_userdata_); }
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    void set(std::vector<std::string> lines) { lines_ = std::move(lines); }
    std::vector<std::string> warnings() const { return starting_with("WARNING: "); }
    std::vector<std::string> errors() const { return starting_with("ERROR: "); }

private:
    static void collect(void* userdata, int, SDL_LogPriority priority, const char* message) {
        std::string line;
        if (priority == SDL_LOG_PRIORITY_WARN) line = "WARNING: ";
        if (priority >= SDL_LOG_PRIORITY_ERROR) line = "ERROR: ";
        static_cast<log_capture*>(userdata)->lines_.push_back(line + message);
    }
    std::vector<std::string> starting_with(const char* prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : lines_) {
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        }
        return found;
    }
    std::vector<std::string> lines_;
    SDL_LogOutputFunction previous_ = nullptr;
    void* previous_userdata_ = nullptr;
};
