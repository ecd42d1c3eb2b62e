/*
 * Runs the player as a table-driven state machine on a fixed step. Each step refreshes the timers,
 * lets a hit override the current state's update function, enters the state that comes back, then
 * applies gravity, moves the body and advances the animation. Update functions report the next
 * state, with PLAYER_NONE meaning stay, and player_set_state carries out the change. player_init
 * has to run before the first step, as it sets up the body, health and ground contact.
 */
#include "kit/player.h"

#include <algorithm>

#include "kit/fireknight_animations.h"

namespace {

constexpr float WALK_SPEED = 250.0f;
// Negative is upwards. Against GRAVITY the rise lasts 275 / 400, about 0.69 seconds, and reaches
// about 94.5 units.
constexpr float JUMP_VELOCITY = -275.0f;
constexpr float ROLL_SPEED = 300.0f;
// Equals the length of the roll clip, 8 frames of 100 ms.
constexpr double ROLL_SECONDS = 0.8;
// How long a jump stays possible after leaving the ground; the buffer below is how long a press is
// remembered before landing.
constexpr double COYOTE_SECONDS = 0.1;
constexpr double JUMP_BUFFER_SECONDS = 0.12;
constexpr float GRAVITY = 400.0f;
constexpr float MAX_FALL_SPEED = 600.0f;
constexpr float BODY_WIDTH = 20.0f;
constexpr float BODY_HEIGHT = 40.0f;
constexpr int32_t START_HEALTH = 3;

constexpr int32_t player_attack_states[3] = {PLAYER_ATK1, PLAYER_ATK2, PLAYER_ATK3};

// The table row of a state, or null outside 1 to 13.
const player_state_def* player_row(int32_t state) {
    return state > PLAYER_NONE && state < PLAYER_STATE_COUNT ? &player_states[state] : nullptr;
}

// Decisions

bool player_jump_ready(const player* p) { return p->jump_buffer > 0.0 && p->coyote > 0.0; }

// Without a direction the facing is kept, so a roll from standing still has a way to go.
void player_walk(player* p, const player_intent* intent, float speed) {
    p->body.vel_x = intent->move_x * speed;
    if (intent->move_x > 0.0f) p->body.facing = 1;
    if (intent->move_x < 0.0f) p->body.facing = -1;
}

int32_t player_grounded_state(const player_intent* intent) {
    return intent->move_x != 0.0f ? PLAYER_RUN : PLAYER_IDLE;
}

// The attack number is checked before it picks a row of the attack table.
int32_t player_combat_state(const player* p, const player_intent* intent) {
    if (p->body.on_ground) {
        // The order is the priority when several inputs arrive together: special, attack, then
        // defend.
        if (intent->special) return PLAYER_SPATK;
        if (intent->attack >= 1 && intent->attack <= 3) return player_attack_states[intent->attack - 1];
        if (intent->defend) return PLAYER_DEFND;
        return PLAYER_NONE;
    }
    if (intent->attack != 0 || intent->special) return PLAYER_AIRAT;
    return PLAYER_NONE;
}

// What ends an attack once its cancel time has passed: a ready jump, a roll,
// or a direction that was not held the step before.
int32_t player_cancel_state(const player* p, const player_intent* intent) {
    const player_state_def* row = player_row(p->state);
    if (!row || p->state_time < row->cancel_time) return PLAYER_NONE;
    if (player_jump_ready(p)) return PLAYER_JUMP;
    if (intent->roll) return PLAYER_ROLL;
    // last_move_x still holds the previous step's input here, so a direction held all through the
    // attack does not cut it short.
    if (intent->move_x != 0.0f && intent->move_x != p->last_move_x) return PLAYER_RUN;
    return PLAYER_NONE;
}

// A hit outside HURT and DEATH costs one point of health.
int32_t player_interrupt(player* p, const player_intent* intent) {
    // Further hits are ignored while HURT lasts, so one reaction costs one point.
    if (!intent->hurt || p->state == PLAYER_HURT || p->state == PLAYER_DEATH) return PLAYER_NONE;
    p->health--;
    return p->health <= 0 ? PLAYER_DEATH : PLAYER_HURT;
}

void player_set_state(player* p, int32_t next) {
    // Asking for the current state changes nothing: its clip and state_time run on and its enter
    // function is not called again.
    if (next == PLAYER_NONE || next == p->state) return;
    const player_state_def* row = player_row(next);
    if (!row) return;
    p->prev_state = p->state;
    p->state = next;
    p->state_time = 0.0;
    animation_select_clip(&p->anim, row->clip);
    animation_play(&p->anim);
    if (row->enter) row->enter(p);
    // Read as unsigned, the count wraps without overflow and the slot stays
    // inside the ring.
    const uint32_t count = static_cast<uint32_t>(p->history_count);
    p->history[count % PLAYER_HISTORY_LENGTH] = next;
    p->history_count = static_cast<int32_t>(count + 1u);
}

// Enter operations

void player_jump_enter(player* p) {
    // Spends the press and the ground grace together with the take-off, so player_jump_ready is
    // false right afterwards.
    p->body.vel_y = JUMP_VELOCITY;
    p->jump_buffer = 0.0;
    p->coyote = 0.0;
}

// Set once on entry; the roll's update leaves vel_x alone, so input cannot steer it.
void player_roll_enter(player* p) { p->body.vel_x = ROLL_SPEED * static_cast<float>(p->body.facing); }

void player_rooted_enter(player* p) { p->body.vel_x = 0.0f; }

// Update operations

int32_t player_rooted_update(player* p, const player_intent* intent, double) {
    // Relies on a clip that comes to an end; with a repeating one the state might never be left.
    if (!p->anim.finished) return PLAYER_NONE;
    return p->body.on_ground ? player_grounded_state(intent) : PLAYER_FALL;
}

// IDLE and RUN differ only in what they do without a combat, roll or jump.
int32_t player_ground_update(player* p, const player_intent* intent) {
    player_walk(p, intent, WALK_SPEED);
    // Tested before the ground check, so a press just after running off a ledge jumps in this step
    // instead of passing through FALL.
    if (player_jump_ready(p)) return PLAYER_JUMP;
    if (!p->body.on_ground) return PLAYER_FALL;
    if (const int32_t combat = player_combat_state(p, intent)) return combat;
    if (intent->roll) return PLAYER_ROLL;
    return player_grounded_state(intent);
}

int32_t player_idle_update(player* p, const player_intent* intent, double) {
    const int32_t next = player_ground_update(p, intent);
    return next == PLAYER_IDLE ? PLAYER_NONE : next;
}

int32_t player_run_update(player* p, const player_intent* intent, double) {
    const int32_t next = player_ground_update(p, intent);
    return next == PLAYER_RUN ? PLAYER_NONE : next;
}

int32_t player_jump_update(player* p, const player_intent* intent, double) {
    player_walk(p, intent, WALK_SPEED);
    if (const int32_t combat = player_combat_state(p, intent)) return combat;
    return p->body.vel_y >= 0.0f ? PLAYER_FALL : PLAYER_NONE;
}

int32_t player_fall_update(player* p, const player_intent* intent, double) {
    player_walk(p, intent, WALK_SPEED);
    // Serves late presses after a ledge and early ones before landing: a press 0.1 seconds before
    // touching down has about 0.02 seconds of its buffer left.
    if (player_jump_ready(p)) return PLAYER_JUMP;
    if (const int32_t combat = player_combat_state(p, intent)) return combat;
    return p->body.on_ground ? player_grounded_state(intent) : PLAYER_NONE;
}

int32_t player_roll_update(player* p, const player_intent* intent, double) {
    if (p->state_time < ROLL_SECONDS) return PLAYER_NONE;
    return p->body.on_ground ? player_grounded_state(intent) : PLAYER_FALL;
}

int32_t player_attack_update(player* p, const player_intent* intent, double dt) {
    if (const int32_t cancel = player_cancel_state(p, intent)) {
        // Walking first turns the facing to the input, and player_roll_enter then takes its
        // direction from it.
        player_walk(p, intent, WALK_SPEED);
        return cancel;
    }
    return player_rooted_update(p, intent, dt);
}

int32_t player_air_attack_update(player* p, const player_intent* intent, double) {
    player_walk(p, intent, WALK_SPEED);
    // Landing ends the air attack at once, even in the middle of its clip.
    if (p->body.on_ground) return player_grounded_state(intent);
    return p->anim.finished ? PLAYER_FALL : PLAYER_NONE;
}

int32_t player_defend_update(player* p, const player_intent* intent, double) {
    if (!p->body.on_ground) return PLAYER_FALL;
    if (intent->defend) return PLAYER_NONE;
    return player_grounded_state(intent);
}

// DEATH is final: this never asks for another state, and player_interrupt ignores hits in it.
int32_t player_death_update(player*, const player_intent*, double) { return PLAYER_NONE; }

}  // namespace

