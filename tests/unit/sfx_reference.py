#!/usr/bin/env python3
"""Second, independent model of the presets and the synthesiser, from which
the golden values in sfx_test.cpp and sfx_gen_test.cpp were computed: single precision is emulated
by rounding every operation's double result to float (exact for one +, -, *
or /), the maths functions are the C library's own (powf, sinf, pow), and the
random source is SDL's generator written out (checked against SDL_rand_r).

    python3 tests/unit/sfx_reference.py [path of libSDL3.so] > rows.txt

Prints the parameter rows of the presets, those of the three recipes outside
the preset table, then the (preset, seed, frames, hash) rows.
"""
import ctypes
import ctypes.util
import math
import struct
import sys

LIBM = ctypes.CDLL(ctypes.util.find_library("m"))
LIBM.powf.restype = ctypes.c_float
LIBM.powf.argtypes = [ctypes.c_float, ctypes.c_float]
LIBM.sinf.restype = ctypes.c_float
LIBM.sinf.argtypes = [ctypes.c_float]
LIBM.pow.restype = ctypes.c_double
LIBM.pow.argtypes = [ctypes.c_double, ctypes.c_double]


def F(x):
    """Rounds a double to single precision."""
    return ctypes.c_float(x).value


def powf(x, y):
    return LIBM.powf(x, y)


def sinf(x):
    return LIBM.sinf(x)


def pow_(x, y):
    return LIBM.pow(x, y)


def trunc(x):
    return int(x)


M64 = (1 << 64) - 1


class Rng:
    def __init__(self, seed):
        self.state = seed & M64

    def r(self, n):
        self.state = (self.state * 0xFF1CD035 + 5) & M64
        return ((self.state >> 32) * n) >> 32

    def f(self, rng):
        return F(F(F(float(self.r(10001))) / 10000.0) * F(rng))

    def n(self):
        return F(F(F(float(self.r(20001))) / 10000.0) - 1.0)


FIELDS = ["attack_time", "sustain_time", "sustain_punch", "decay_time", "start_frequency",
          "min_frequency", "slide", "delta_slide", "vibrato_depth", "vibrato_speed",
          "change_amount", "change_speed", "square_duty", "duty_sweep", "repeat_speed",
          "phaser_offset", "phaser_sweep", "lpf_cutoff", "lpf_cutoff_sweep", "lpf_resonance",
          "hpf_cutoff", "hpf_cutoff_sweep"]


def defaults():
    p = {k: 0.0 for k in FIELDS}
    p["wave_type"] = 0
    p["sustain_time"] = F(0.3)
    p["decay_time"] = F(0.4)
    p["start_frequency"] = F(0.3)
    p["lpf_cutoff"] = 1.0
    return p


def add(a, b):
    return F(F(a) + F(b))


def sub(a, b):
    return F(F(a) - F(b))


def coin(g):
    p = defaults()
    p["start_frequency"] = add(0.4, g.f(0.5))
    p["attack_time"] = 0.0
    p["sustain_time"] = g.f(0.1)
    p["decay_time"] = add(0.1, g.f(0.4))
    p["sustain_punch"] = add(0.3, g.f(0.3))
    if g.r(2) != 0:
        p["change_speed"] = add(0.5, g.f(0.2))
        p["change_amount"] = add(0.2, g.f(0.4))
    return p


