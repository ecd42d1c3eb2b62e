// Fixture for in-process tests of screens inside a started engine: real
// windows (SDL's dummy video has no system cursors, which the start-up makes), the
// software renderer without OpenGL behind its window surface (the sanitizer
// runs switch OpenGL off), and the program's folder, which holds the assets,
// as the working directory. Skipped where no window can be opened.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/args.h"
#include "engine/engine.h"
#include "tests/support/window_video.h"

class started_engine : public ::testing::Test {
public:
    static std::filesystem::path program_folder() {
        return std::filesystem::path(SDL_GetBasePath()) / ".." / "bin";
    }

protected:
    void SetUp() override {
        if (const char* missing = window_video_missing()) GTEST_SKIP() << missing;
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, window_video_driver(), SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
        previous_dir = std::filesystem::current_path();
        std::filesystem::current_path(program_folder());
        char program[] = "halvorn";
        char no_save[] = "--no-config-save";
        char* argv[] = {program, no_save};
        ASSERT_EQ(args_parse(2, argv), 0);
        ASSERT_TRUE(engine_start(ENGINE_TITLE));
        started = true;
    }

    void TearDown() override {
        if (started) engine_stop();
        if (!previous_dir.empty()) std::filesystem::current_path(previous_dir);
        SDL_ResetHint(SDL_HINT_VIDEO_DRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }

    // Whether SetUp got as far as a started engine.
    bool ready() const { return started && !IsSkipped() && !HasFatalFailure(); }

    std::filesystem::path previous_dir;
    bool started = false;
};
