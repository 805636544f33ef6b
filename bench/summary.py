"""The side-by-side table that ends `make bench`.

Reads the `phase N ns_per_item` lines that the benchmark programs printed
(the files named after the goals file, or standard input) and prints, for
each row of the goals file, our figure, the peer's, the ratio ours / peer,
the goal and whether it holds; then every measured phase that no row names.
Lines that do not have that form (comments, notes) are skipped.
"""
import sys


def read_goals(path):
    rows = []
    with open(path, encoding="utf-8") as goals:
        for line in goals:
            fields = line.split()
            if not fields or fields[0].startswith("#"):
                continue
            phase, peer, goal = (fields + ["-", "-"])[:3]
            rows.append((phase, None if peer == "-" else peer,
                         None if goal == "-" else float(goal)))
    return rows


def read_figures(streams):
    figures = {}
    for stream in streams:
        for line in stream:
            fields = line.split()
            if len(fields) != 3 or fields[0].startswith("#"):
                continue
            try:
                int(fields[1])
                figures[fields[0]] = float(fields[2])
            except ValueError:
                continue
    return figures


def number(value):
    return "-" if value is None else f"{value:,.1f}"


def table(rows, figures):
    lines = [("phase", "ours ns", "peer", "peer ns", "ours/peer", "goal", "holds")]
    named = set()
    for phase, peer, goal in rows:
        named.update({phase, peer} - {None})
        ours = figures.get(phase)
        theirs = figures.get(peer) if peer else None
        ratio = ours / theirs if ours is not None and theirs else None
        holds = "-"
        if goal is not None:
            holds = "not run" if ratio is None else ("yes" if ratio <= goal else "NO")
        lines.append((phase, number(ours), peer or "-", number(theirs),
                      "-" if ratio is None else f"{ratio:.2f}",
                      "-" if goal is None else f"<= {goal:g}", holds))
    for phase in figures:
        if phase not in named:
            lines.append((phase, number(figures[phase]), "-", "-", "-", "-", "-"))
    widths = [max(len(line[i]) for line in lines) for i in range(len(lines[0]))]
    out = []
    for line in lines:
        cells = [line[0].ljust(widths[0])] + [c.rjust(w) for c, w in zip(line[1:], widths[1:])]
        out.append("  ".join(cells).rstrip())
    return "\n".join(out)


def main(argv):
    if len(argv) < 2:
        print("usage: summary.py GOALS [RESULTS...]", file=sys.stderr)
        return 2
    streams = [open(p, encoding="utf-8") for p in argv[2:]] or [sys.stdin]
    figures = read_figures(streams)
    print("\n# side by side (ns per item; ours/peer below the goal holds)")
    print(table(read_goals(argv[1]), figures))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