def laser(g):
    p = defaults()
    p["wave_type"] = g.r(3)
    if p["wave_type"] == 2:
        if g.r(2) != 0:
            p["wave_type"] = g.r(2)
    p["start_frequency"] = add(0.5, g.f(0.5))
    p["min_frequency"] = sub(sub(p["start_frequency"], 0.2), g.f(0.6))
    if F(0.2) > p["min_frequency"]:
        p["min_frequency"] = F(0.2)
    p["slide"] = sub(-0.15, g.f(0.2))
    if g.r(3) == 0:
        p["start_frequency"] = add(0.3, g.f(0.6))
        p["min_frequency"] = g.f(0.1)
        p["slide"] = sub(-0.35, g.f(0.3))
    if g.r(2) != 0:
        p["square_duty"] = g.f(0.5)
        p["duty_sweep"] = g.f(0.2)
    else:
        p["square_duty"] = add(0.4, g.f(0.5))
        p["duty_sweep"] = -g.f(0.7)
    p["attack_time"] = 0.0
    p["sustain_time"] = add(0.1, g.f(0.2))
    p["decay_time"] = g.f(0.4)
    if g.r(2) != 0:
        p["sustain_punch"] = g.f(0.3)
    if g.r(3) == 0:
        p["phaser_offset"] = g.f(0.2)
        p["phaser_sweep"] = -g.f(0.2)
    if g.r(2) != 0:
        p["hpf_cutoff"] = g.f(0.3)
    return p


def explosion(g):
    p = defaults()
    p["wave_type"] = 3
    if g.r(2) != 0:
        p["start_frequency"] = add(0.1, g.f(0.4))
        p["slide"] = sub(g.f(0.4), 0.1)
    else:
        p["start_frequency"] = add(0.2, g.f(0.7))
        p["slide"] = sub(-0.2, g.f(0.2))
    p["start_frequency"] = F(p["start_frequency"] * p["start_frequency"])
    if g.r(5) == 0:
        p["slide"] = 0.0
    if g.r(3) == 0:
        p["repeat_speed"] = add(0.3, g.f(0.5))
    p["attack_time"] = 0.0
    p["sustain_time"] = add(0.1, g.f(0.3))
    p["decay_time"] = g.f(0.5)
    if g.r(2) == 0:
        p["phaser_offset"] = sub(g.f(0.9), 0.3)
        p["phaser_sweep"] = -g.f(0.3)
    p["sustain_punch"] = add(0.2, g.f(0.6))
    if g.r(2) != 0:
        p["vibrato_depth"] = g.f(0.7)
        p["vibrato_speed"] = g.f(0.6)
    if g.r(3) == 0:
        p["change_speed"] = add(0.6, g.f(0.3))
        p["change_amount"] = sub(0.8, g.f(1.6))
    return p


def powerup(g):
    p = defaults()
    if g.r(2) != 0:
        p["wave_type"] = 1
        p["square_duty"] = 1.0
    else:
        p["square_duty"] = g.f(0.6)
    if g.r(2) != 0:
        p["start_frequency"] = add(0.2, g.f(0.3))
        p["slide"] = add(0.1, g.f(0.4))
        p["repeat_speed"] = add(0.4, g.f(0.4))
    else:
        p["start_frequency"] = add(0.2, g.f(0.3))
        p["slide"] = add(0.05, g.f(0.2))
        if g.r(2) != 0:
            p["vibrato_depth"] = g.f(0.7)
            p["vibrato_speed"] = g.f(0.6)
    p["attack_time"] = 0.0
    p["sustain_time"] = g.f(0.4)
    p["decay_time"] = add(0.1, g.f(0.4))
    return p


def hit(g):
    p = defaults()
    p["wave_type"] = g.r(3)
    if p["wave_type"] == 2:
        p["wave_type"] = 3
    if p["wave_type"] == 0:
        p["square_duty"] = g.f(0.6)
    if p["wave_type"] == 1:
        p["square_duty"] = 1.0
    p["start_frequency"] = add(0.2, g.f(0.6))
    p["slide"] = sub(-0.3, g.f(0.4))
    p["attack_time"] = 0.0
    p["sustain_time"] = g.f(0.1)
    p["decay_time"] = add(0.1, g.f(0.2))
    if g.r(2) != 0:
        p["hpf_cutoff"] = g.f(0.3)
    return p


