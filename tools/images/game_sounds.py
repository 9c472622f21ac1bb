#!/usr/bin/env python3
"""Makes the sound effects of the sample games as small WAV files in Usr/sounds/.

Each sound is a short synthesized tone or noise burst (16-bit mono, 22050 Hz):
shot, boom, hit (shooter); step, push, clear (puzzle and title); bonk, miss (mole).
Run it from the repository's top folder; it rewrites the files.
"""
import math
import os
import random
import struct

RATE = 22050


def tone(seconds, freq_from, freq_to, wave="square", noise=0.0, volume=0.5, seed=1):
    rng = random.Random(seed)
    n = int(RATE * seconds)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / n
        freq = freq_from + (freq_to - freq_from) * t
        phase += freq / RATE
        if wave == "square":
            v = 1.0 if (phase % 1.0) < 0.5 else -1.0
        elif wave == "tri":
            v = 4 * abs((phase % 1.0) - 0.5) - 1
        else:
            v = math.sin(2 * math.pi * phase)
        v = v * (1 - noise) + rng.uniform(-1, 1) * noise
        env = min(1.0, i / 60.0) * (1 - t) ** 1.5
        out.append(v * env * volume)
    return out


def notes(seq, seconds=0.09):
    out = []
    for f in seq:
        out += tone(seconds, f, f, wave="tri", volume=0.45)
    return out


SOUNDS = {
    "shot": tone(0.12, 1400, 500, volume=0.25),
    "boom": tone(0.45, 160, 40, noise=0.8, volume=0.6, seed=2),
    "hit": tone(0.35, 500, 90, wave="square", noise=0.3, volume=0.5, seed=3),
    "step": tone(0.05, 700, 650, wave="tri", volume=0.3),
    "push": tone(0.12, 180, 120, noise=0.5, volume=0.4, seed=4),
    "clear": notes([523, 659, 784, 1047]),
    "bonk": tone(0.15, 300, 140, wave="sine", noise=0.15, volume=0.7, seed=5),
    "miss": tone(0.1, 220, 200, noise=0.9, volume=0.25, seed=6),
}


def write_wav(path, samples):
    data = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 1, RATE,
                         RATE * 2, 2, 16, b"data", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def main():
    os.makedirs(os.path.join("Usr", "sounds"), exist_ok=True)
    for name, samples in SOUNDS.items():
        write_wav(os.path.join("Usr", "sounds", name + ".wav"), samples)


if __name__ == "__main__":
    main()
