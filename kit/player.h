// The platformer character: a collision body, its animation and a
// table-driven state machine with coyote time, a jump buffer, attack cancels
// and health, advanced once per fixed step from the screen's intent.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

#include "kit/animation.h"
#include "kit/colliders.h"
#include "kit/player_body.h"

// One fixed step's commands.
struct player_intent {
    float move_x;    // -1, 0 or +1
    bool jump;       // pressed since the last step
    bool roll;       // pressed
    int32_t attack;  // 0 none, or the attack number 1 to 3
    bool special;    // pressed
    bool defend;     // held
    bool hurt;       // take one hit
};

enum player_state : int32_t {
    PLAYER_NONE = 0,  // what an update returns to stay
    PLAYER_IDLE,
    PLAYER_RUN,
    PLAYER_JUMP,
    PLAYER_FALL,
    PLAYER_ROLL,
    PLAYER_ATK1,
    PLAYER_ATK2,
    PLAYER_ATK3,
    PLAYER_SPATK,
    PLAYER_AIRAT,
    PLAYER_DEFND,
    PLAYER_HURT,
    PLAYER_DEATH,
    PLAYER_STATE_COUNT
};

inline constexpr int32_t PLAYER_HISTORY_LENGTH = 8;

// World pixels, seconds, pixels per second.
struct player {
    player_body body;
    animation anim;      // plays fireknight_animations
    int32_t state;       // a player_state, 1 to 13 once initialised
    int32_t prev_state;  // the state left by the last change; 0 after init
    double state_time;   // seconds in the current state
    int32_t health;
    double coyote;       // seconds of ground left after leaving it
    double jump_buffer;  // seconds a jump press is remembered
    float last_move_x;   // the previous step's move_x
    int32_t history[PLAYER_HISTORY_LENGTH];  // ring of the states entered
    int32_t history_count;  // states entered since init; read as unsigned, it wraps
};

struct player_state_def {
    const char* name;
    int32_t clip;                // index into fireknight_animations' clips
    void (*enter)(player* p);    // may be null
    int32_t (*update)(player* p, const player_intent* intent, double dt);  // next state, 0 to stay
    double cancel_time;          // seconds before an attack can be cancelled
};

// Indexed by player_state; row 0 is empty.
extern const player_state_def player_states[PLAYER_STATE_COUNT];

// Life cycle
// A fresh player standing with its feet at spawn: IDLE, full health, the
// ground tested against the colliders.
void player_init(player* p, SDL_FPoint spawn, const colliders_rects* solids, const colliders_tris* slopes);

// One fixed step of dt seconds: timers, the hurt interrupt or the state's
// update, the state change, gravity, the body's pixel moves, the slope snap,
// the ground test and the animation. A state outside the table stays.
void player_fixed_update(player* p, const player_intent* intent, const colliders_rects* solids,
                         const colliders_tris* slopes, double dt);

// The state's display name; "NONE" for anything but 1 to 13.
const char* player_state_name(int32_t state);