def jump(g):
    p = defaults()
    p["wave_type"] = 0
    p["square_duty"] = g.f(0.6)
    p["start_frequency"] = add(0.3, g.f(0.3))
    p["slide"] = add(0.1, g.f(0.2))
    p["attack_time"] = 0.0
    p["sustain_time"] = add(0.1, g.f(0.3))
    p["decay_time"] = add(0.1, g.f(0.2))
    if g.r(2) != 0:
        p["hpf_cutoff"] = g.f(0.3)
    if g.r(2) != 0:
        p["lpf_cutoff"] = sub(1.0, g.f(0.6))
    return p


def blip(g):
    p = defaults()
    p["wave_type"] = g.r(2)
    if p["wave_type"] == 0:
        p["square_duty"] = g.f(0.6)
    else:
        p["square_duty"] = 1.0
    p["start_frequency"] = add(0.2, g.f(0.4))
    p["attack_time"] = 0.0
    p["sustain_time"] = add(0.1, g.f(0.1))
    p["decay_time"] = g.f(0.2)
    p["hpf_cutoff"] = F(0.1)
    return p


PRESETS = [coin, laser, explosion, powerup, hit, jump, blip]


def synth(g):
    freqs = [F(0.27231714), F(0.19255693), F(0.13615778)]
    arps = [0.0, 0.0, 0.0, 0.0, F(-0.3162), F(0.7454), F(0.7454)]
    p = defaults()
    p["wave_type"] = g.r(2)
    p["start_frequency"] = freqs[g.r(3)]
    p["attack_time"] = g.f(0.5) if g.r(5) > 3 else 0.0
    p["sustain_time"] = g.f(1.0)
    p["sustain_punch"] = g.f(1.0)
    p["decay_time"] = add(0.1, g.f(0.9))
    p["change_amount"] = arps[g.r(7)]
    p["change_speed"] = add(0.4, g.f(0.5))
    p["square_duty"] = g.f(1.0)
    p["duty_sweep"] = g.f(1.0) if g.r(3) == 2 else 0.0
    if g.r(2) == 1:
        p["lpf_cutoff"] = 1.0
    else:
        a = F(g.f(1.0) * F(0.9))
        p["lpf_cutoff"] = add(0.1, F(a * g.f(1.0)))
    p["lpf_cutoff_sweep"] = g.n()
    p["lpf_resonance"] = g.f(1.0)
    p["hpf_cutoff"] = g.f(1.0) if g.r(4) == 3 else 0.0
    p["hpf_cutoff_sweep"] = g.f(1.0) if g.r(4) == 3 else 0.0
    return p


def randomize(g, wave):
    p = defaults()
    p["wave_type"] = wave
    p["start_frequency"] = powf(g.n(), 2.0)
    if g.r(2) != 0:
        p["start_frequency"] = add(powf(g.n(), 3.0), 0.5)
    p["min_frequency"] = 0.0
    p["slide"] = powf(g.n(), 5.0)
    if p["start_frequency"] > F(0.7) and p["slide"] > F(0.2):
        p["slide"] = -p["slide"]
    if F(0.2) > p["start_frequency"] and F(-0.05) > p["slide"]:
        p["slide"] = -p["slide"]
    p["delta_slide"] = powf(g.n(), 3.0)
    p["square_duty"] = g.n()
    p["duty_sweep"] = powf(g.n(), 3.0)
    p["vibrato_depth"] = powf(g.n(), 3.0)
    p["vibrato_speed"] = g.n()
    p["attack_time"] = powf(g.n(), 3.0)
    p["sustain_time"] = powf(g.n(), 2.0)
    p["decay_time"] = g.n()
    p["sustain_punch"] = powf(g.f(0.8), 2.0)
    if F(0.2) > add(add(p["attack_time"], p["sustain_time"]), p["decay_time"]):
        p["sustain_time"] = add(p["sustain_time"], add(0.2, g.f(0.3)))
        p["decay_time"] = add(p["decay_time"], add(0.2, g.f(0.3)))
    p["lpf_resonance"] = g.n()
    p["lpf_cutoff"] = sub(1.0, powf(g.f(1.0), 3.0))
    p["lpf_cutoff_sweep"] = powf(g.n(), 3.0)
    if F(0.1) > p["lpf_cutoff"] and F(-0.05) > p["lpf_cutoff_sweep"]:
        p["lpf_cutoff_sweep"] = -p["lpf_cutoff_sweep"]
    p["hpf_cutoff"] = powf(g.f(1.0), 5.0)
    p["hpf_cutoff_sweep"] = powf(g.n(), 5.0)
    p["phaser_offset"] = powf(g.n(), 3.0)
    p["phaser_sweep"] = powf(g.n(), 3.0)
    p["repeat_speed"] = g.n()
    p["change_speed"] = g.n()
    p["change_amount"] = g.n()
    return p