// Indexed by state number, so the rows must keep the order of the states; the empty first row
// stands for PLAYER_NONE. The number after the name is an index into fireknight_clips, and the
// last is the cancel time in seconds.
const player_state_def player_states[PLAYER_STATE_COUNT] = {
    {},
    {"IDLE", 0, nullptr, player_idle_update, 0.0},
    {"RUN", 1, nullptr, player_run_update, 0.0},
    {"JUMP", 2, player_jump_enter, player_jump_update, 0.0},
    {"FALL", 3, nullptr, player_fall_update, 0.0},
    {"ROLL", 6, player_roll_enter, player_roll_update, 0.0},
    {"ATK1", 7, player_rooted_enter, player_attack_update, 0.25},
    {"ATK2", 8, player_rooted_enter, player_attack_update, 0.25},
    {"ATK3", 9, player_rooted_enter, player_attack_update, 0.35},
    {"SPATK", 10, player_rooted_enter, player_attack_update, 0.25},
    {"AIRAT", 5, nullptr, player_air_attack_update, 0.0},
    {"DEFND", 11, player_rooted_enter, player_defend_update, 0.0},
    {"HURT", 12, player_rooted_enter, player_rooted_update, 0.0},
    {"DEATH", 13, player_rooted_enter, player_death_update, 0.0},
};

