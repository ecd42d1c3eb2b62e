// Reads SDL's 8 x 8 debug text back from a capture, character by character
// against SDL's own drawing of every printable character, so that a test
// can read what a screen prints (a panel line, a count, a state word).
#pragma once

#include <gtest/gtest.h>
#include <SDL3/SDL.h>

#include <string>

#include "support/program.h"

class captured_text {
public:
    captured_text();  // draws the printable characters once
    ~captured_text();
    captured_text(const captured_text&) = delete;
    captured_text& operator=(const captured_text&) = delete;

    // The count characters of the line whose top-left is at (x, y), drawn
    // in the colour at scale 1: a cell matches a character when exactly its
    // inked pixels have the colour. '?' where no character matches.
    std::string read(const image& shot, int x, int y, int count, SDL_Color colour) const;

private:
    char read_char(const image& shot, int x, int y, SDL_Color colour) const;
    SDL_Surface* glyphs_ = nullptr;  // ' ' to '~' side by side, white on black
};

// Whether the capture shows exactly the text with its top-left at (x, y) in
// the colour; a failure says what the place reads instead.
::testing::AssertionResult shows_debug_text(const image& shot, int x, int y, const std::string& text,
                                            SDL_Color colour);
