#!/usr/bin/env python3
"""Writes the game's sounds to assets/Sounds as small 16-bit mono WAV files.

Every sound is synthesised here (blips, taps, sweeps, noise whooshes, a short music loop), so
the files can be rebuilt at any time and always come out byte for byte the same:

    python3 scripts/make_sounds.py [output folder]

A sound played as one of several clips is written as <name>_0.wav, <name>_1.wav, ...
"""

import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 11025  # plenty for short blips, and half the size
MUSIC_RATE = 11025


def envelope(n, attack=0.01, release=0.6, rate=RATE):
    """Linear attack, then an exponential-looking fall to silence at the end."""
    a = max(1, int(attack * rate))
    out = []
    for i in range(n):
        if i < a:
            out.append(i / a)
        else:
            t = (i - a) / max(1, n - a)
            out.append((1.0 - t) ** (1.0 + 4.0 * release))
    return out


def tone(freq, dur, shape="sine", attack=0.005, release=0.6, vibrato=0.0, rate=RATE):
    n = int(dur * rate)
    env = envelope(n, attack, release, rate)
    out = []
    phase = 0.0
    for i in range(n):
        f = freq * (1.0 + vibrato * math.sin(2 * math.pi * 6 * i / rate))
        phase += f / rate
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(2 * math.pi * p)
        elif shape == "square":
            v = 0.6 if p < 0.5 else -0.6
        elif shape == "triangle":
            v = 4 * abs(p - 0.5) - 1
        else:  # saw
            v = 2 * p - 1
        out.append(v * env[i])
    return out


def sweep(f0, f1, dur, shape="sine", release=0.5):
    n = int(dur * RATE)
    env = envelope(n, 0.005, release)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / max(1, n - 1)
        f = f0 * (f1 / f0) ** t
        phase += f / RATE
        p = phase % 1.0
        v = math.sin(2 * math.pi * p) if shape == "sine" else (0.6 if p < 0.5 else -0.6)
        out.append(v * env[i])
    return out


def noise(dur, seed, low=0.2, high=0.9, attack=0.05, release=0.4):
    """Noise through a one-pole low-pass whose cut-off moves from `low` to `high` and back:
    a whoosh."""
    rng = random.Random(seed)
    n = int(dur * RATE)
    env = envelope(n, attack, release)
    out = []
    y = 0.0
    for i in range(n):
        t = i / max(1, n - 1)
        k = low + (high - low) * math.sin(math.pi * t)
        y += k * (rng.uniform(-1, 1) - y)
        out.append(y * env[i] * 1.6)
    return out


def silence(dur, rate=RATE):
    return [0.0] * int(dur * rate)


def mix(*parts):
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(n)]


