#!/usr/bin/env python3
"""Synthesises the game's 25 sounds into assets/sounds (or the folder given).

    python3 tools/sounds/make_sounds.py [OUT_DIR]

Every effect is built from sines, noise and filters, mono 16-bit at 22.05 kHz, from a
fixed seed, so a second run writes the same files. The menu music (wav_vexlane02) is a
38.4-second loop; it is written as Ogg Vorbis when `oggenc` (Debian package vorbis-tools)
is on the PATH, otherwise as WAV. Only the files written here ship: the game never runs
this script. Standard library only.

Loudness follows the volumes the game plays each sound at: the ambience loops and the
music play at 0.1 and below, so they are mastered near full scale; the effects the game
plays at volume 1 or more stay well below it.
"""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
TAU = 2 * math.pi


# ---------------------------------------------------------------- building blocks


def zeros(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix(dst, src, at=0.0, gain=1.0, wrap=False):
    """Adds src into dst from `at` seconds on; with wrap, what runs past the end starts
    again at the beginning (for loops whose tails must ring into their own start)."""
    start = int(round(at * RATE))
    n = len(dst)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain
    return dst


def normalize(buf, peak):
    top = max(abs(v) for v in buf) or 1.0
    k = peak / top
    return [v * k for v in buf]


def soft_clip(buf, drive=1.0):
    k = math.tanh(drive)
    return [math.tanh(v * drive) / k for v in buf]


def fade(buf, fade_in=0.0, fade_out=0.0):
    n_in = int(fade_in * RATE)
    n_out = int(fade_out * RATE)
    n = len(buf)
    for i in range(min(n_in, n)):
        buf[i] *= i / n_in
    for i in range(min(n_out, n)):
        buf[n - 1 - i] *= i / n_out
    return buf


def tone(freq, seconds, shape="sine", amp=1.0, phase=0.0, vibrato=(0.0, 0.0)):
    """A steady or gliding tone; freq may be a number or a function of time in seconds."""
    out = []
    ph = phase
    vib_rate, vib_depth = vibrato
    for i in range(int(seconds * RATE)):
        t = i / RATE
        f = freq(t) if callable(freq) else freq
        if vib_depth:
            f *= 1 + vib_depth * math.sin(TAU * vib_rate * t)
        ph += f / RATE
        p = ph % 1.0
        if shape == "sine":
            v = math.sin(TAU * p)
        elif shape == "saw":
            v = 2 * p - 1
        elif shape == "square":
            v = 1.0 if p < 0.5 else -1.0
        elif shape == "triangle":
            v = 4 * abs(p - 0.5) - 1
        else:
            raise ValueError(shape)
        out.append(v * amp)
    return out


def noise(seconds, rng):
    return [rng.uniform(-1, 1) for _ in range(int(seconds * RATE))]


def shaped(buf, gain):
    """buf scaled by gain(t), t in seconds from its start."""
    return [v * gain(i / RATE) for i, v in enumerate(buf)]


def envelope(buf, attack, decay_tau, hold=0.0):
    """Linear attack, an optional hold, then an exponential decay with time constant tau."""

    def gain(t):
        if t < attack:
            return t / attack
        if t < attack + hold:
            return 1.0
        return math.exp(-(t - attack - hold) / decay_tau) if decay_tau > 0 else 0.0

    return shaped(buf, gain)


def adsr(buf, a, d, s, r):
    """Attack, decay to the sustain level s, and a release over the last r seconds."""
    total = len(buf) / RATE

    def gain(t):
        g = t / a if t < a else 1 - (1 - s) * (t - a) / d if t < a + d else s
        return g * max(0.0, (total - t) / r) if t > total - r else g

    return shaped(buf, gain)


class Biquad:
    """Second-order filter (the usual cookbook forms), with its coefficients settable per sample."""

    def __init__(self, kind, freq, q=0.707):
        self.kind = kind
        self.q = q
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0
        self.set(freq)

    def set(self, freq):
        freq = min(max(freq, 10.0), RATE * 0.45)
        w = TAU * freq / RATE
        cw, sw = math.cos(w), math.sin(w)
        alpha = sw / (2 * self.q)
        if self.kind == "low":
            b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
        elif self.kind == "high":
            b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
        elif self.kind == "band":
            b0, b1, b2 = alpha, 0.0, -alpha
        else:
            raise ValueError(self.kind)
        a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
        self.b0, self.b1, self.b2 = b0 / a0, b1 / a0, b2 / a0
        self.a1, self.a2 = a1 / a0, a2 / a0

    def step(self, x):
        y = self.b0 * x + self.b1 * self.x1 + self.b2 * self.x2 - self.a1 * self.y1 - self.a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def filt(buf, kind, freq, q=0.707):
    """Filters buf; freq may be a function of time for sweeps."""
    f = Biquad(kind, freq(0.0) if callable(freq) else freq, q)
    out = []
    for i, v in enumerate(buf):
        if callable(freq) and i % 32 == 0:
            f.set(freq(i / RATE))
        out.append(f.step(v))
    return out


def smooth_random(seconds, rate_hz, rng, lo=0.0, hi=1.0):
    """A slowly wandering control value: random points rate_hz apart, joined by cosine steps."""
    n = int(seconds * RATE)
    step = max(1, int(RATE / rate_hz))
    points = [rng.uniform(lo, hi) for _ in range(n // step + 3)]
    out = []
    for i in range(n):
        k, r = divmod(i, step)
        w = (1 - math.cos(math.pi * r / step)) / 2
        out.append(points[k] * (1 - w) + points[k + 1] * w)
    return out


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def pluck(freq, seconds, rng, brightness=0.5, amp=1.0):
    """A plucked string (Karplus-Strong): a noise burst circulating in a damped delay line."""
    period = max(2, int(round(RATE / freq)))
    line = [rng.uniform(-1, 1) for _ in range(period)]
    out = []
    prev = 0.0
    for i in range(int(seconds * RATE)):
        v = line[i % period]
        nxt = line[(i + 1) % period]
        new = 0.996 * (brightness * v + (1 - brightness) * (v + nxt) / 2)
        line[i % period] = new
        prev = 0.5 * prev + 0.5 * v
        out.append(prev * amp)
    return out


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def loop_crossfade(buf, overlap):
    """Makes buf loop seamlessly: its last `overlap` seconds are faded into its first ones."""
    n = int(overlap * RATE)
    body = buf[: len(buf) - n]
    tail = buf[len(buf) - n :]
    for i in range(n):
        x = i / n
        body[i] = body[i] * math.sin(x * math.pi / 2) + tail[i] * math.cos(x * math.pi / 2)
    return body


# ---------------------------------------------------------------- the effects


def button(rng):
    """A crisp click: a short high blip over a tiny noise tick."""
    out = zeros(0.09)
    mix(out, envelope(tone(1800, 0.09), 0.001, 0.010), 0, 0.8)
    mix(out, envelope(tone(900, 0.09), 0.001, 0.018), 0, 0.4)
    mix(out, envelope(filt(noise(0.02, rng), "high", 3000), 0.0005, 0.003), 0, 0.6)
    return normalize(out, 0.6)


def slide(rng):
    """A whoosh: noise through a band-pass that sweeps up, swelling and fading."""
    dur = 0.38
    n = filt(noise(dur, rng), "band", lambda t: 500 * (6 ** (t / dur)), q=1.8)
    out = [v * math.sin(math.pi * i / len(n)) ** 2 for i, v in enumerate(n)]
    return normalize(out, 0.5)


def bell(freq, seconds, decay):
    """A chime: a fundamental with the inharmonic partials of a small bell."""
    out = zeros(seconds)
    for ratio, amp, dk in ((1.0, 1.0, 1.0), (2.76, 0.45, 0.55), (5.40, 0.25, 0.3), (8.93, 0.12, 0.2)):
        if freq * ratio < 0.45 * RATE:  # partials above half the sample rate would fold back as noise
            mix(out, envelope(tone(freq * ratio, seconds), 0.002, decay * dk), 0, amp)
    return out


def gift(rng):
    """Something gained: a quick rising arpeggio of chimes with a sparkle on top."""
    out = zeros(1.1)
    for k, note in enumerate((84, 88, 91, 96)):  # C6 E6 G6 C7
        mix(out, bell(midi(note), 0.9, 0.25 + 0.08 * k), 0.07 * k, 0.5)
    for _ in range(14):
        at = rng.uniform(0.25, 0.8)
        mix(out, envelope(tone(rng.uniform(3500, 6500), 0.06), 0.001, 0.015), at, 0.12)
    return normalize(fade(out, 0, 0.1), 0.6)


def score(rng):
    """The coin: two quick bright notes, the second ringing out."""
    out = zeros(0.28)
    first = envelope(concat(tone(midi(83), 0.06, amp=0.8), zeros(0.001)), 0.001, 0.2)
    mix(out, first, 0, 1.0)
    mix(out, envelope(tone(midi(83), 0.06, "square", 0.08), 0.001, 0.03), 0, 1.0)
    second = envelope(tone(midi(88), 0.22), 0.001, 0.07)
    mix(out, second, 0.055, 1.0)
    mix(out, envelope(tone(midi(88) * 2, 0.22), 0.001, 0.03), 0.055, 0.25)
    return normalize(out, 0.75)


def whistle_blast(rng, seconds):
    """One blast of a referee's pea whistle: a high tone warbled by the rattling pea, with breath."""
    rattle = smooth_random(seconds, 60, rng, -1, 1)
    base = rng.uniform(2750, 2850)
    out = []
    ph = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        f = base * (1 + 0.035 * math.sin(TAU * 31 * t) + 0.012 * rattle[i])
        ph += f / RATE
        am = 0.75 + 0.25 * math.sin(TAU * 31 * t + 1.0)
        out.append((math.sin(TAU * ph) + 0.15 * math.sin(2 * TAU * ph)) * am)
    breath = filt(noise(seconds, rng), "band", base, q=2.0)
    out = [a + 0.35 * b for a, b in zip(out, breath)]
    return adsr(out, 0.02, 0.05, 0.85, 0.07)


def whistle_start(rng):
    out = concat(whistle_blast(rng, 0.95), zeros(0.1))
    return normalize(out, 0.9)


def whistle_end(rng):
    """Full time: two short blasts and a long one."""
    out = zeros(2.4)
    mix(out, whistle_blast(rng, 0.32), 0.0)
    mix(out, whistle_blast(rng, 0.32), 0.45)
    mix(out, whistle_blast(rng, 1.25), 0.9)
    return normalize(out, 0.9)


def crowd_murmur(rng, seconds, brightness=900.0):
    """Many voices far away: band-passed noise whose loudness wanders at a speaking pace."""
    out = zeros(seconds)
    for layer in range(4):
        band = filt(noise(seconds, rng), "band", brightness * (0.6 + 0.3 * layer), q=0.9)
        talk = smooth_random(seconds, 5 + 2 * layer, rng, 0.3, 1.0)
        swell = smooth_random(seconds, 0.4, rng, 0.6, 1.0)
        mix(out, [b * t * s for b, t, s in zip(band, talk, swell)], 0, 1.0)
    return filt(out, "low", 2500)


def crowd_ooh(rng, seconds, base):
    """A chorus of voices holding a vowel: detuned saws through two vowel formants."""
    voices = zeros(seconds)
    for _ in range(10):
        f = base * rng.uniform(0.9, 1.12)
        mix(voices, tone(f, seconds, "saw", vibrato=(rng.uniform(4, 6), 0.01)), 0, 0.1)
    a = filt(voices, "band", 650, q=4)
    b = filt(voices, "band", 1100, q=5)
    return [x + 0.6 * y for x, y in zip(a, b)]


def clap_burst(rng):
    """One clap: a very short band-passed crack."""
    n = envelope(noise(0.03, rng), 0.0005, 0.006)
    return filt(n, "band", rng.uniform(1200, 2600), q=1.2)


def stadium_match(rng):
    """The crowd during a match: a steady murmur with swells of excitement; loops seamlessly."""
    dur = 6.5
    out = crowd_murmur(rng, dur, 800)
    ooh = crowd_ooh(rng, 2.2, 200)
    mix(out, adsr(ooh, 0.8, 0.3, 0.8, 1.0), 2.6, 0.5)
    for _ in range(40):  # a few scattered claps and shouts
        mix(out, clap_burst(rng), rng.uniform(0, dur - 0.1), 0.25)
    out = loop_crossfade(out, 0.5)
    return normalize(soft_clip(normalize(out, 1.0), 1.5), 0.92)


def stadium_around(rng):
    """The crowd before and after a match: applause over voices, a chant rising and falling; loops."""
    dur = 6.5
    out = crowd_murmur(rng, dur, 1000)
    out = [v * 0.7 for v in out]
    density = smooth_random(dur, 0.5, rng, 60, 160)
    t = 0.0
    while t < dur - 0.05:  # applause: claps at a wandering rate
        mix(out, clap_burst(rng), t, rng.uniform(0.15, 0.35))
        t += rng.expovariate(density[int(t * RATE)])
    chant = crowd_ooh(rng, 3.0, 240)
    mix(out, adsr(chant, 0.6, 0.4, 0.7, 1.2), 1.5, 0.45)
    out = loop_crossfade(out, 0.5)
    return normalize(soft_clip(normalize(out, 1.0), 1.5), 0.92)


def drag_tick(rng):
    """The aiming drag: a tiny dry tick."""
    out = envelope(tone(4200, 0.03), 0.0005, 0.004)
    mix(out, envelope(filt(noise(0.03, rng), "band", 2500, q=2), 0.0005, 0.003), 0, 0.5)
    return normalize(out, 0.35)


def brass(freq, seconds, rng, bright=3000.0, vib=0.006):
    """A brass note: stacked saws through a low-pass that opens with the attack."""
    raw = [a + b for a, b in zip(tone(freq, seconds, "saw", vibrato=(5.5, vib)),
                                  tone(freq * 1.003, seconds, "saw", 0.7, phase=rng.random()))]
    opening = lambda t: 300 + bright * min(1.0, t / 0.06)
    return filt(raw, "low", opening, q=1.2)


def point_win(rng):
    """A goal for us: a rising fanfare on a held major chord, with the crowd roaring under it."""
    out = zeros(2.0)
    for k, note in enumerate((60, 64, 67)):  # C E G, one after the other
        mix(out, adsr(brass(midi(note + 12), 0.14, rng), 0.01, 0.05, 0.8, 0.04), 0.11 * k, 0.35)
    for note in (60, 64, 67, 72):  # then the whole chord, held
        mix(out, adsr(brass(midi(note + 12), 1.35, rng), 0.02, 0.25, 0.7, 0.5), 0.33, 0.22)
    cheer = filt(noise(1.9, rng), "band", 1200, q=0.6)
    mix(out, adsr(cheer, 0.35, 0.4, 0.6, 0.9), 0.1, 0.45)
    mix(out, adsr(crowd_ooh(rng, 1.6, 260), 0.3, 0.3, 0.7, 0.8), 0.3, 0.35)
    return normalize(fade(out, 0, 0.2), 0.8)


def point_lose(rng):
    """A goal against us: the falling 'wah-wah' of a muted trombone."""
    out = zeros(2.2)
    notes = ((67, 0.0, 0.33), (66, 0.38, 0.33), (65, 0.76, 0.33), (64, 1.14, 0.95))
    for note, at, dur in notes:
        f = midi(note - 12)
        long_note = dur > 0.5
        raw = tone(f, dur, "saw", vibrato=(6.0, 0.012 if long_note else 0.004))
        wah = filt(raw, "band", lambda t, d=dur: 500 + 900 * math.sin(math.pi * min(1.0, t / min(d, 0.3))), q=3)
        mix(out, adsr(wah, 0.03, 0.05, 0.85, 0.08 if not long_note else 0.4), at, 1.0)
    return normalize(out, 0.75)


def fall(rng):
    """A piece drops into a goal: a sliding whistle down, then a dull landing."""
    out = zeros(0.8)
    slide_down = tone(lambda t: 1300 * (0.16 ** (t / 0.55)), 0.55, vibrato=(9, 0.02))
    mix(out, adsr(slide_down, 0.01, 0.1, 0.8, 0.08), 0, 0.6)
    thud = envelope(tone(lambda t: 90 - 40 * min(1, t / 0.1), 0.25), 0.002, 0.06)
    mix(out, thud, 0.53, 1.0)
    mix(out, envelope(filt(noise(0.1, rng), "low", 700), 0.001, 0.02), 0.53, 0.5)
    return normalize(out, 0.8)


def timer_tick(rng):
    """A countdown tick: a hollow wood-block knock."""
    out = zeros(0.12)
    mix(out, envelope(tone(1650, 0.12), 0.0005, 0.025), 0, 1.0)
    mix(out, envelope(tone(2480, 0.12), 0.0005, 0.012), 0, 0.5)
    mix(out, envelope(filt(noise(0.02, rng), "band", 1650, q=3), 0.0005, 0.004), 0, 0.6)
    return normalize(out, 0.7)


def sudden_death(rng):
    """The sting of sudden death: a timpani roll swelling into a low minor brass hit and a crash."""
    out = zeros(2.6)
    t = 0.0
    while t < 0.7:  # the roll, ever faster and louder
        gain = 0.2 + 0.8 * (t / 0.7) ** 2
        hit = envelope(tone(lambda s: 95 - 15 * min(1, s / 0.1), 0.3), 0.002, 0.12)
        mix(out, hit, t, gain * 0.5)
        mix(out, envelope(filt(noise(0.05, rng), "low", 500), 0.001, 0.01), t, gain * 0.2)
        t += 0.07 - 0.035 * (t / 0.7)
    for note in (38, 45, 50, 53, 56):  # D2 A2 D3 F3 Ab3: minor with a tritone edge
        mix(out, adsr(brass(midi(note), 1.8, rng, bright=2200, vib=0.01), 0.015, 0.3, 0.55, 1.0), 0.72, 0.3)
    boom = envelope(tone(lambda s: 70 - 30 * min(1, s / 0.4), 1.2), 0.002, 0.35)
    mix(out, boom, 0.72, 0.8)
    crash = envelope(filt(noise(1.8, rng), "high", 4000), 0.002, 0.5)
    mix(out, crash, 0.72, 0.25)
    return normalize(soft_clip(out, 1.2), 0.9)


def punch(rng, base, smack):
    """A punch between pieces: a heavy thump that drops in pitch, with a slap on top."""
    out = zeros(0.3)
    thump = envelope(tone(lambda t: base * (0.4 ** min(1.0, t / 0.12)), 0.3), 0.001, 0.07)
    mix(out, thump, 0, 1.0)
    slap = envelope(filt(noise(0.1, rng), "low", 2200), 0.0005, 0.012)
    mix(out, slap, 0, smack)
    return normalize(soft_clip(out, 2.0), 0.95)


def contact(rng):
    """A soft bump: a muffled low knock."""
    out = zeros(0.16)
    mix(out, envelope(tone(lambda t: 110 - 45 * min(1, t / 0.06), 0.16), 0.002, 0.04), 0, 1.0)
    mix(out, envelope(filt(noise(0.05, rng), "low", 600), 0.001, 0.01), 0, 0.5)
    return normalize(out, 0.9)


def ball(rng):
    """The ball kicked or hitting a wall: a hollow leather 'thock' with a sharp attack."""
    out = zeros(0.2)
    mix(out, envelope(tone(lambda t: 240 * (0.55 ** min(1.0, t / 0.05)), 0.2), 0.0008, 0.035), 0, 1.0)
    body = filt(noise(0.08, rng), "band", 950, q=4)
    mix(out, envelope(body, 0.0005, 0.018), 0, 1.2)
    mix(out, envelope(filt(noise(0.01, rng), "high", 3000), 0.0002, 0.0015), 0, 0.6)
    return normalize(out, 0.9)


def firework_whistle(rng, seconds):
    """A rocket going up: a rising whistle over a hiss."""
    up = tone(lambda t: 700 + 1900 * (t / seconds) ** 0.7, seconds, vibrato=(14, 0.01))
    hiss = filt(noise(seconds, rng), "high", 3000)
    out = [0.5 * a + 0.25 * b for a, b in zip(up, hiss)]
    return adsr(out, 0.05, 0.1, 0.7, 0.05)


def firework_bang(rng, size=1.0):
    """The burst: a boom and a noisy blast whose brightness falls away."""
    dur = 1.0 + 0.6 * size
    blast = filt(noise(dur, rng), "low", lambda t: 200 + 5000 * math.exp(-t / 0.08))
    out = envelope(blast, 0.001, 0.18 * size)
    boom = envelope(tone(lambda t: 60 - 20 * min(1, t / 0.3), dur), 0.002, 0.25 * size)
    mix(out, boom, 0, 0.9)
    return out


def crackle(rng, seconds, density, fade_time):
    """The glitter after a burst: many tiny pops thinning out."""
    out = zeros(seconds)
    t = 0.0
    while t < seconds - 0.01:
        level = math.exp(-t / fade_time)
        pop = filt(envelope(noise(0.006, rng), 0.0002, 0.0012), "high", 1500)
        mix(out, pop, t, rng.uniform(0.2, 1.0) * level)
        t += rng.expovariate(density * (0.3 + level))
    return out


def fireworks(rng, variant):
    if variant == 1:  # rocket, burst, glitter
        out = zeros(2.3)
        mix(out, firework_whistle(rng, 0.6), 0)
        mix(out, firework_bang(rng, 1.0), 0.6)
        mix(out, crackle(rng, 1.5, 220, 0.5), 0.75, 0.5)
    elif variant == 2:  # a burst and a long crackle
        out = zeros(2.1)
        mix(out, firework_bang(rng, 0.8), 0.0)
        mix(out, crackle(rng, 1.9, 300, 0.7), 0.12, 0.55)
    elif variant == 3:  # two bursts, a far one and a near one
        out = zeros(2.0)
        mix(out, filt(firework_bang(rng, 0.7), "low", 1200), 0.0, 0.5)
        mix(out, firework_bang(rng, 1.0), 0.38)
        mix(out, crackle(rng, 1.2, 150, 0.4), 0.5, 0.4)
    elif variant == 4:  # a cascade of small pops
        out = zeros(1.9)
        for k in range(6):
            mix(out, firework_bang(rng, 0.3), 0.12 * k + rng.uniform(0, 0.05), 0.45)
        mix(out, crackle(rng, 1.6, 260, 0.6), 0.1, 0.5)
    else:  # a high rocket and a big deep boom rolling away
        out = zeros(2.6)
        mix(out, firework_whistle(rng, 0.8), 0)
        mix(out, firework_bang(rng, 1.6), 0.8)
        mix(out, filt(firework_bang(rng, 1.0), "low", 500), 1.15, 0.35)  # its echo
    return normalize(fade(out, 0, 0.15), 0.95)


# ---------------------------------------------------------------- the menu music

BPM = 100
BEAT = 60.0 / BPM
BAR = 4 * BEAT
CHORDS = [  # root note and chord tones of each bar (16 bars)
    (48, (60, 64, 67)), (45, (57, 60, 64)), (41, (57, 60, 65)), (43, (55, 59, 62)),
    (48, (60, 64, 67)), (45, (57, 60, 64)), (41, (57, 60, 65)), (43, (55, 59, 62)),
    (41, (57, 60, 65)), (43, (55, 59, 62)), (40, (55, 59, 64)), (45, (57, 60, 64)),
    (41, (57, 60, 65)), (43, (55, 59, 62)), (48, (60, 64, 67)), (43, (55, 59, 62)),
]
E4, F4, G4, A4, B4, C5, D5, E5, F5, G5, A5, B5, C6 = 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84
MELODY_A = [
    [(0, 1, E5), (1, 0.5, G5), (1.5, 0.5, E5), (2, 1, D5), (3, 1, C5)],
    [(0, 0.5, C5), (0.5, 0.5, D5), (1, 1, E5), (2, 2, A4)],
    [(0, 1, A4), (1, 0.5, C5), (1.5, 0.5, F5), (2, 1, E5), (3, 1, C5)],
    [(0, 1.5, D5), (1.5, 0.5, B4), (2, 2, G4)],
]
MELODY = MELODY_A + MELODY_A[:3] + [
    [(0, 1, D5), (1, 1, E5), (2, 1, F5), (3, 1, D5)],
    [(0, 1.5, A5), (1.5, 0.5, G5), (2, 1, F5), (3, 1, C5)],
    [(0, 1, D5), (1, 1, G5), (2, 1, B4), (3, 1, D5)],
    [(0, 1.5, E5), (1.5, 0.5, G5), (2, 1, B5), (3, 1, G5)],
    [(0, 2, A5), (2, 1, E5), (3, 1, C5)],
    [(0, 1, F5), (1, 1, A5), (2, 1, C6), (3, 1, A5)],
    [(0, 1, B5), (1, 1, G5), (2, 1, D5), (3, 1, B4)],
    [(0, 1, C5), (1, 1, E5), (2, 2, G5)],
    [(0, 1, D5), (1, 1, B4), (2, 1, G4), (3, 1, B4)],
]


def mallet(freq, seconds):
    """The lead: a soft marimba-like note (a sine with a quick octave-and-fifth shimmer)."""
    out = envelope(tone(freq, seconds), 0.004, 0.35)
    mix(out, envelope(tone(freq * 4.0, seconds), 0.002, 0.05), 0, 0.25)
    mix(out, envelope(tone(freq * 2.0, seconds, "triangle"), 0.003, 0.2), 0, 0.2)
    return out


def kick(rng):
    out = envelope(tone(lambda t: 45 + 90 * math.exp(-t / 0.03), 0.3), 0.001, 0.09)
    mix(out, envelope(filt(noise(0.01, rng), "low", 2000), 0.0003, 0.002), 0, 0.3)
    return out


def snare(rng):
    body = envelope(tone(190, 0.2), 0.001, 0.04)
    rattle = envelope(filt(noise(0.22, rng), "band", 2500, q=0.8), 0.001, 0.06)
    return [0.6 * a + b for a, b in zip(body, rattle)]


def hat(rng, open_hat=False):
    return envelope(filt(noise(0.15, rng), "high", 7000), 0.0005, 0.06 if open_hat else 0.015)


def menu_music(rng):
    """A bright, easy-going loop: bass, pad, plucked arpeggio, mallet tune and a light beat."""
    song = zeros(len(CHORDS) * BAR)
    hits = {"kick": [kick(rng) for _ in range(3)], "snare": [snare(rng) for _ in range(3)],
            "hat": [hat(rng) for _ in range(4)], "open": [hat(rng, True)]}
    for bar, (root, chord) in enumerate(CHORDS):
        t0 = bar * BAR
        # bass: root on the beat, the fifth and octave in between
        for beat, interval, length in ((0, 0, 0.9), (1.5, 7, 0.45), (2, 12, 0.9), (3, 7, 0.45), (3.5, 0, 0.45)):
            note = tone(midi(root - 12 + interval), length * BEAT + 0.05, "triangle")
            mix(song, adsr(note, 0.005, 0.1, 0.7, 0.04), t0 + beat * BEAT, 0.34, wrap=True)
        # pad: the chord, soft and wide
        for note in chord:
            raw = [a + b for a, b in zip(tone(midi(note), BAR + 0.3, "saw", 0.5),
                                          tone(midi(note) * 1.004, BAR + 0.3, "saw", 0.5, phase=rng.random()))]
            mix(song, adsr(filt(raw, "low", 1400), 0.25, 0.3, 0.7, 0.3), t0, 0.05, wrap=True)
        # arpeggio: chord tones in eighths, plucked
        pattern = (0, 1, 2, 1, 0, 1, 2, 1) if bar % 2 == 0 else (0, 2, 1, 2, 0, 2, 1, 2)
        for k, idx in enumerate(pattern):
            note = chord[idx] + (12 if k in (2, 6) else 0)
            mix(song, pluck(midi(note), 0.5, rng, 0.3), t0 + k * BEAT / 2, 0.16, wrap=True)
        # tune
        for beat, length, note in MELODY[bar]:
            mix(song, mallet(midi(note), length * BEAT + 0.4), t0 + beat * BEAT, 0.42, wrap=True)
        # beat: kick on 1 and 3 (and the and of 3), snare on 2 and 4, hats on the eighths
        for beat in (0, 2, 2.5) if bar % 4 == 3 else (0, 2):
            mix(song, rng.choice(hits["kick"]), t0 + beat * BEAT, 0.55, wrap=True)
        for beat in (1, 3):
            mix(song, rng.choice(hits["snare"]), t0 + beat * BEAT, 0.3, wrap=True)
        if bar == len(CHORDS) - 1:  # a little fill back to the top
            for beat in (3.25, 3.5, 3.75):
                mix(song, rng.choice(hits["snare"]), t0 + beat * BEAT, 0.2, wrap=True)
        for k in range(8):
            h = hits["open"][0] if k == 7 and bar % 2 == 1 else rng.choice(hits["hat"])
            mix(song, h, t0 + k * BEAT / 2, 0.12 if k % 2 == 0 else 0.07, wrap=True)
    return normalize(soft_clip(normalize(song, 1.0), 1.3), 0.95)


# ---------------------------------------------------------------- output

SOUNDS = {
    "wav_button02": button,
    "wav_slide02": slide,
    "wav_gift02": gift,
    "wav_score01": score,
    "wav_whistle01": whistle_start,
    "wav_stade02c": stadium_match,
    "wav_stade03": stadium_around,
    "wav_whistle_end01": whistle_end,
    "wav_arrow_drag01": drag_tick,
    "wav_point_win01": point_win,
    "wav_point_lose02": point_lose,
    "wav_fall02": fall,
    "wav_timer_go01": timer_tick,
    "wav_mort_subite01": sudden_death,
    "wav_punch02a": lambda rng: punch(rng, 150, 0.6),
    "wav_punch02b": lambda rng: punch(rng, 125, 0.8),
    "wav_punch02c": lambda rng: punch(rng, 170, 0.5),
    "wav_contact02": contact,
    "wav_ball01": ball,
    "wav_fireworks01": lambda rng: fireworks(rng, 1),
    "wav_fireworks02": lambda rng: fireworks(rng, 2),
    "wav_fireworks03": lambda rng: fireworks(rng, 3),
    "wav_fireworks04": lambda rng: fireworks(rng, 4),
    "wav_fireworks05": lambda rng: fireworks(rng, 5),
    "wav_vexlane02": menu_music,
}
MUSIC = "wav_vexlane02"


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    oggenc = shutil.which("oggenc")
    for name, make in SOUNDS.items():
        samples = make(random.Random(name))
        wav_path = os.path.join(out_dir, name + ".wav")
        ogg_path = os.path.join(out_dir, name + ".ogg")
        if name == MUSIC and oggenc:
            with tempfile.TemporaryDirectory() as tmp:
                tmp_wav = os.path.join(tmp, name + ".wav")
                write_wav(tmp_wav, samples)
                subprocess.run([oggenc, "-Q", "-q", "4", "--serial", "1", "-o", ogg_path, tmp_wav], check=True)
            if os.path.exists(wav_path):
                os.remove(wav_path)  # one file per sound name: the runtime registers them by name
            path = ogg_path
        else:
            write_wav(wav_path, samples)
            if os.path.exists(ogg_path):
                os.remove(ogg_path)
            path = wav_path
        print(f"{os.path.basename(path):24s} {len(samples) / RATE:6.2f} s  {os.path.getsize(path) // 1024:5d} KiB")


if __name__ == "__main__":
    main()
