#!/usr/bin/env python3
"""The formatter's benchmark, run by tools/run-bench once both builds are made.

Every comparison is repeated in rounds, its sides interleaved and their order
turned each round, so that drift and warm caches fall on all sides alike; each
figure is the median over the rounds with the smallest and largest beside it.
Figures are printed, never judged.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
NATIVE_BIN = ROOT / "build" / "native" / "bin"
WINDOWS_BIN = ROOT / "build" / "windows" / "bin"
WINE_RUN = [str(ROOT / "tools" / "wine" / "run"), "--prefix", str(ROOT / "build" / "windows" / "wine" / "prefix")]

SECTOR = 512
SERIAL = "0x12345678"
# The quick format's cards: a label, the sectors and sdformat's options. Above 66,945,024 sectors the FAT
# rows ask for FAT32, which the other FAT formatters and Cardwell.exe give such cards; the exFAT rows, a
# typical 64 GB card and the largest SDXC card, take the file system sdformat gives them.
QUICK_CARDS = [("64 MiB", 131072, []), ("2 GiB", 4194304, []), ("32 GiB", 67108864, ["--fat32"]),
               ("2 TiB", 4294967295, ["--fat32"]), ("64 GB exFAT", 124735488, []), ("2 TiB exFAT", 4294705152, [])]
FULL_CARD_SECTORS = 3862528  # the user area of a typical 2 GB card
SMALL_CARD_SECTORS = 131072  # 64 MiB


@dataclass
class Sample:
    seconds: float
    peak: int  # peak resident bytes of the process that formatted
    written: int = 0  # bytes the run left allocated in a fresh sparse image


@dataclass
class Series:
    samples: list = field(default_factory=list)

    def values(self, name):
        return [getattr(s, name) for s in self.samples]


def windows_path(path):
    """The Windows name of a file here: Wine maps drive Z: to /."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def run(argv, env=None, expected=0):
    """Runs a program to its end: its standard output, wall time and peak resident bytes.

    GNU time starts it and reads its peak: a program forked from this one
    would count this interpreter's own memory as its peak.
    """
    with tempfile.NamedTemporaryFile() as peak, tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        process = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name] + argv, stdout=subprocess.PIPE,
                                 stderr=err, env=env)
        seconds = time.perf_counter() - start
        if process.returncode != expected:
            err.seek(0)
            sys.exit(f"run-bench: {' '.join(argv)} failed ({process.returncode}): {err.read().decode().strip()}")
        return process.stdout.decode(), seconds, int(Path(peak.name).read_text().split()[-1]) * 1024


def reported(text):
    """The key=value pairs an instrument printed."""
    return dict(item.split("=", 1) for item in text.split())


def fresh_image(path, sectors):
    path.unlink(missing_ok=True)
    with open(path, "wb") as image:
        image.truncate(sectors * SECTOR)


def flush(path):
    """The image's dirty pages written back, untimed; its pages stay cached."""
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


def allocated(path):
    return os.stat(path).st_blocks * 512


def stage_wine_programs(folder):
    """The Windows programs the benchmark runs, copied into a folder of their own, the test stand-in's libraries
    without their debugging sections. Wine reads a whole image into memory when its sections are not page-aligned
    in the file, as mingw's are, so the stand-in's DWARF data would count in the formatter's resident set."""
    stage = folder / "wine"
    stage.mkdir()
    for name in ("Cardwell.exe", "dialog_pass.exe"):
        shutil.copy(WINDOWS_BIN / name, stage)
    for name in ("CARDHUB.DLL", "SIMMACHINE.DLL"):
        run(["i686-w64-mingw32-strip", "--strip-debug", "-o", str(stage / name), str(WINDOWS_BIN / name)])
    return stage


def scenario_env(folder, image):
    """The environment of Cardwell.exe with the image as the card in drive E:."""
    scenario = folder / "scenario.txt"
    scenario.write_text(f"system nt 10 0 19045\ndisk 1 file {windows_path(image)}\ndrive E disk 1\nlog none\n")
    return dict(os.environ, CARDWELL_SIM_SCENARIO=windows_path(scenario))


def layout_of(image, options):
    text, _, _ = run([str(NATIVE_BIN / "sdformat"), "--dry-run", "--json", *options, str(image)])
    return json.loads(text)