def seq(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def gain(samples, g):
    return [s * g for s in samples]


def arpeggio(freqs, step, shape="triangle", tail=0.15):
    parts = [seq(silence(step * i), tone(f, step + tail, shape)) for i, f in enumerate(freqs)]
    return mix(*parts)


def note(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


SOUNDS = {
    "hole": lambda: seq(sweep(900, 220, 0.25), gain(tone(180, 0.12), 0.5)),
    "holeCelebration": lambda: arpeggio([note(3), note(7), note(10), note(15)], 0.09, tail=0.3),
    "boosterUsed": lambda: mix(sweep(300, 1200, 0.2, "square"), gain(noise(0.2, 1), 0.3)),
    "barriers": lambda: mix(sweep(120, 260, 0.3, "square", 0.3), gain(noise(0.3, 2, 0.1, 0.3), 0.4)),
    "portalIn": lambda: mix(sweep(400, 1600, 0.3), gain(tone(800, 0.3, vibrato=0.05), 0.3)),
    "portalOut": lambda: mix(sweep(1600, 400, 0.3), gain(tone(600, 0.3, vibrato=0.05), 0.3)),
    "keyCollect": lambda: arpeggio([note(12), note(19)], 0.07, "sine"),
    "unlock": lambda: seq(gain(noise(0.04, 3, 0.8, 0.9, 0.001, 0.8), 0.8), tone(note(7), 0.2, "triangle")),
    "peg": lambda: tone(note(5), 0.08, "triangle", release=0.8),
    "platformIn": lambda: noise(0.35, 4, 0.05, 0.5),
    "ballIn": lambda: sweep(500, 900, 0.12),
    "checkpoint": lambda: arpeggio([note(0), note(4), note(7)], 0.06, "square", tail=0.1),
    "slingshotEnter": lambda: sweep(700, 350, 0.1, "square"),
    "slingshotPull": lambda: sweep(200, 320, 0.25, "sine", 0.2),
    "slingshotRelease": lambda: mix(noise(0.25, 5, 0.3, 0.95), gain(sweep(300, 900, 0.15), 0.4)),
    "cannonEnter": lambda: seq(tone(220, 0.06, "square"), tone(165, 0.1, "square")),
    "cannonShoot": lambda: mix(gain(noise(0.35, 6, 0.6, 0.2, 0.001, 0.7), 1.2), sweep(160, 50, 0.3)),
    "jetpackCollect": lambda: arpeggio([note(0), note(7), note(12), note(19)], 0.05, "square"),
    "jetpackLoop": lambda: jetpack_loop(),
    "jetpackExplosion": lambda: mix(gain(noise(0.6, 7, 0.5, 0.1, 0.001, 0.5), 1.3), sweep(120, 40, 0.5)),
    "jetpackExit": lambda: sweep(600, 150, 0.2, "square"),
    "laserWarning": lambda: seq(tone(1200, 0.06, "square"), silence(0.04), tone(1200, 0.06, "square")),
    "laserEnabled": lambda: mix(sweep(2000, 600, 0.25, "square"), gain(tone(600, 0.25, vibrato=0.1), 0.4)),
    "laserHit": lambda: mix(sweep(1800, 200, 0.3, "square"), gain(noise(0.3, 8), 0.5)),
    "rocketHit": lambda: mix(gain(noise(0.5, 9, 0.6, 0.15, 0.001, 0.5), 1.3), sweep(200, 60, 0.4)),
    "fail": lambda: seq(tone(note(-2), 0.15, "triangle"), tone(note(-6), 0.3, "triangle")),
    "rocketFly": lambda: noise(0.5, 10, 0.2, 0.6, 0.1, 0.2),
    "rocketWarning": lambda: seq(*[seq(tone(900, 0.05, "square"), silence(0.05)) for _ in range(3)]),
    "slowMoIn": lambda: sweep(800, 200, 0.4, "sine", 0.2),
    "slowMoOut": lambda: sweep(200, 800, 0.4, "sine", 0.2),
    "ballSelect": lambda: tone(note(9), 0.06, "triangle"),
    "boosterSelect": lambda: arpeggio([note(7), note(14)], 0.05, "triangle"),
    "ballUnlocked": lambda: arpeggio([note(0), note(4), note(7), note(12), note(16)], 0.07, tail=0.3),
    "purchase": lambda: arpeggio([note(14), note(19), note(26)], 0.05, "sine"),
    "error": lambda: seq(tone(150, 0.1, "square"), silence(0.03), tone(120, 0.15, "square")),
    "onSwitch": lambda: tone(note(12), 0.06, "sine"),
    "offSwitch": lambda: tone(note(5), 0.06, "sine"),
    "music": lambda: music(),
}

GROUPS = {
    "coinCollect": lambda i: arpeggio([note(14 + i), note(21 + i)], 0.05, "sine"),
    "coinStash": lambda i: tone(note(26 + 2 * i), 0.08, "triangle"),
    "bumper": lambda i: mix(sweep(300 + 60 * i, 700 + 80 * i, 0.1, "square"), gain(tone(180, 0.12), 0.5)),
    "tap": lambda i: tone(1000 + 150 * i, 0.03, "triangle", 0.001, 0.9),
    "star": lambda i: arpeggio([note(12 + 4 * i), note(19 + 4 * i)], 0.06, "sine", tail=0.25),
}
GROUP_SIZE = 3  # the results screen reads stars 0, 1 and 2


def jetpack_loop():
    # Whole cycles of a low rumble, so the loop point does not click.
    dur = 0.5
    n = int(dur * RATE)
    rng = random.Random(11)
    out = []
    y = 0.0
    for i in range(n):
        y += 0.3 * (rng.uniform(-1, 1) - y)
        out.append(0.5 * y + 0.3 * math.sin(2 * math.pi * 80 * i / RATE))
    fade = int(0.01 * RATE)
    for i in range(fade):
        out[i] *= i / fade
        out[-1 - i] *= i / fade
    return out


def music():
    """Four bars of a calm loop: a bass line and an arpeggio over four chords, 4 s."""
    beat = 0.25
    chords = [[0, 4, 7], [-3, 0, 4], [-7, -3, 0], [-5, -1, 2]]
    out = silence(16 * beat, MUSIC_RATE)
    for bar, chord in enumerate(chords):
        for step in range(4):
            start = int((bar * 4 + step) * beat * MUSIC_RATE)
            f = note(chord[step % 3] + 3)
            lead = tone(f, beat * 0.9, "triangle", 0.01, 0.5, rate=MUSIC_RATE)
            for i, v in enumerate(lead):
                out[start + i] += 0.35 * v
        bass = tone(note(chord[0] - 21), beat * 4, "sine", 0.02, 0.2, rate=MUSIC_RATE)
        start = int(bar * 4 * beat * MUSIC_RATE)
        for i, v in enumerate(bass):
            if start + i < len(out):
                out[start + i] += 0.45 * v
    return out


def write(path, samples, rate=RATE):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.8 / peak if peak > 0.8 else 1.0
    frames = b"".join(
        struct.pack("<h", max(-32767, min(32767, int(round(s * scale * 32767))))) for s in samples
    )
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets" / "Sounds"
    folder.mkdir(parents=True, exist_ok=True)
    for name, make in SOUNDS.items():
        write(folder / f"{name}.wav", make(), MUSIC_RATE if name == "music" else RATE)
    for name, make in GROUPS.items():
        for i in range(GROUP_SIZE):
            write(folder / f"{name}_{i}.wav", make(i))
    total = sum(p.stat().st_size for p in folder.glob("*.wav"))
    print(f"{len(list(folder.glob('*.wav')))} files, {total // 1024} KiB in {folder}")


if __name__ == "__main__":
    main()
