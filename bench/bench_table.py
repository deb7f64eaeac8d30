"""Prints the benchmark tables from the lines measure.sh collected: KIND key=value ...

Kinds ending in "_before" come from the baseline build; with them the tables compare the two."""
import statistics
import sys

results, runs, idle, dashboard = sys.argv[1:5]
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


def builds(kind):
    """The kind's rows of both builds, the baseline's first, with their labels."""
    if compare:
        return [(kind + "_before", "before"), (kind, "after")]
    return [(kind, "")]


# The job's floor part by part, then Quillmere against it: every figure measured in one run.
# Floor rows show what each part added to the row above; Quillmere's rows their ratio to the
# floor of the same scene.
COLUMNS = (("cpu_ms", "CPU to first frame, ms", lambda v: v),
           ("paint_ms", "exec to first frame, ms", lambda v: v),
           ("rss_kib", "resident, MiB", mib),
           ("dirty_kib", "private dirty, MiB", mib))
print(f"\nThe job's floor and Quillmere: start-up under Xvfb, medians of {runs} interleaved "
      f"rounds; memory 1 s after the first frame, or {dashboard} s after it (two rounds) in the "
      f"last rows. In brackets what a part adds to the floor above it, or Quillmere's ratio to "
      f"the floor of its scene (the configured start's with libcurl's first refresh)")
print(f"| {'':58} | " + " | ".join(f"{title:>23}" for _, title, _ in COLUMNS) + " |")
print(f"|{'-' * 60}|" + "|".join("-" * 25 for _ in COLUMNS) + "|")


def parts_row(label, kind, above=None, floor=None):
    cells = []
    for key, _, scale in COLUMNS:
        value = scale(med(kind, key))
        if above:
            cells.append(f"{value:.1f} ({value - scale(med(above, key)):+.1f})")
        elif floor:
            cells.append(f"{value:.1f} ({ratio(value, scale(med(floor, key)))}×)")
        else:
            cells.append(f"{value:.1f}")
    print(f"| {label:58} | " + " | ".join(f"{cell:>23}" for cell in cells) + " |")


parts_row("bare Qt window", "bare")
parts_row("+ three colour-emoji labels", "emoji", above="bare")
parts_row("+ secret-service read (QtKeychain) before the first frame", "secret", above="emoji")
parts_row("+ one-copy claim (QLockFile, QLocalServer) = the floor", "floor", above="secret")
parts_row("  + libcurl's first refresh (configured start's floor)", "floor_fetch", above="floor")
parts_row("the floor + the design's fonts = the typeset floor", "typeset", above="floor")
parts_row("  + libcurl's first refresh", "typeset_fetch", above="typeset")
for kind, build in builds("first"):
    parts_row(f"Quillmere, first start {build} (to the typeset floor)".replace("  ", " "), kind,
              floor="typeset")
for kind, build in builds("configured"):
    parts_row(f"Quillmere, configured start {build} (to the typeset floor)".replace("  ", " "),
              kind, floor="typeset_fetch")
parts_row(f"the floor with libcurl's refreshes, after {dashboard} s", "floor_dash")
for kind, build in builds("dash"):
    parts_row(f"Quillmere, dashboard at 60 %, after {dashboard} s {build}".rstrip(), kind,
              floor="floor_dash")

if compare:
    head = f"| {'':58} | {'floor':>9} | {'before':>16} | {'after':>16} | goal |"
    rule = f"|{'-' * 60}|{'-' * 11}|{'-' * 18}|{'-' * 18}|------|"
else:
    head = f"| {'':58} | {'floor':>9} | {'Quillmere':>9} | {'ratio':>6} | goal |"
    rule = f"|{'-' * 60}|{'-' * 11}|{'-' * 11}|{'-' * 8}|------|"


def line(label, kind, key, goal, floor_kind, scale=lambda v: v, fmt="{:.1f}"):
    floor = scale(med(floor_kind, key))
    after = scale(med(kind, key))
    if compare:
        before = scale(med(kind + "_before", key))
        cells = [f"{fmt.format(v)} ({ratio(v, floor)}×)" for v in (before, after)]
        print(f"| {label:58} | {fmt.format(floor):>9} | {cells[0]:>16} | {cells[1]:>16} | "
              f"{goal} |")
    else:
        print(f"| {label:58} | {fmt.format(floor):>9} | {fmt.format(after):>9} | "
              f"{ratio(after, floor):>6} | {goal} |")


print(f"\nGoals: Quillmere against the typeset floor (start-up and memory), against the bare "
      f"window and the animated floor (idle CPU), against the job's floor (the dashboard's "
      f"memory)")
