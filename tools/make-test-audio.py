#!/usr/bin/env python3
"""Writes the standalone host's default test loop: two bars of a small groove at 93 BPM
(kick, snare, hi-hats, bass and a stereo chord pad), 44.1 kHz, 16-bit stereo WAV.

Everything is synthesised here from fixed numbers (the noise comes from a fixed-seed
generator), so running it again writes the same file byte for byte.

    tools/make-test-audio.py framework/standalone/assets/ZorvLoop.wav
"""
import math
import struct
import sys
import wave

RATE = 44100
BPM = 93
BEAT = 60.0 / BPM
BARS = 2
LENGTH = int(round(BARS * 4 * BEAT * RATE))


class Noise:
    def __init__(self, seed=12345):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def render():
    left = [0.0] * LENGTH
    right = [0.0] * LENGTH
    noise = Noise()

    def add(start, samples, pan=0.0):
        gain_l = math.cos((pan + 1.0) * math.pi / 4.0)
        gain_r = math.sin((pan + 1.0) * math.pi / 4.0)
        for i, value in enumerate(samples):
            n = (start + i) % LENGTH  # the tail wraps, so the loop is seamless
            left[n] += value * gain_l
            right[n] += value * gain_r

    def kick(start):
        out, phase = [], 0.0
        for i in range(int(0.35 * RATE)):
            t = i / RATE
            phase += 2.0 * math.pi * (45.0 + 90.0 * math.exp(-t * 30.0)) / RATE
            out.append(0.9 * math.sin(phase) * math.exp(-t * 9.0))
        add(start, out)

    def snare(start):
        out = []
        for i in range(int(0.25 * RATE)):
            t = i / RATE
            tone = 0.3 * math.sin(2.0 * math.pi * 190.0 * t) * math.exp(-t * 25.0)
            out.append(tone + 0.35 * noise.next() * math.exp(-t * 16.0))
        add(start, out, 0.1)

    def hat(start, level):
        out, last = [], 0.0
        for i in range(int(0.06 * RATE)):
            t = i / RATE
            white = noise.next()
            out.append(level * (white - last) * math.exp(-t * 70.0))  # crude high-pass
            last = white
        add(start, out, -0.35)

    def bass(start, note, beats):
        out, phase = [], 0.0
        freq = midi_hz(note)
        count = int(beats * BEAT * RATE)
        lowpassed = 0.0
        for i in range(count):
            t = i / RATE
            phase = (phase + freq / RATE) % 1.0
            saw = 2.0 * phase - 1.0
            lowpassed += 0.08 * (saw - lowpassed)
            env = min(1.0, t * 200.0) * min(1.0, (count - i) / 400.0) * (0.6 + 0.4 * math.exp(-t * 6.0))
            out.append(0.45 * lowpassed * env)
        add(start, out)

    def pad(start, notes, beats):
        count = int(beats * BEAT * RATE)
        for k, note in enumerate(notes):
            freq = midi_hz(note)
            out = []
            for i in range(count):
                t = i / RATE
                env = min(1.0, t * 8.0) * min(1.0, (count - i) / 2000.0)
                value = math.sin(2.0 * math.pi * freq * t) + 0.3 * math.sin(4.0 * math.pi * freq * t)
                out.append(0.05 * value * env)
            add(start, out, -0.6 + 1.2 * k / max(1, len(notes) - 1))

    beat = lambda b: int(round(b * BEAT * RATE))

    for bar in range(BARS):
        b0 = bar * 4
        for b in (0, 2, 2.5):
            kick(beat(b0 + b))
        for b in (1, 3):
            snare(beat(b0 + b))
        for e in range(8):
            hat(beat(b0 + e * 0.5), 0.25 if e % 2 else 0.15)

    bass_line = [(0, 36, 1.5), (1.5, 36, 0.5), (2, 43, 1), (3, 41, 1),
                 (4, 33, 1.5), (5.5, 33, 0.5), (6, 40, 1), (7, 43, 1)]
    for b, note, length in bass_line:
        bass(beat(b), note, length)

    pad(beat(0), [60, 64, 67, 71], 4)
    pad(beat(4), [57, 60, 64, 67], 4)

    peak = max(max(abs(v) for v in left), max(abs(v) for v in right))
    scale = 0.7 / peak  # about -3 dBFS
    return [v * scale for v in left], [v * scale for v in right]


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "ZorvLoop.wav"
    left, right = render()
    frames = bytearray()
    for l, r in zip(left, right):
        frames += struct.pack("<hh", int(round(l * 32767)), int(round(r * 32767)))
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))
    print(f"{path}: {LENGTH} frames, {LENGTH / RATE:.3f} s")


if __name__ == "__main__":
    main()
