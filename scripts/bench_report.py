#!/usr/bin/env python3
"""Writes docs/performance.md from what scripts/bench.sh gathered.

    bench_report.py RESULTS_DIR DEMO_JSON > docs/performance.md

RESULTS_DIR holds one Google Benchmark JSON file per program (NAME.json,
repetitions aggregated; the median is shown), soak.txt (bench/demo_soak.sh),
idle.txt (bench/player_idle.sh) and machine.txt (what the machine is).
"""
import json
import re
import sys
from pathlib import Path

UNIT_SCALE = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load(results, name):
    """The medians of one program's benchmarks, by name, in their order."""
    path = results / f"{name}.json"
    if not path.exists():
        return {}
    runs = {}
    for run in json.loads(path.read_text())["benchmarks"]:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        if run.get("error_occurred"):
            runs[run["run_name"]] = {"error": run.get("error_message", "failed")}
            continue
        runs[run.get("run_name", run["name"])] = run
    return runs


def seconds(run):
    return run["cpu_time"] * UNIT_SCALE[run.get("time_unit", "ns")]


def ms(run):
    return f"{seconds(run) * 1e3:.3f} ms" if "cpu_time" in run else run.get("error", "-")


def rate(value, unit):
    for scale, prefix in ((1e9, "G"), (1e6, "M"), (1e3, "k")):
        if value >= scale:
            return f"{value / scale:.2f} {prefix}{unit}"
    return f"{value:.1f} {unit}"


def counters(run, skip=("items_per_second", "bytes_per_second")):
    known = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
             "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index",
             "aggregate_name", "aggregate_unit", "label"}
    return ", ".join(f"{k} {v:.4g}" for k, v in run.items()
                     if k not in known and k not in skip and isinstance(v, (int, float)))


def generic_table(runs):
    lines = ["| Benchmark | CPU time | Rate | Counters |", "|---|---|---|---|"]
    for name, run in runs.items():
        speed = ""
        if "bytes_per_second" in run:
            speed = rate(run["bytes_per_second"], "B/s")
        elif "items_per_second" in run:
            speed = rate(run["items_per_second"], "/s")
        lines.append(f"| `{name}` | {ms(run)} | {speed} | {counters(run)} |")
    return lines


def canvas_table(runs):
    """Each canvas operation beside its pixman peer, in pixels per second."""
    peers = {"clear": "pixmanFill", "fillRect": "pixmanFill", "blendedFill": "pixmanBlendedFill",
             "blit": "pixmanBlit", "crossFade": "pixmanCrossFade", "dimFrame": "pixmanDimFrame"}
    lines = ["| Operation | Size | Canvas | pixman | Canvas / pixman |", "|---|---|---|---|---|"]
    for name, run in runs.items():
        operation, _, size = name.partition("/")
        if operation.startswith("pixman") or "items_per_second" not in run:
            continue
        ours = run["items_per_second"]
        peer = runs.get(f"{peers.get(operation, '')}/{size}", {})
        if "items_per_second" in peer:
            theirs = peer["items_per_second"]
            lines.append(f"| {operation} | {size.replace('/', ' x ')} | {rate(ours, 'px/s')} | "
                         f"{rate(theirs, 'px/s')} | {ours / theirs:.2f} |")
        else:
            lines.append(f"| {operation} | {size.replace('/', ' x ')} | {rate(ours, 'px/s')} | (none) | |")
    return lines


def screens_table(runs, demo):
    names = [layer.get("name", "") for layer in demo.get("layers", [])]
    lines = ["| Layer | Screen | Full draw | Redraw pass |", "|---|---|---|---|"]
    for index, name in enumerate(names):
        full, redraw = runs.get(f"DemoFullDraw/{index}"), runs.get(f"DemoRedrawPass/{index}")
        if full and redraw:
            lines.append(f"| {index} | {name} | {ms(full)} | {ms(redraw)} |")
    return lines


def codec_goals(runs):
    """Goal rows of the codec on each corpus: ratio beside LZ4 HC level 9,
    decoder beside LZ4, encoder speed (MB/s counters of codec_bench)."""
    rows = []
    for index, corpus in ((0, "binaries and text"), (1, "mixed")):
        def figure(name, counter):
            return runs.get(f"{name}/{index}", {}).get(counter)
        ratio, hc9 = figure("BM_VelaCompress", "ratio"), figure("BM_Lz4Hc9Compress", "ratio")
        decoder, lz4 = figure("BM_VelaDecompress", "MB/s"), figure("BM_Lz4Decompress", "MB/s")
        encoder = figure("BM_VelaCompress", "MB/s")
        if ratio and hc9:
            rows.append(f"| Codec ratio, {corpus}: ours / LZ4 HC level 9 | at least 0.97 | "
                        f"{ratio / hc9:.3f} ({ratio:.3f} : 1 beside {hc9:.3f} : 1) |")
        if decoder and lz4:
            rows.append(f"| Codec decoder, {corpus}: ours / LZ4 | at least 0.5 | "
                        f"{decoder / lz4:.2f} ({decoder:.0f} MB/s beside {lz4:.0f} MB/s) |")
        if encoder:
            rows.append(f"| Codec encoder, {corpus} | at least 50 MB/s | {encoder:.1f} MB/s |")
    return rows


