#!/usr/bin/env python3
"""Checks what the program mixed into the wave file that OpenAL Soft's wave
backend wrote: a 440 Hz tone, the same tone at half its level, silence, then
660 Hz music, in that order.

The file is read by hand (its format is WAVE_FORMAT_EXTENSIBLE, 16-bit PCM).
The left channel is cut into 50 ms windows; each is silent, 440 Hz, 660 Hz or
something else (windows where one sound gives way to the next)."""
import statistics
import struct
import sys


def samples(path):
    data = open(path, 'rb').read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        sys.exit('not a WAVE file')
    at, channels, rate, bits, pcm = 12, 0, 0, 0, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if tag == b'fmt ':
            _, channels, rate, _, _, bits = struct.unpack('<HHIIHH', body[:16])
        elif tag == b'data':
            pcm = body
        at += 8 + size + (size & 1)
    if pcm is None or bits != 16 or channels < 1:
        sys.exit('no 16-bit data in the file')
    values = struct.unpack('<%dh' % (len(pcm) // 2), pcm[:len(pcm) // 2 * 2])
    return values[0::channels], rate


def classify(window, rate):
    peak = max(abs(v) for v in window)
    if peak < 50:
        return 'silence', peak
    # Rising crossings with hysteresis, so that noise near zero does not count.
    level, state, rising = peak * 0.3, 0, 0
    for v in window:
        if state <= 0 and v > level:
            rising, state = rising + 1, 1
        elif state >= 0 and v < -level:
            state = -1
    frequency = rising * rate / len(window)
    for name, low, high in (('440', 400, 480), ('660', 620, 700)):
        if low <= frequency <= high:
            return name, peak
    return 'other', peak


def main():
    left, rate = samples(sys.argv[1])
    step = rate // 20
    # Runs of windows of one kind and level: [kind, windows, level], the
    # level being the median of the windows' peaks.  The mixer moves a gain
    # to its new value over a few milliseconds, so the window in which a
    # volume changes can peak anywhere between the two levels; the median
    # keeps such a window from setting the level of the run it joins.
    runs, peaks = [], []
    for start in range(0, len(left) - step + 1, step):
        kind, peak = classify(left[start:start + step], rate)
        if kind == 'other':
            continue
        if runs and runs[-1][0] == kind and abs(peak - runs[-1][2]) < 0.2 * max(peak, runs[-1][2], 1):
            peaks[-1].append(peak)
            runs[-1][1] += 1
            runs[-1][2] = statistics.median(peaks[-1])
        else:
            runs.append([kind, 1, peak])
            peaks.append([peak])
    # Leading silence (the device opens before the game plays) is dropped.
    while runs and runs[0][0] == 'silence':
        runs.pop(0)
    shown = ' '.join('%s:%dx%d' % (k, n, p) for k, n, p in runs)
    print('mixed:', shown)
    solid = [r for r in runs if r[1] >= 2]
    kinds = [r[0] for r in solid]
    want = ['440', '440', 'silence', '660']
    if kinds[:4] != want:
        sys.exit('expected %s, mixed %s' % (' '.join(want), shown))
    full, half = solid[0][2], solid[1][2]
    if not 6000 <= full <= 16000:
        sys.exit('the tone peaks at %d' % full)
    if not 0.4 <= half / full <= 0.6:
        sys.exit('half volume peaks at %d against %d' % (half, full))
    music = solid[3][2]
    if not 6000 <= music <= 16000:
        sys.exit('the music peaks at %d' % music)


main()