SIGNED = {"slide", "delta_slide", "change_amount", "duty_sweep", "phaser_offset", "phaser_sweep",
          "lpf_cutoff_sweep", "hpf_cutoff_sweep"}


def mutate(g, p, rng, mask):
    p = dict(p)
    half = F(0.5 * F(rng))
    pick = g.r(16777215) + 1
    for k, name in enumerate(FIELDS):
        if pick & mask & (1 << k):
            lower = -1.0 if name in SIGNED else 0.0
            v = sub(add(g.f(rng), p[name]), half)
            if v > 1.0:
                v = 1.0
            elif lower > v:
                v = lower
            p[name] = v
    return p


def pink_value(g, st):
    last = st["counter"]
    nxt = last + 1
    if nxt > 31:
        nxt = 0
    st["counter"] = nxt
    changed = last ^ nxt
    total = 0.0
    for k in range(5):
        if changed & (1 << k):
            st["rows"][k] = g.f(1.0)
        total = F(total + st["rows"][k])
    m = F(total / 5.0)
    return F(F(m + m) - 1.0)


def render(p, g, rate=44100, seconds=10):
    """The sample list (32-bit float format) of one render."""
    c = {k: F(v) for k, v in p.items() if k != "wave_type"}
    wave = p["wave_type"]
    min_freq = c["start_frequency"] if c["min_frequency"] > c["start_frequency"] else c["min_frequency"]
    slide_value = c["delta_slide"] if c["delta_slide"] > c["slide"] else c["slide"]
    v = {}

    def reset():
        v["period"] = 100.0 / (F(c["start_frequency"] * c["start_frequency"]) + 0.001)
        v["max_period"] = 100.0 / (F(min_freq * min_freq) + 0.001)
        v["slide_factor"] = 1.0 - 0.01 * pow_(slide_value, 3.0)
        v["slide_delta"] = 0.000001 * -pow_(c["delta_slide"], 3.0)
        v["duty"] = F(0.5 - F(c["square_duty"] * 0.5))
        v["duty_step"] = F(F(0.00005) * -c["duty_sweep"])
        if c["change_amount"] >= 0:
            v["arp_factor"] = 1.0 - 0.9 * pow_(c["change_amount"], 2.0)
        else:
            v["arp_factor"] = 1.0 + 10.0 * pow_(c["change_amount"], 2.0)
        v["arp_time"] = 0
        if c["change_speed"] == 1.0:
            v["arp_limit"] = 0
        else:
            v["arp_limit"] = trunc(F(32.0 + F(20000.0 * powf(F(1.0 - c["change_speed"]), 2.0))))

    phase = 0
    reset()
    lp_pos = lp_vel = 0.0
    lp_cutoff = F(powf(c["lpf_cutoff"], 3.0) * F(0.1))
    lp_step = F(1.0 + F(c["lpf_cutoff_sweep"] * F(0.0001)))
    lp_damping = F(F(F(0.01) + lp_cutoff) * F(5.0 / F(F(20.0 * powf(c["lpf_resonance"], 2.0)) + 1.0)))
    if lp_damping > F(0.8):
        lp_damping = F(0.8)
    hp_pos = 0.0
    hp_cutoff = F(powf(c["hpf_cutoff"], 2.0) * F(0.1))
    hp_step = F(1.0 + F(c["hpf_cutoff_sweep"] * F(0.0003)))
    vib_phase = 0.0
    vib_step = F(powf(c["vibrato_speed"], 2.0) * F(0.01))
    vib_depth = F(0.5 * c["vibrato_depth"])
    env_volume = 0.0
    env_stage = 0
    env_time = 0
    env_length = [trunc(F(100000.0 * F(t * t))) for t in (c["attack_time"], c["sustain_time"], c["decay_time"])]
    phaser_pos = F(powf(c["phaser_offset"], 2.0) * 1020.0)
    if c["phaser_offset"] < 0:
        phaser_pos = -phaser_pos
    phaser_step = powf(c["phaser_sweep"], 2.0)
    if c["phaser_sweep"] < 0:
        phaser_step = -phaser_step
    phaser_index = 0
    ring = [0.0] * 1024
    pink = {"counter": 0, "rows": [0.0] * 5}
    noise = [0.0] * 32
    if wave == 5:
        for k in range(5):
            pink["rows"][k] = g.f(1.0)

    def redraw():
        if wave == 3:
            for k in range(32):
                noise[k] = g.n()
        elif wave == 5:
            for k in range(32):
                noise[k] = pink_value(g, pink)

    redraw()
    repeat_time = 0
    repeat_limit = trunc(F(32.0 + F(20000.0 * powf(F(1.0 - c["repeat_speed"]), 2.0))))
    if c["repeat_speed"] == 0.0:
        repeat_limit = 0
    total = rate * seconds
    out_samples = []
    i = 0
    while i < total:
        repeat_time += 1
        if repeat_limit != 0 and repeat_time >= repeat_limit:
            repeat_time = 0
            reset()
        v["arp_time"] += 1
        if v["arp_limit"] != 0 and v["arp_time"] >= v["arp_limit"]:
            v["arp_limit"] = 0
            v["period"] *= v["arp_factor"]
        v["slide_factor"] += v["slide_delta"]
        v["period"] *= v["slide_factor"]
        if v["period"] > v["max_period"]:
            v["period"] = v["max_period"]
            if min_freq > 0:
                total = i
        rp = F(v["period"])
        if vib_depth > 0:
            vib_phase = F(vib_phase + vib_step)
            rp = F((1.0 + F(sinf(vib_phase) * vib_depth)) * v["period"])
        period_int = trunc(rp)
        if period_int < 8:
            period_int = 8
        v["duty"] = F(v["duty"] + v["duty_step"])
        if 0 > v["duty"]:
            v["duty"] = 0.0
        elif v["duty"] > 0.5:
            v["duty"] = 0.5
        env_time += 1
        if env_time > env_length[env_stage]:
            env_time = 0
            env_stage += 1
            while env_stage < 3 and env_length[env_stage] == 0:
                env_stage += 1
            if env_stage == 3:
                break
        t = float(env_time)
        length = float(env_length[env_stage])
        if env_stage == 0:
            env_volume = F(t / length)
        elif env_stage == 1:
            env_volume = F(1.0 + F(F(2.0 * F(1.0 - F(t / length))) * c["sustain_punch"]))
        else:
            env_volume = F(1.0 - F(t / length))
        phaser_pos = F(phaser_pos + phaser_step)
        delay = abs(trunc(phaser_pos))
        if delay > 1023:
            delay = 1023
        if hp_step != 0:
            hp_cutoff = F(hp_cutoff * hp_step)
            if F(0.00001) > hp_cutoff:
                hp_cutoff = F(0.00001)
            elif hp_cutoff > F(0.1):
                hp_cutoff = F(0.1)
        total_sum = 0.0
        duty = v["duty"]
        for _ in range(8):
            phase += 1
            if phase >= period_int:
                phase %= period_int
                redraw()
            fp = F(float(phase) / float(period_int))
            if wave == 0:
                s = 0.5 if duty > fp else -0.5
            elif wave == 1:
                if duty > fp:
                    s = F(F(F(fp + fp) / duty) - 1.0)
                else:
                    d = F(fp - duty)
                    s = F(1.0 - F(F(d + d) / F(1.0 - duty)))
            elif wave == 2:
                s = sinf(F(F(fp + fp) * F(3.1415927)))
            elif wave in (3, 5):
                s = noise[(phase * 32) // period_int]
            elif wave == 4:
                if 0.5 > fp:
                    h = F(fp / 0.5)
                    s = F(F(h + h) - 1.0)
                else:
                    s = F(1.0 + F(F(F(fp - 0.5) / 0.5) * -2.0))
            else:
                s = 0.0
            prev = lp_pos
            lp_cutoff = F(lp_cutoff * lp_step)
            if 0 > lp_cutoff:
                lp_cutoff = 0.0
            elif lp_cutoff > F(0.1):
                lp_cutoff = F(0.1)
            if c["lpf_cutoff"] != 1.0:
                lp_vel = F(lp_vel + F(F(s - lp_pos) * lp_cutoff))
                lp_vel = F(lp_vel - F(lp_vel * lp_damping))
            else:
                lp_pos = s
                lp_vel = 0.0
            lp_pos = F(lp_pos + lp_vel)
            hp_pos = F(hp_pos + F(lp_pos - prev))
            hp_pos = F(hp_pos - F(hp_pos * hp_cutoff))
            s = hp_pos
            ring[phaser_index] = s
            s = F(s + ring[(phaser_index - delay + 1024) & 1023])
            phaser_index = (phaser_index + 1) & 1023
            total_sum = F(total_sum + F(s * env_volume))
        out = F(F(total_sum / 8.0) * F(0.2))
        if out > 1.0:
            out = 1.0
        elif -1.0 > out:
            out = -1.0
        out_samples.append(out)
        i += 1
    return out_samples


def fnv1a(samples):
    h = 0xCBF29CE484222325
    for b in struct.pack("<%df" % len(samples), *samples):
        h = ((h ^ b) * 0x100000001B3) & M64
    return h


def check_rng(path):
    sdl = ctypes.CDLL(path)
    sdl.SDL_rand_r.restype = ctypes.c_int32
    sdl.SDL_rand_r.argtypes = [ctypes.POINTER(ctypes.c_uint64), ctypes.c_int32]
    for seed in (0, 1, 42, M64):
        state = ctypes.c_uint64(seed)
        g = Rng(seed)
        for n in (2, 3, 5, 10001, 20001, 16777215, 1):
            assert sdl.SDL_rand_r(ctypes.byref(state), n) == g.r(n) and state.value == g.state


SEEDS = [0, 1, 42, M64]


def literal(x):
    """A C++ float literal that reads back as the same single-precision value."""
    text = "%.9g" % x
    if "." not in text and "e" not in text:
        text += ".0"
    return text + "f"


def print_record(name, p):
    values = ", ".join(literal(p[k]) for k in FIELDS)
    print("{\"%s\", {%d, %s}}," % (name, p["wave_type"], values))


def main():
    if len(sys.argv) > 1:
        check_rng(sys.argv[1])
    for preset, recipe in enumerate(PRESETS):
        for seed in SEEDS:
            p = recipe(Rng(seed))
            values = ", ".join(literal(p[k]) for k in FIELDS)
            print("{%d, %du, {%d, %s}}," % (preset, seed, p["wave_type"], values))
    g = Rng(42)
    print_record("sfx_genSynth, seed 42", synth(g))
    g = Rng(42)
    print_record("sfx_genRandomize, seed 42, wave 2", randomize(g, 2))
    g = Rng(42)
    p = synth(g)
    print_record("sfx_genSynth then sfx_mutate(0.4, 0x3fffff), seed 42", mutate(g, p, 0.4, 0x3FFFFF))
    for preset, recipe in enumerate(PRESETS):
        for seed in SEEDS:
            g = Rng(seed)
            samples = render(recipe(g), g)
            print("{%d, %du, %d, 0x%016xu}," % (preset, seed, len(samples), fnv1a(samples)))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
