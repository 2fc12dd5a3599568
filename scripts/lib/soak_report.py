"""Judges a noise soak: the JSON report of soak-driver beside the fault log of meter-sim.
  soak_report.py REPORT.json FAULTS.log
Prints the figures and every failure; exits 1 on any failure."""
import json
import sys

FRAME_MS = 14 * 10 * 1000 / 2400  # 58.3 ms: 14 bytes of 10 bits at 2400 baud

# After a noise fault (garbage burst, dropped or doubled byte, frame cut at the start) the
# program looks for the frame boundary one position further with every 15 bytes received, so it
# is aligned again within 14 frames. When the event loop is late (a graph drawn, a run started)
# the step skips more bytes and may jump past the boundary for another round: three rounds.
NOISE_LIMIT_FRAMES = 45
# After a replug the driver takes the port up again with the port button within a second (as a
# user would, only faster), then the first frame arrives cut and alignment is found as above.
REPLUG_LIMIT_MS = 1000 + NOISE_LIMIT_FRAMES * FRAME_MS
# A pause with no fault at all: the event loop was held up (a window drawn, a run started).
UNCAUSED_LIMIT_FRAMES = 6
# The heap the program holds, first sixth of the session against the last.
HEAP_GROWTH_LIMIT_KB = 1024


def load_faults(path):
    faults = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3:
                faults.setdefault(int(parts[0]), []).append((int(parts[1]), parts[2]))
    for events in faults.values():
        events.sort()
    return faults


def judge_meter(n, meter, faults, failures):
    worst_noise = worst_replug = worst_uncaused = 0.0
    worst_noise_case = None
    for start, end in meter["gaps"]:
        # A fault that went out up to a frame before the last reading can still be on its way.
        inside = [(t, kind) for t, kind in faults if start - FRAME_MS <= t <= end]
        if not inside:
            worst_uncaused = max(worst_uncaused, end - start)
            if end - start > UNCAUSED_LIMIT_FRAMES * FRAME_MS:
                failures.append(f"meter {n}: no reading for {(end - start) / FRAME_MS:.1f} frames "
                                f"without a fault on the line")
            continue
        last = max(t for t, _ in inside)
        resumed = max(0, end - last)
        if any(kind in ("unplug", "replug") for _, kind in inside):
            worst_replug = max(worst_replug, resumed)
            if resumed > REPLUG_LIMIT_MS:
                failures.append(f"meter {n}: readings came back {resumed / 1000:.2f} s after "
                                f"the replug")
        else:
            if resumed > worst_noise:
                worst_noise_case = (start, end, inside)
            worst_noise = max(worst_noise, resumed)
            if resumed > NOISE_LIMIT_FRAMES * FRAME_MS:
                failures.append(f"meter {n}: readings came back {resumed / FRAME_MS:.1f} frames "
                                f"after the last fault")
    kinds = {}
    for _, kind in faults:
        kinds[kind] = kinds.get(kind, 0) + 1
    print(f"Meter {n}: {meter['changes']} readings shown; faults sent: "
          + ", ".join(f"{k} {v}" for k, v in sorted(kinds.items())))
    print(f"  back after the last fault within {worst_noise / FRAME_MS:.1f} frames "
          f"(limit {NOISE_LIMIT_FRAMES})"
          + (f", after the replug within {worst_replug / 1000:.2f} s "
             f"(limit {REPLUG_LIMIT_MS / 1000:.2f} s)" if worst_replug else "")
          + f"; longest pause without a fault {worst_uncaused / FRAME_MS:.1f} frames "
            f"(limit {UNCAUSED_LIMIT_FRAMES})")
    if worst_noise_case:
        start, end, inside = worst_noise_case
        print(f"  slowest: no reading for {(end - start) / FRAME_MS:.1f} frames; faults at frame "
              + ", ".join(f"{(t - start) / FRAME_MS:.1f} {kind}" for t, kind in inside))
    if meter["unexpected"]:
        failures.append(f"meter {n}: values shown that were never sent: {meter['unexpected']}")


def main():
    report = json.load(open(sys.argv[1], encoding="utf-8"))
    faults = load_faults(sys.argv[2])
    failures = []
    print(f"Soak of {report['seconds']:.0f} s: {report['runs_started']} timed runs started, "
          f"port taken up again {report['port_reopens']} times")
    heap_growth = report["heap_last_part_kb"] - report["heap_first_part_kb"]
    if report["heap_samples"] >= 2:
        heap = (f"heap {report['heap_first_part_kb'] / 1024:.1f} -> "
                f"{report['heap_last_part_kb'] / 1024:.1f} MB (limit +{HEAP_GROWTH_LIMIT_KB / 1024:.0f} MB)")
    else:
        heap = "heap not judged (too short: sampled every 10 s from the end of the second run)"
    print(f"CPU {report['cpu_percent_of_core']:.2f}% of one core; {heap}; RSS "
          f"{report['rss_first_part_kb'] / 1024:.1f} -> {report['rss_last_part_kb'] / 1024:.1f} MB, "
          f"peak {report['peak_rss_kb'] / 1024:.1f} MB")
    if report["heap_samples"] >= 2 and heap_growth > HEAP_GROWTH_LIMIT_KB:
        failures.append(f"the heap grew by {heap_growth / 1024:.1f} MB")
    for n in (1, 2):
        meter = report[f"meter{n}"]
        judge_meter(n, meter, faults.get(n, []), failures)
        expected = report["seconds"] * 1000 / FRAME_MS
        if meter["changes"] < expected / 2:
            failures.append(f"meter {n}: fewer than half the frames sent were shown")
    for failure in failures:
        print("FAILED:", failure)
    print("PASSED" if not failures else "FAILED")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