void player_init(player* p, SDL_FPoint spawn, const colliders_rects* solids, const colliders_tris* slopes) {
    *p = player{};
    player_body_init(&p->body, spawn, BODY_WIDTH, BODY_HEIGHT);
    animation_init(&p->anim, &fireknight_animations, 0);
    p->health = START_HEALTH;
    // The first step reads on_ground before it moves anything, so without this a player spawned on
    // the floor would start by falling.
    player_body_update_ground(&p->body, solids, slopes);
    player_set_state(p, PLAYER_IDLE);
}

void player_fixed_update(player* p, const player_intent* intent, const colliders_rects* solids,
                         const colliders_tris* slopes, double dt) {
    player_body& body = p->body;
    body.prev_x = body.x;
    body.prev_y = body.y;
    p->state_time += dt;
    // on_ground is still the result of the previous step. Both timers are refreshed before the
    // decisions that read them.
    p->coyote = body.on_ground ? COYOTE_SECONDS : std::max(0.0, p->coyote - dt);
    p->jump_buffer = intent->jump ? JUMP_BUFFER_SECONDS : std::max(0.0, p->jump_buffer - dt);

    int32_t next = player_interrupt(p, intent);
    if (next == PLAYER_NONE) {
        const player_state_def* row = player_row(p->state);
        if (row && row->update) next = row->update(p, intent, dt);
    }
    player_set_state(p, next);

    const float step = static_cast<float>(dt);
    // Runs after the state change, so a jump's first step already loses some speed: at 1/60
    // second, -275 becomes about -268.3. Only the downward speed is capped.
    body.vel_y = std::min(body.vel_y + GRAVITY * step, MAX_FALL_SPEED);
    player_body_move_x(&body, body.vel_x * step, solids);
    player_body_move_y(&body, body.vel_y * step, solids);
    player_body_snap_to_slope(&body, solids, slopes);
    // Comes after both moves and the slope snap, because the next step's decisions need the ground
    // contact of the final position.
    player_body_update_ground(&body, solids, slopes);
    animation_advance(&p->anim, dt);
    // Stored last, since player_cancel_state compares the new input with the old value.
    p->last_move_x = intent->move_x;
}

const char* player_state_name(int32_t state) {
    const player_state_def* row = player_row(state);
    // The empty row and numbers outside the table both end up as "NONE".
    return row ? row->name : "NONE";
}