def quick_formatters(folder, image, options, layout):
    """Each quick formatter of the layout's file system: its name and what runs it on the image."""
    sdformat = ("sdformat", lambda: run([str(NATIVE_BIN / "sdformat"), "--serial", SERIAL, *options, str(image)]))
    if layout["file_system"] == "exFAT":
        # mkfs.exfat told the FAT's and the heap's boundary, half the boundary unit, and the cluster size.
        boundary, cluster = f"{layout['bu'] // 2 * SECTOR // 1024}K", f"{layout['sc'] * SECTOR // 1024}K"
        return [sdformat, ("mkfs.exfat", lambda: run(["mkfs.exfat", "-b", boundary, "-c", cluster, str(image)]))]
    bits, sc = str(layout["fat_bits"]), str(layout["sc"])
    # mformat's own layout check fails at 2^32 - 1 sectors: it gets the card to its last whole cluster.
    total = str(layout["total_sectors"] // layout["sc"] * layout["sc"])
    geometry = ["-h", str(layout["heads"]), "-s", str(layout["sectors_per_track"])]
    cardwell = WINE_RUN + [str(folder / "wine" / "Cardwell.exe"), "/s", "E:"]
    return [
        sdformat,
        ("mkfs.fat", lambda: run(["mkfs.fat", "-F", bits, "-s", sc, str(image)])),
        ("mformat", lambda: run(["mformat", "-i", str(image), "-T", total, *geometry, "-c", sc,
                                 *(["-F"] if bits == "32" else []), "::"])),
        ("Cardwell.exe /s (Wine)", lambda: run(cardwell, scenario_env(folder, image))),
    ]


def quick_format(folder, rounds):
    """Each quick formatter on a fresh sparse image of each size, in turn."""
    image = folder / "quick.img"
    results = {}
    for label, sectors, options in QUICK_CARDS:
        fresh_image(image, sectors)
        formatters = quick_formatters(folder, image, options, layout_of(image, options))
        series = {name: Series() for name, _ in formatters}
        for round_ in range(rounds):
            shift = round_ % len(formatters)
            for name, start in formatters[shift:] + formatters[:shift]:
                fresh_image(image, sectors)
                _, seconds, peak = start()
                series[name].samples.append(Sample(seconds, peak, allocated(image)))
        results[label] = series
        print(f"  quick format, {label}: done", file=sys.stderr)
    image.unlink(missing_ok=True)
    return results


def full_comparisons(folder, image, small):
    """Each full format beside the plain loop of its writes, as instrument passes: its name, the image it
    formats and what runs either side."""
    native = str(NATIVE_BIN / "format_pass")
    wine_pass = WINE_RUN + [str(WINDOWS_BIN / "wine_format_pass.exe")]
    dialog = WINE_RUN + [str(folder / "wine" / "dialog_pass.exe")]
    return [
        ("native: format core (sdformat)", image, [native, "core", str(image)], [native, "plain", str(image)]),
        ("Wine: format core (NT drive)", image, wine_pass + ["core", windows_path(image)],
         wine_pass + ["plain", windows_path(image)]),
        ("Wine: dialog (Cardwell.exe)", image, dialog + [windows_path(image)],
         wine_pass + ["plain", windows_path(image)]),
        # The steps before and after the writes, which take the same time on any card, stand out here.
        (f"Wine: dialog, {SMALL_CARD_SECTORS:,}-sector card", small, dialog + [windows_path(small)],
         wine_pass + ["plain", windows_path(small)]),
    ]


def timed_pass(argv, image):
    flush(image)
    text, _, peak = run(argv)
    figures = reported(text)
    return Sample(float(figures["seconds"]), int(figures.get("peak_bytes", peak)))


def full_format(folder, rounds, sectors):
    """Full formats against the plain loop, pair by pair, on images written in full beforehand."""
    image, small = folder / "full.img", folder / "small.img"
    for path, size in ((image, sectors), (small, SMALL_CARD_SECTORS)):
        fresh_image(path, size)
        run([str(NATIVE_BIN / "format_pass"), "plain", str(path)])
    comparisons = full_comparisons(folder, image, small)
    results = {name: (Series(), Series()) for name, _, _, _ in comparisons}
    for round_ in range(rounds):
        for name, card, formatter, plain in comparisons:
            sides = [(formatter, results[name][0]), (plain, results[name][1])]
            for argv, series in sides if round_ % 2 == 0 else reversed(sides):
                series.samples.append(timed_pass(argv, card))
        print(f"  full format, round {round_ + 1} of {rounds}: done", file=sys.stderr)
    image.unlink(missing_ok=True)
    small.unlink(missing_ok=True)
    return results


def spread(values, scale=1.0, digits=3):
    values = [v * scale for v in values]
    return f"{statistics.median(values):.{digits}f} ({min(values):.{digits}f}-{max(values):.{digits}f})"


def mib(values):
    return f"{statistics.median(values) / 2**20:.1f}"


def print_table(header, rows):
    widths = [max(len(str(row[i])) for row in [header] + rows) for i in range(len(header))]
    line = lambda row: "| " + " | ".join(str(cell).ljust(widths[i]) for i, cell in enumerate(row)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in rows:
        print(line(row))


def print_quick(results, rounds):
    print(f"Quick format of a fresh sparse image, {rounds} rounds: median (min-max)\n")
    rows = []
    for label, series in results.items():
        ours = series["sdformat"].values("seconds")
        for name, s in series.items():
            seconds = s.values("seconds")
            ratio = "" if name == "sdformat" else spread([a / b for a, b in zip(ours, seconds)], digits=2)
            rows.append([label, name, spread(seconds, 1000, 1), ratio, f"{s.samples[0].written:,}", mib(s.values("peak"))])
    print_table(["card", "formatter", "time ms", "sdformat's time ÷ this", "bytes written", "peak MiB"], rows)


def print_full(results, rounds, sectors):
    print(f"\nFull format beside a plain loop of the same writes, on a {sectors:,}-sector card "
          f"({sectors * SECTOR / 2**30:.2f} GiB) unless the row names another, {rounds} pairs: median (min-max)\n")
    rows = []
    for name, (formatter, plain) in results.items():
        f, p = formatter.values("seconds"), plain.values("seconds")
        rows.append([name, spread(f), spread(p), spread([a / b for a, b in zip(f, p)]),
                     mib(formatter.values("peak")), mib(plain.values("peak"))])
    print_table(["path", "format s", "plain loop s", "format ÷ plain", "format peak MiB", "plain peak MiB"], rows)


def wine_baseline(folder):
    """Cardwell.exe's peak under Wine when it stops at its first step, with no card library beside it."""
    alone = folder / "alone"
    alone.mkdir()
    shutil.copy(WINDOWS_BIN / "Cardwell.exe", alone)
    _, _, peak = run(WINE_RUN + [str(alone / "Cardwell.exe"), "/s", "E:"], expected=130)
    return peak


def print_memory(quick, baseline):
    print("\nPeak memory of a quick format: the peak resident set of the process that formats; under Wine "
          f"also its growth over the same run on the {QUICK_CARDS[0][0]} card\n")
    cardwell = "Cardwell.exe /s (Wine)"
    smallest = statistics.median(quick[QUICK_CARDS[0][0]][cardwell].values("peak"))
    rows = []
    for label, sectors, _ in QUICK_CARDS[1:]:
        row = [label, f"{sectors:,}", mib(quick[label]["sdformat"].values("peak")), "", ""]
        if cardwell in quick[label]:  # Cardwell.exe formats no exFAT
            wine = quick[label][cardwell].values("peak")
            row[3:] = [mib(wine), f"{(statistics.median(wine) - smallest) / 2**20:+.1f}"]
        rows.append(row)
    print_table(["card", "sectors", "sdformat MiB", "Cardwell.exe /s MiB", "growth MiB"], rows)
    print(f"\nCardwell.exe under Wine with no card library beside it, which ends it at once: {baseline / 2**20:.1f} MiB")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--rounds", type=int, default=7, help="rounds of each comparison (default 7)")
    parser.add_argument("--full-sectors", type=int, default=FULL_CARD_SECTORS,
                        help=f"the full-format card's sectors (default {FULL_CARD_SECTORS})")
    parser.add_argument("--only", choices=["quick", "full"], help="run one of the two parts")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="sdformat-bench-") as scratch:
        folder = Path(scratch)
        stage_wine_programs(folder)
        quick = quick_format(folder, args.rounds) if args.only != "full" else None
        baseline = wine_baseline(folder) if quick else 0
        full = full_format(folder, args.rounds, args.full_sectors) if args.only != "quick" else None
    if quick:
        print_quick(quick, args.rounds)
        print_memory(quick, baseline)
    if full:
        print_full(full, args.rounds, args.full_sectors)


if __name__ == "__main__":
    main()