def soak_rows(text):
    """(label, CPU seconds, panel seconds, peak RSS KiB) per line of demo_soak.sh."""
    rows = []
    for line in text.splitlines():
        m = re.match(r"(\S+ h)\s+([\d.]+) s CPU .* for (\d+) s of panel time, peak RSS (\d+) KiB", line)
        if m:
            rows.append((m.group(1), float(m.group(2)), int(m.group(3)), int(m.group(4))))
    return rows


def idle_figures(text):
    """(per cent of one core, peak memory in MB) from player_idle.sh."""
    percent = re.search(r"\(([\d.]+) % of one core\)", text)
    peak = re.search(r"VmHWM:\s+(\d+) kB", text)
    return (float(percent.group(1)) if percent else None,
            int(peak.group(1)) * 1024 / 1e6 if peak else None)


def main():
    results, demo = Path(sys.argv[1]), json.loads(Path(sys.argv[2]).read_text())
    machine = (results / "machine.txt").read_text().strip() if (results / "machine.txt").exists() else ""
    soak = soak_rows((results / "soak.txt").read_text()) if (results / "soak.txt").exists() else []
    idle, peak = idle_figures((results / "idle.txt").read_text()) if (results / "idle.txt").exists() else (None, None)
    demo_runs = load(results, "demo_bench")

    out = ["# Performance", "",
           "Written by `scripts/bench.sh`, which builds the Release tree, runs every",
           "benchmark and the long runs below, and writes this page. Times are CPU",
           "times, medians of the repetitions; rates are per CPU second. The machine",
           "is shared, so figures move by 10-30 % from run to run.", "",
           "```", machine, "```", "",
           "## Goals", "",
           "| Figure | Goal | Measured |", "|---|---|---|"]
    for label, cpu, panel, _ in soak:
        out.append(f"| Headless demo, {label} of panel time: panel seconds per CPU second | at least 1000 | "
                   f"{panel / cpu:.0f} |")
    if idle is not None:
        out.append(f"| Desktop player idle on the start screen, clock running | at most 0.15 % of one core | {idle:.2f} % |")
    if peak is not None:
        out.append(f"| Desktop player peak memory (VmHWM) with the demo | at most 80 MB | {peak:.1f} MB |")
    out += codec_goals(load(results, "codec_bench"))
    diff = load(results, "diff_bench").get("BM_DemoDiff/22/process_time")
    if diff:
        out.append(f"| velapack diff of two demo packages, one change, pictures included | under 1 s | {ms(diff)} |")
    first = demo_runs.get("DemoStartToFirstFrame")
    if first:
        out.append(f"| Start-up to the first frame (headless, demo) | - | {ms(first)} |")

    out += ["", "## Block codec (`bench/codec_bench`)", ""] + generic_table(load(results, "codec_bench"))
    out += ["", "## Canvas beside pixman (`bench/canvas_bench`)", "",
            "Whole-frame operations; pixman's nearest operation on the same 32-bit",
            "frame beside each (a fill for clear and fillRect, OVER for the blended",
            "fill and the darkening, SRC for the copy, SRC then OVER through a",
            "constant mask for the fade).", ""] + canvas_table(load(results, "canvas_bench"))
    out += ["", "## Demo screens (`bench/demo_bench`)", "",
            "Each screen entered as a screen change enters it, and one pass of the",
            "redraw queue after it (the trend screen with its view due), at 480 x 800.", ""]
    out += screens_table(demo_runs, demo)
    if soak:
        out += ["", "## Headless runs (`bench/demo_soak.sh`)", "",
                "velarun plays the demo with touches every few minutes, schedules, alarms",
                "and the standby screen; whole-process CPU time and peak memory.", "",
                "| Panel time | CPU time | Panel s per CPU s | Peak RSS |", "|---|---|---|---|"]
        out += [f"| {label} | {cpu:.1f} s | {panel / cpu:.0f} | {rss / 1024:.1f} MiB |" for label, cpu, panel, rss in soak]
    if idle is not None or peak is not None:
        out += ["", "## Desktop player (`bench/player_idle.sh`)", "", "```",
                (results / "idle.txt").read_text().strip(), "```"]
    for program, title in (("sound_bench", "Audio decoding"), ("saver_bench", "Screen savers"),
                           ("trend_bench", "Trend screen"), ("editor_bench", "Calendar editor"),
                           ("diff_bench", "velapack diff by layers")):
        runs = load(results, program)
        if runs:
            out += ["", f"## {title} (`bench/{program}`)", ""] + generic_table(runs)
    print("\n".join(out))


if __name__ == "__main__":
    main()
