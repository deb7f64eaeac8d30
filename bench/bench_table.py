"""Prints the benchmark table from the lines measure.sh collected: KIND key=value ..."""
import statistics
import sys

results, runs, idle = sys.argv[1], sys.argv[2], sys.argv[3]
rows = {}
for line in open(results):
    kind, *pairs = line.split()
    values = dict(pair.split("=") for pair in pairs)
    rows.setdefault(kind, []).append({key: float(value) for key, value in values.items()})


def med(kind, key):
    return statistics.median(row[key] for row in rows[kind])


def mib(kib):
    return kib / 1024


print(f"\nStart-up under Xvfb, medians of {runs} interleaved rounds; memory 1 s after the first frame")
print(f"| {'':44} | {'bare Qt':>9} | {'Quillmere':>9} | {'ratio':>6} | goal |")
print(f"|{'-' * 46}|{'-' * 11}|{'-' * 11}|{'-' * 8}|------|")


def line(label, ours, bare, goal, scale=lambda v: v, fmt="{:9.1f}"):
    b, o = scale(bare), scale(ours)
    ratio = f"{o / b:6.2f}" if b else "     -"
    print(f"| {label:44} | {fmt.format(b)} | {fmt.format(o)} | {ratio} | {goal} |")


for kind, name in (("first", "first start (settings view)"),
                   ("configured", "configured start (dashboard)")):
    line(f"exec to first frame, {name}, ms", med(kind, "paint_ms"), med("bare", "paint_ms"),
         "≤ 1.2×")
    line(f"  CPU time to first frame, ms", med(kind, "cpu_ms"), med("bare", "cpu_ms"), "")
    line(f"  resident (RSS), MiB", med(kind, "rss_kib"), med("bare", "rss_kib"),
         "≤ 1.4×" if kind == "configured" else "", mib)
    line(f"  proportional (PSS), MiB", med(kind, "pss_kib"), med("bare", "pss_kib"), "", mib)
    line(f"  private (USS), MiB", med(kind, "uss_kib"), med("bare", "uss_kib"),
         "≤ 1.3×" if kind == "configured" else "", mib)
    line(f"  private dirty (heap and written data), MiB", med(kind, "dirty_kib"),
         med("bare", "dirty_kib"), "", mib)
line(f"idle CPU over {idle} s, dashboard shown, % of a core",
     med("idle_configured", "idle_cpu_percent"), med("idle_bare", "idle_cpu_percent"),
     "≤ 2× or ≤ 0.2 %", fmt="{:9.3f}")

calls = rows["calls"][0]
refresh = rows["refresh"][0]
print("\nUI thread (offscreen, medians over many calls)")
print(f"| {'':44} | {'value':>9} | goal |")
print(f"|{'-' * 46}|{'-' * 11}|------|")
print(f"| {'apply one refresh result (new balance), µs':44} | {calls['apply_us']:9.1f} | |")
print(f"| {'  ... and repainted, µs':44} | {calls['apply_paint_us']:9.1f} | ≤ 1600 µs |")
print(f"| {'apply one refresh result (same balance), µs':44} | {calls['apply_steady_us']:9.1f} | |")
print(f"| {'one rate preview, µs':44} | {calls['rate_preview_us']:9.2f} | ≤ 50 µs |")
print("\nOne refresh against the loopback HTTPS server (medians of 100, alternating)")
print(f"| {'':44} | {'libcurl':>9} | {'Quillmere':>9} | {'ratio':>6} | goal |")
print(f"|{'-' * 46}|{'-' * 11}|{'-' * 11}|{'-' * 8}|------|")
print(f"| {'connections opened per refresh':44} | {refresh['plain_connections']:9.2f} | "
      f"{refresh['connections']:9.2f} | {'':6} | 1 |")
print(f"| {'wall time, ms':44} | {refresh['plain_ms']:9.2f} | {refresh['refresh_ms']:9.2f} | "
      f"{refresh['refresh_ms'] / refresh['plain_ms']:6.2f} | ≤ 1.1× |")
