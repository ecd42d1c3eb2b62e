// The audio screen in the real program on SDL's dummy audio driver: the
// driver line, the music rows after set-up and after jump, and a missing
// sound file failing the set-up. Texts are checked glyph by glyph against
// SDL's own debug font drawn here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/captured_text.h"
#include "support/keyed_run.h"
#include "support/program.h"

namespace {

constexpr SDL_Color COLOR_IDLE = {42, 49, 60, 255};
constexpr SDL_Color COLOR_ACTIVE = {120, 216, 254, 255};
constexpr SDL_Color COLOR_TEXT_DIM = {112, 124, 136, 255};

// Where the music rows' state word sits: the value column at x 16 + 112,
// the file name padded to 15 characters and a blank before the word.
constexpr int STATE_X = 16 + 112 + 16 * 8;
constexpr int OGG_ROW_Y = 90;
constexpr int MP3_ROW_Y = 102;

const std::vector<std::string> SCREEN_ARGS = {"--screen", "audio-demo", "--window-size", "1280x720",
                                              "--ui-scale", "1", "--no-config-save"};

TEST(AudioDemoProgram, SetUpShowsTheDummyDriverAndTheOggMusicPlaying) {
    program_dir dir;
    std::vector<std::string> args = SCREEN_ARGS;
    args.insert(args.end(), {"--capture-at", "20", "--quit-at", "20"});
    const program_result run = run_program(dir, with_args(args));
    ASSERT_FALSE(run.timed_out);
    ASSERT_EQ(run.exit_code, 0) << run.log;
    const auto lines = split_lines(run.log);
    bool mixer_line = false;
    for (const std::string& line : lines) mixer_line |= line.rfind("[AUDIO] Mixer open on dummy: ", 0) == 0;
    EXPECT_TRUE(mixer_line) << run.log;
    EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log;

    const auto files = dir.list("captures");
    ASSERT_EQ(files.size(), 1u) << run.log;
    const image shot(files[0]);
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(shows_debug_text(shot, 16, 54, "DRIVER dummy", COLOR_TEXT_DIM));
    EXPECT_TRUE(shows_debug_text(shot, 16 + 112, OGG_ROW_Y, "FluffyTail.ogg", COLOR_ACTIVE));
    EXPECT_TRUE(shows_debug_text(shot, STATE_X, OGG_ROW_Y, "playing", COLOR_ACTIVE));
    EXPECT_TRUE(shows_debug_text(shot, 16 + 112, MP3_ROW_Y, "FluffyTail.mp3", COLOR_TEXT_DIM));
    EXPECT_TRUE(shows_debug_text(shot, STATE_X, MP3_ROW_Y, "stopped", COLOR_TEXT_DIM));
    // Row 0 is selected: the bar from x 12 over half the view less 16, and the marker.
    EXPECT_TRUE(shows_debug_text(shot, 16, OGG_ROW_Y, ">", COLOR_ACTIVE));
    EXPECT_TRUE(same_colour(shot.at(12, 88), COLOR_IDLE));
    EXPECT_TRUE(same_colour(shot.at(12 + 624 - 1, 99), COLOR_IDLE));
    EXPECT_FALSE(same_colour(shot.at(12 + 624, 99), COLOR_IDLE));
    EXPECT_FALSE(same_colour(shot.at(12, 100), COLOR_IDLE));
}

// Through SDL's disk driver, which writes what the device plays to a file:
// the music is heard, unless the master volume in the settings is 0.
TEST(AudioDemoProgram, MusicReachesTheDeviceUnlessTheMasterVolumeIsZero) {
    for (const char* master : {"0.8", "0.0"}) {
        program_dir dir;
        dir.write_file("config/halvorn-engine.ini", std::string("[audio]\nmaster_volume = ") + master + "\n");
        std::vector<std::string> args = SCREEN_ARGS;
        args.insert(args.end(), {"--quit-at", "120"});
        program_options options = with_args(args);
        options.env.push_back({"SDL_AUDIO_DRIVER", "disk"});
        options.env.push_back({"SDL_AUDIO_DISK_OUTPUT_FILE", dir.file("played.raw").string()});
        const program_result run = run_program(dir, options);
        ASSERT_FALSE(run.timed_out);
        ASSERT_EQ(run.exit_code, 0) << run.log;
        EXPECT_NE(run.log.find("[AUDIO] Mixer open on disk: "), std::string::npos) << run.log;
        const std::string played = dir.read_file("played.raw");
        ASSERT_GT(played.size(), 1000u) << master;
        size_t sounding = 0;
        for (char byte : played) sounding += byte != 0 ? 1 : 0;
        if (std::string(master) == "0.0") {
            EXPECT_EQ(sounding, 0u);
        } else {
            EXPECT_GT(sounding, played.size() / 10) << "of " << played.size() << " bytes";
        }
    }
}

// Jump stops the music with a fade-out of 0.5 s, and the row reads "stopped"
// from the frame whose fixed step took the press. The dummy audio device
// runs 40 times slower than real time here, so the fade-out lasts 20 s: a
// row that went by the mixer alone would read "playing" for longer than the
// test waits.
TEST(AudioDemoProgram, JumpOnThePlayingMusicShowsItStoppedAtOnce) {
    keyed_run session;
    std::vector<std::string> args = SCREEN_ARGS;
    args.insert(args.end(), {"--quit-at", "100000"});
    program_options options = with_args(args);
    options.env.push_back({"SDL_AUDIO_DUMMY_TIMESCALE", "40"});
    session.start(options, 12);
    ASSERT_TRUE(session.display.keys({"space"}));
    const std::filesystem::path capture = session.capture_until(
        [](const image& shot) { return shows_debug_text(shot, STATE_X, OGG_ROW_Y, "stopped", COLOR_TEXT_DIM); },
        "the OGG row stopped", 15);
    ASSERT_FALSE(capture.empty());
    ASSERT_TRUE(session.display.keys({"ctrl+q"}));
    const program_result& run = session.finish();
    const image shot(capture);
    ASSERT_TRUE(shot.ok()) << run.log;
    EXPECT_TRUE(shows_debug_text(shot, STATE_X, OGG_ROW_Y, "stopped", COLOR_TEXT_DIM));
    EXPECT_TRUE(shows_debug_text(shot, STATE_X, MP3_ROW_Y, "stopped", COLOR_TEXT_DIM));
}

// Opened from the menu (Up three times from its first item), so that the
// failing set-up is a screen switch, which ends the run with code 1.
TEST(AudioDemoProgram, MissingSoundFileFailsTheSetUpNamingIt) {
    for (const char* missing : {"audio/music/FluffyTail.mp3", "audio/sfx/interface/click_001.ogg",
                                "audio/sfx/retro/sfx_sounds_fanfare1.wav"}) {
        keyed_run session;
        namespace fs = std::filesystem;
        const program_dir& dir = session.dir;
        fs::remove(dir.file("assets"));
        fs::copy(HALVORN_ASSETS_PATH, dir.file("assets"), fs::copy_options::recursive);
        fs::remove(dir.file(std::string("assets/") + missing));

        session.start({"--no-config-save"}, 3);
        ASSERT_TRUE(session.display.keys({"Up", "Up", "Up", "Return"}));
        const program_result& run = session.program->finish();
        ASSERT_FALSE(run.timed_out) << missing;
        EXPECT_EQ(run.exit_code, 1) << missing << "\n" << run.output;
        const auto lines = split_lines(run.log);
        const std::string report = std::string("ERROR: [AUDIO] Unable to load assets/") + missing + ", error: ";
        int reports = 0;
        for (const std::string& line : lines) reports += line.rfind(report, 0) == 0 ? 1 : 0;
        EXPECT_EQ(reports, 1) << run.log;
        EXPECT_GE(find_line(lines, "[ENGINE] DEBUG: GAME STATE: 3 -> 12"), 0) << run.log;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "[ENGINE] SDL3 shutdown");
    }
}

}  // namespace
