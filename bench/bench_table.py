"""Prints the benchmark table from the lines measure.sh collected: KIND key=value ...

Kinds ending in "_before" come from the baseline build; with them the table compares the two."""
import statistics
import sys

results, runs, idle = sys.argv[1], sys.argv[2], sys.argv[3]
rows = {}
for line in open(results):
    kind, *pairs = line.split()
    values = dict(pair.split("=") for pair in pairs)
    rows.setdefault(kind, []).append({key: float(value) for key, value in values.items()})
compare = any(kind.endswith("_before") for kind in rows)


def med(kind, key):
    return statistics.median(row[key] for row in rows[kind])


def spread(kind, key):
    values = sorted(row[key] for row in rows[kind])
    return values[0], values[-1]


def mib(kib):
    return kib / 1024


def ratio(value, floor):
    return f"{value / floor:.2f}" if floor else "-"


if compare:
    head = f"| {'':50} | {'bare Qt':>9} | {'before':>16} | {'after':>16} | goal |"
    rule = f"|{'-' * 52}|{'-' * 11}|{'-' * 18}|{'-' * 18}|------|"
else:
    head = f"| {'':50} | {'bare Qt':>9} | {'Quillmere':>9} | {'ratio':>6} | goal |"
    rule = f"|{'-' * 52}|{'-' * 11}|{'-' * 11}|{'-' * 8}|------|"


def line(label, kind, key, goal, bare_kind="bare", scale=lambda v: v, fmt="{:.1f}"):
    bare = scale(med(bare_kind, key)) if bare_kind else 0.0
    bare_text = fmt.format(bare) if bare_kind else ""
    after = scale(med(kind, key))
    if compare:
        before = scale(med(kind + "_before", key))
        cells = [f"{fmt.format(v)} ({ratio(v, bare)}×)" if bare_kind else fmt.format(v)
                 for v in (before, after)]
        print(f"| {label:50} | {bare_text:>9} | {cells[0]:>16} | {cells[1]:>16} | {goal} |")
    else:
        print(f"| {label:50} | {bare_text:>9} | {fmt.format(after):>9} | "
              f"{ratio(after, bare) if bare_kind else '':>6} | {goal} |")


print(f"\nStart-up under Xvfb, medians of {runs} interleaved rounds; memory 1 s after the first frame")
print(head)
print(rule)
# Goals against the bare window: start-up, then memory 1 s after the first frame (for the
# configured start, after its first refresh).
GOALS = {
    "first": {"paint_ms": "≤ 1.2×", "cpu_ms": "≤ 1.4×", "rss_kib": "≤ 1.3×", "uss_kib": "≤ 1.3×"},
    "configured": {"paint_ms": "≤ 1.3×", "rss_kib": "≤ 1.5×", "uss_kib": "≤ 1.45×"},
}
for kind, name in (("first", "first start (settings view)"),
                   ("configured", "configured start (dashboard)")):
    goal = GOALS[kind]
    line(f"exec to first frame, {name}, ms", kind, "paint_ms", goal.get("paint_ms", ""))
    line("  CPU time to first frame, ms", kind, "cpu_ms", goal.get("cpu_ms", ""))
    line("  resident (RSS), MiB", kind, "rss_kib", goal.get("rss_kib", ""), scale=mib)
    line("  proportional (PSS), MiB", kind, "pss_kib", "", scale=mib)
    line("  private (USS), MiB", kind, "uss_kib", goal.get("uss_kib", ""), scale=mib)
    line("  private dirty (heap and written data), MiB", kind, "dirty_kib", "", scale=mib)
line(f"idle CPU over {idle} s, dashboard at 60 %, % of a core", "idle_at60", "idle_cpu_percent",
     "≤ 2×", bare_kind="idle_bare", fmt="{:.3f}")
line(f"idle CPU over {idle} s, 85 % with the alert, % of a core", "idle_at85",
     "idle_cpu_percent", "≤ 2×", bare_kind="idle_bare", fmt="{:.3f}")

print(f"\nUI thread (offscreen, medians over many calls; median of the runs, lowest–highest run)")
if compare:
    print(f"| {'':50} | {'before':>22} | {'after':>22} | goal |")
    print(f"|{'-' * 52}|{'-' * 24}|{'-' * 24}|------|")
else:
    print(f"| {'':50} | {'value':>22} | goal |")
    print(f"|{'-' * 52}|{'-' * 24}|------|")
for label, key, goal in (("apply one refresh result (new balance), µs", "apply_us", ""),
                         ("  ... and repainted, µs", "apply_paint_us", "≤ 1600 µs"),
                         ("apply one refresh result (same balance), µs", "apply_steady_us", ""),
                         ("one rate preview, µs", "rate_preview_us", "≤ 50 µs")):
    cells = []
    for kind in (("calls_before", "calls") if compare else ("calls",)):
        low, high = spread(kind, key)
        cells.append(f"{med(kind, key):.1f} ({low:.0f}–{high:.0f})")
    print(f"| {label:50} | " + " | ".join(f"{c:>22}" for c in cells) + f" | {goal} |")

refresh = rows["refresh"][0]
print("\nOne refresh against the loopback HTTPS server (medians of 100, alternating)")
print(f"| {'':50} | {'libcurl':>9} | {'Quillmere':>9} | {'ratio':>6} | goal |")
print(f"|{'-' * 52}|{'-' * 11}|{'-' * 11}|{'-' * 8}|------|")
print(f"| {'connections opened per refresh':50} | {refresh['plain_connections']:9.2f} | "
      f"{refresh['connections']:9.2f} | {'':6} | 1 |")
print(f"| {'wall time, ms':50} | {refresh['plain_ms']:9.2f} | {refresh['refresh_ms']:9.2f} | "
      f"{refresh['refresh_ms'] / refresh['plain_ms']:6.2f} | ≤ 1.1× |")