print(head)
print(rule)
# A configured start makes its first refresh before its first frame, so its floor makes one too
# (libcurl loaded, the two requests on a thread).
for kind, name, floor in (("first", "first start (settings view)", "typeset"),
                          ("configured", "configured start (dashboard)", "typeset_fetch")):
    line(f"{name}: CPU to first frame, ms", kind, "cpu_ms", "≤ 1.15×", floor)
    line("  resident, MiB", kind, "rss_kib", "≤ 1.1×", floor, scale=mib)
    line("  private dirty, MiB", kind, "dirty_kib", "", floor, scale=mib)
line(f"dashboard {dashboard} s after its first refresh: resident, MiB", "dash", "rss_kib",
     "≤ 1.2×", "floor_dash", scale=mib)
line("  private dirty, MiB (the floor with libcurl's refreshes)", "dash", "dirty_kib", "",
     "floor_dash", scale=mib)
line(f"idle CPU over {idle} s, dashboard at 60 %, % of a core", "idle_at60", "idle_cpu_percent",
     "≤ 1.2×", "idle_bare", fmt="{:.3f}")
line(f"idle CPU over {idle} s, 85 % with the alert, % of a core", "idle_at85",
     "idle_cpu_percent", "≤ 1.2×", "idle_animated", fmt="{:.3f}")

print(f"\nSpread of the goals' figures: lowest–highest of the rounds (median)")
print(f"| {'':58} | {'CPU to first frame, ms':>24} | {'resident, MiB':>24} |")
print(f"|{'-' * 60}|{'-' * 26}|{'-' * 26}|")
for label, kind in (("the typeset floor", "typeset"),
                    ("  + libcurl's first refresh", "typeset_fetch"),
                    *((f"Quillmere, first start {build}".rstrip(), kind)
                      for kind, build in builds("first")),
                    *((f"Quillmere, configured start {build}".rstrip(), kind)
                      for kind, build in builds("configured"))):
    cells = []
    for key, scale in (("cpu_ms", lambda v: v), ("rss_kib", mib)):
        low, high = spread(kind, key)
        cells.append(f"{scale(low):.1f}–{scale(high):.1f} ({scale(med(kind, key)):.1f})")
    print(f"| {label:58} | " + " | ".join(f"{c:>24}" for c in cells) + " |")
print(f"| {'':58} | {'idle CPU, % of a core, each round':>51} |")
for label, kind in (("the bare window", "idle_bare"), ("the animated floor", "idle_animated"),
                    *((f"Quillmere at 60 % {build}".rstrip(), kind)
                      for kind, build in builds("idle_at60")),
                    *((f"Quillmere at 85 % {build}".rstrip(), kind)
                      for kind, build in builds("idle_at85"))):
    values = ", ".join(f"{row['idle_cpu_percent']:.3f}" for row in rows[kind])
    print(f"| {label:58} | {values:>51} |")

print(f"\nUI thread (offscreen, medians over many calls; median of the runs, lowest–highest run)")
if compare:
    print(f"| {'':58} | {'before':>22} | {'after':>22} | goal |")
    print(f"|{'-' * 60}|{'-' * 24}|{'-' * 24}|------|")
else:
    print(f"| {'':58} | {'value':>22} | goal |")
    print(f"|{'-' * 60}|{'-' * 24}|------|")
for label, key, goal in (("apply one refresh result (new balance), µs", "apply_us", ""),
                         ("  ... and repainted, µs", "apply_paint_us", "≤ 1600 µs"),
                         ("apply one refresh result (same balance), µs", "apply_steady_us", ""),
                         ("one rate preview, µs", "rate_preview_us", "≤ 50 µs")):
    cells = []
    for kind in (("calls_before", "calls") if compare else ("calls",)):
        low, high = spread(kind, key)
        cells.append(f"{med(kind, key):.1f} ({low:.0f}–{high:.0f})")
    print(f"| {label:58} | " + " | ".join(f"{c:>22}" for c in cells) + f" | {goal} |")

refresh = rows["refresh"][0]
print("\nOne refresh against the loopback HTTPS server (medians of 100, alternating)")
print(f"| {'':58} | {'libcurl':>9} | {'Quillmere':>9} | {'ratio':>6} | goal |")
print(f"|{'-' * 60}|{'-' * 11}|{'-' * 11}|{'-' * 8}|------|")
print(f"| {'connections opened per refresh':58} | {refresh['plain_connections']:9.2f} | "
      f"{refresh['connections']:9.2f} | {'':6} | 1 |")
print(f"| {'wall time, ms':58} | {refresh['plain_ms']:9.2f} | {refresh['refresh_ms']:9.2f} | "
      f"{refresh['refresh_ms'] / refresh['plain_ms']:6.2f} | ≤ 1.1× |")
