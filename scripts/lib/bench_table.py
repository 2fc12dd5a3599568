"""Prints the performance table of scripts/bench from the benchmarks' JSON files and the
process figures of soak-driver.
  bench_table.py OUTDIR     (OUTDIR holds decoder.json component.json live.json probe.json
                             measurement.json export.json runs.json class_page.json
                             process-N.json bigview-N.json machine.json)"""
import glob
import json
import os
import statistics
import sys


def load(outdir, name):
    path = os.path.join(outdir, name)
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def aggregates(doc, aggregate="median"):
    """run_name -> that aggregate's entry (or the single run when not repeated)."""
    found = {}
    for b in (doc or {}).get("benchmarks", []):
        name = b.get("run_name", b["name"])
        if b.get("aggregate_name") == aggregate or (
                b.get("run_type") == "iteration" and name not in found):
            found[name] = b
    return found


def process_figures(outdir, kind="process"):
    """The program sessions taken together: the median session by CPU, and the largest peak."""
    sessions = [load(outdir, os.path.basename(p))
                for p in sorted(glob.glob(os.path.join(outdir, kind + "-*.json")))]
    sessions = [s for s in sessions if s]
    if not sessions:
        return None, 0
    by_cpu = sorted(sessions, key=lambda s: s["cpu_percent_of_core"])
    median = dict(by_cpu[(len(by_cpu) - 1) // 2])
    median["peak_rss_kb"] = max(s["peak_rss_kb"] for s in sessions)
    median["cpu_percent_all"] = [s["cpu_percent_of_core"] for s in sessions]
    median["rss_growth_kb"] = statistics.median(
        s["rss_last_part_kb"] - s["rss_first_part_kb"] for s in sessions)
    return median, len(sessions)


def in_unit(b, unit):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return b["real_time"] * scale[b.get("time_unit", "ns")] / scale[unit]


rows = []


def row(what, figure, goal, met):
    verdict = "n/a" if met is None else ("met" if met else "MISSED")
    rows.append((what, figure, goal, verdict))


def main():
    outdir = sys.argv[1]
    dec_doc = load(outdir, "decoder.json")
    dec = aggregates(dec_doc)
    com = aggregates(load(outdir, "component.json"))
    live = aggregates(load(outdir, "live.json"))
    mea = aggregates(load(outdir, "measurement.json"))
    exp = aggregates(load(outdir, "export.json"))
    probe = aggregates(load(outdir, "probe.json"))
    runs = aggregates(load(outdir, "runs.json"))
    page = aggregates(load(outdir, "class_page.json"))
    proc, sessions = process_figures(outdir)
    big, big_sessions = process_figures(outdir, "bigview")
    machine = load(outdir, "machine.json") or {}

    b = dec.get("BM_DecodeFrame")
    best = aggregates(dec_doc, "min").get("BM_DecodeFrame")
    if b:
        ns = in_unit(b, "ns")
        row("Decoder, one frame", f"{ns:.1f} ns (fastest repetition {in_unit(best or b, 'ns'):.1f} ns)",
            "<= 100 ns", ns <= 100)
    else:
        row("Decoder, one frame", "no result", "<= 100 ns", False)

    # Both benchmarks run on the same frames: the component path beside the direct decoding.
    full, direct = com.get("BM_ComponentPerFrame"), dec.get("BM_DecodeFrame")
    if full and direct:
        f, d = in_unit(full, "ns"), in_unit(direct, "ns")
        row("Component path, one frame", f"{f:.0f} ns ({f / d:.1f}x the direct {d:.0f} ns)",
            "<= 2 us", f <= 2000)
    else:
        row("Component path, one frame", "no result", "<= 2 us", False)

    for n in (1, 2):
        b = live.get(f"BM_FrameToDisplayLatency/{n}/iterations:500/manual_time")
        if b is None:
            b = next((v for k, v in live.items() if k.startswith(f"BM_FrameToDisplayLatency/{n}")), None)
        if b:
            med, p99 = b["median_us"] / 1000, b["p99_us"] / 1000
            row(f"Frame to display, meter {n}", f"median {med:.3f} ms, p99 {p99:.3f} ms",
                "median <= 2 ms", med <= 2)
        else:
            row(f"Frame to display, meter {n}", "no result", "median <= 2 ms", False)

    b = next((v for k, v in live.items() if k.startswith("BM_FloodBothPorts")), None)
    if b:
        first, second = b["waiting_mean_1st_half_B"], b["waiting_mean_2nd_half_B"]
        # Growth of more than two frames between the halves is a backlog building up.
        grows = second > first + 28
        row("Flood 100x line rate, 10 s",
            f"waiting {first:.0f} -> {second:.0f} B (max {b['waiting_max_B']:.0f} B), "
            f"shown {b['frames_shown_1']:.0f}/{b['frames_shown_2']:.0f} of "
            f"{b['frames_sent_per_port']:.0f}, drained in {b['drain_s']:.2f} s",
            "no backlog growth", not grows)
    else:
        row("Flood 100x line rate, 10 s", "no result", "no backlog growth", False)

    t10, t30k = mea.get("BM_Tick/10"), mea.get("BM_Tick/30000")
    if t10 and t30k:
        a, z = in_unit(t10, "us"), in_unit(t30k, "us")
        row("Tick at 10 vs 30000 samples", f"{a:.1f} us vs {z:.1f} us ({z / a:.2f}x)",
            "within 1.2x", z / a <= 1.2)
    else:
        row("Tick at 10 vs 30000 samples", "no result", "within 1.2x", False)

    b = mea.get("BM_SaveLongestRun")
    if b:
        ms = in_unit(b, "ms")
        row("CSV save of 32767 rows", f"{ms:.1f} ms", "<= 300 ms", ms <= 300)
    else:
        row("CSV save of 32767 rows", "no result", "<= 300 ms", False)

    # No goal: what adding a class's files to compare costs per file at the longest.
    b = mea.get("BM_ReadLongestRun")
    row("CSV read of 32767 rows", f"{in_unit(b, 'ms'):.1f} ms" if b else "no result", "-", None)

    b = exp.get("BM_RecoveryAppend")
    if b and "median_us" in b:
        med = b["median_us"]
        row("Recovery record, one tick", f"median {med:.1f} us, p99 {b['p99_us']:.1f} us",
            "median <= 50 us", med <= 50)
    else:
        row("Recovery record, one tick", "no result", "median <= 50 us", False)

    b = exp.get("BM_PictureLongestRun")
    if b:
        ms = in_unit(b, "ms")
        row("Results picture, 32767 s run", f"{ms:.1f} ms", "<= 300 ms", ms <= 300)
    else:
        row("Results picture, 32767 s run", "no result", "<= 300 ms", False)

    b = exp.get("BM_SavePictureFiles")
    if b:
        row("PNG + PDF saved, 32767 s run",
            f"{in_unit(b, 'ms'):.0f} ms, PDF {b.get('pdf_bytes', 0) / 1e6:.1f} MB", "-", None)

    b = runs.get("BM_KeepLongestRun")
    if b:
        ms = in_unit(b, "ms")
        row("Library: keep a 32767-tick run", f"{ms:.1f} ms", "<= 100 ms", ms <= 100)
    else:
        row("Library: keep a 32767-tick run", "no result", "<= 100 ms", False)

    b = runs.get("BM_LoadLongestRun")
    if b:
        row("Library: load a 32767-tick run", f"{in_unit(b, 'ms'):.1f} ms", "-", None)

    b = runs.get("BM_OpenAndListLibrary")
    if b:
        ms = in_unit(b, "ms")
        row("Library: open and list 1,000 runs", f"{ms:.1f} ms", "<= 200 ms", ms <= 200)
    else:
        row("Library: open and list 1,000 runs", "no result", "<= 200 ms", False)

    # Ten ports is the goal; forty shows that the answer does not grow with the count.
    for n in (10, 40):
        b = next((v for k, v in probe.items() if k.startswith(f"BM_ProbeAnswer/{n}/")), None)
        what = f"Finding the meters, {n} ports"
        goal = "answer <= 2 s, UI stall <= 50 ms"
        if b:
            answer, stall = b["answer_ms"], b["ui_longest_stall_ms"]
            row(what, f"answer {answer:.0f} ms, longest UI stall {stall:.1f} ms, "
                f"{b['meters_found']:.0f} of 2 meters found",
                goal, answer <= 2000 and stall <= 50 and b["meters_found"] == 2)
        else:
            row(what, "no result", goal, False)

    # Forty pages following the program on the loopback, sharing off and on in one run.
    b = next((v for k, v in page.items() if k.startswith("BM_ClassPageFortyPages")), None)
    if b:
        p95, connected = b["frame_to_client_p95_ms"], b["pages_connected"]
        row("Class page, 40 pages: frame to page",
            f"p50 {b['frame_to_client_p50_ms']:.0f} ms, p95 {p95:.0f} ms, "
            f"max {b['frame_to_client_max_ms']:.0f} ms; {b['updates_per_page_per_s']:.1f} updates/s "
            f"a page, {connected:.0f} of 40 connected",
            "p95 <= 150 ms", p95 <= 150 and connected >= 40)
        on, off, diff = b["cpu_sharing_on_pct"], b["cpu_sharing_off_pct"], b["cpu_difference_pct"]
        row("Class page, program CPU sharing on vs off",
            f"{on:.2f}% vs {off:.2f}% of one core ({diff:+.2f})",
            "difference <= 1% of one core", diff <= 1)
    else:
        row("Class page, 40 pages", "no result", "p95 <= 150 ms, CPU +<= 1% of one core", False)

    if proc:
        cpu = proc["cpu_percent_of_core"]
        every = ", ".join(f"{c:.2f}" for c in proc["cpu_percent_all"])
        row(f"Program CPU, {proc['seconds']:.0f} s, 2 meters + run",
            f"{cpu:.2f}% of one core (sessions: {every})", "<= 1% of one core", cpu <= 1)
        peak = proc["peak_rss_kb"] / 1024
        growth = proc["rss_growth_kb"] / 1024
        # Flat: the last sixth of a session within 1 MB of the first sixth.
        flat = growth <= 1.0
        row("Program memory", f"peak {peak:.1f} MB, RSS growth {growth:+.1f} MB in a session",
            "<= 80 MB and flat", peak <= 80 and flat)
    else:
        row("Program CPU and memory", "no result", "<= 1% of one core, <= 80 MB flat", False)

    # The same sessions with the big view open: its digits redrawn a few times a second.
    if proc and big:
        alone, beside = proc["cpu_percent_of_core"], big["cpu_percent_of_core"]
        every = ", ".join(f"{c:.2f}" for c in big["cpu_percent_all"])
        ratio = beside / alone if alone > 0 else float("inf")
        row("Program CPU with the big view open",
            f"{beside:.2f}% of one core vs {alone:.2f}% alone ({ratio:.2f}x; sessions: {every})",
            "within 1.2x", ratio <= 1.2)
    else:
        row("Program CPU with the big view open", "no result", "within 1.2x", False)

    reps = machine.get("repetitions", "?")
    print(f"Machine: {machine.get('cpu', '?')}, {machine.get('nproc', '?')} cores, "
          f"load average {machine.get('load', '?')}")
    print(f"Benchmarks: medians of {reps} repetitions; program: median of {sessions} sessions "
          f"(peak: the largest), {big_sessions} more with the big view.")
    print()
    widths = [max(len(r[i]) for r in rows + [("What", "Figure", "Goal", "Goal met")])
              for i in range(4)]
    header = ("What", "Figure", "Goal", "Goal met")
    line = "| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |"
    print(line)
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
    return 0 if all(r[3] != "MISSED" for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
