#!/usr/bin/python3
"""Draws a finished run of the job as one PNG: every vertex at its coordinates, coloured by its
round-1 block on the left and by its round-2 piece on the right, with the outline and the worker of
each round-1 block.

  draw_run.py [--root DIR] [--input /OL_STR_input] --out FILE.png [--title TEXT]

DIR is the cluster root (default $CLUSTER_FS_ROOT, else /tmp/cluster-fs). The coordinates come from
the round-1 input directory, the blocks from /OL_STR_parted and the pieces from /OL_STR_rnd2. The
round-1 files carry no split values, so a block's outline is the bounding box of its vertices.
Needs Debian's python3-matplotlib.
"""
import argparse
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.colors  # noqa: E402
import matplotlib.patches  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import PIL.Image  # noqa: E402

ROUND1_DIR = "/OL_STR_parted"
ROUND2_DIR = "/OL_STR_rnd2"


class RunError(Exception):
    pass


def lines(path, cluster_path):
    """Yields (line number, the three leading words, the words after the TAB) of every non-blank
    line of a file."""
    with open(path, "rb") as fh:
        for number, raw in enumerate(fh, 1):
            if not raw.strip():
                continue
            head, _, tail = raw.partition(b"\t")
            head = head.split()
            if len(head) < 3:
                raise RunError("line %d of %s lacks its three leading fields" % (number, cluster_path))
            yield number, head[:3], tail


def read_coordinates(root, input_dir):
    local = os.path.join(root, input_dir.lstrip("/"))
    if not os.path.isdir(local):
        raise RunError("no round-1 input directory %s in the cluster root %s" % (input_dir, root))
    coordinates = {}
    for name in sorted(os.listdir(local)):
        path = os.path.join(local, name)
        if not os.path.isfile(path):
            continue
        cluster_path = input_dir.rstrip("/") + "/" + name
        for number, (vid, x, y), _ in lines(path, cluster_path):
            try:
                coordinates[int(vid)] = (float(x), float(y))
            except ValueError:
                raise RunError("line %d of %s has no number for its id, x or y" % (number, cluster_path))
    return coordinates


def read_round(root, directory):
    """Returns the ids, block ids and workers of every line of a round's part files, the pairs of
    different blocks that an edge joins, and the number of part files (one per worker)."""
    local = os.path.join(root, directory.lstrip("/"))
    names = sorted(n for n in os.listdir(local) if n.startswith("part_")) if os.path.isdir(local) else []
    if not names:
        raise RunError("no part files in %s of the cluster root %s: has the run finished?" % (directory, root))
    ids, blocks, workers, touching = [], [], [], set()
    for name in names:
        cluster_path = directory + "/" + name
        for number, fields, tail in lines(os.path.join(local, name), cluster_path):
            try:
                vid, block, worker = (int(f) for f in fields)
                touching.update((block, other) for other in map(int, tail.split()[2::4]) if other != block)
            except ValueError:
                raise RunError("line %d of %s has no number for an id, block or worker" % (number, cluster_path))
            ids.append(vid)
            blocks.append(block)
            workers.append(worker)
    return np.array(ids, dtype=np.int64), np.array(blocks, dtype=np.int64), np.array(workers, dtype=np.int64), \
        touching, len(names)


def place(ids, coordinates, directory, input_dir):
    xy = np.empty((len(ids), 2))
    for k, vid in enumerate(ids.tolist()):
        point = coordinates.get(vid)
        if point is None:
            raise RunError("vertex %d of %s has no line in %s" % (vid, directory, input_dir))
        xy[k] = point
    return xy


# Sixteen colours, one per round-1 block, in an order that sets blocks next to each other far apart.
BLOCK_PALETTE = np.array([matplotlib.colors.to_rgb(c) for c in (
    "#1f77b4", "#e6550d", "#2ca02c", "#d62728", "#f2b701", "#9467bd", "#17becf", "#8c564b",
    "#e377c2", "#7f7f7f", "#bcbd22", "#08306b", "#ff7f0e", "#006d2c", "#a50f15", "#54278f")])
# Pieces are too many for a colour each; ten that no two look alike suffice to tell neighbours apart.
PIECE_PALETTE = np.array(plt.get_cmap("tab10").colors)


def mixed(key):
    """A 64-bit hash of an int, so that pieces with near ids start from unrelated colours."""
    h = (key * 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
    h = ((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
    return h ^ (h >> 32)


def piece_colours(pieces, touching):
    """Gives every piece a colour that no piece joined to it by an edge has, where the palette
    allows: largest pieces first, each from a hashed start in the palette."""
    neighbours = {}
    for a, b in touching:
        neighbours.setdefault(a, set()).add(b)
        neighbours.setdefault(b, set()).add(a)
    keys, counts = np.unique(pieces, return_counts=True)
    colour = {}
    for piece in keys[np.argsort(-counts, kind="stable")].tolist():
        taken = {colour[n] for n in neighbours.get(piece, ()) if n in colour}
        start = mixed(piece) % len(PIECE_PALETTE)
        ring = [(start + k) % len(PIECE_PALETTE) for k in range(len(PIECE_PALETTE))]
        colour[piece] = next((c for c in ring if c not in taken), start)
    return PIECE_PALETTE[[colour[p] for p in pieces.tolist()]]


def outlines(ax, xy, blocks, workers, labelled):
    for block in np.unique(blocks):
        mine = blocks == block
        low, high = xy[mine].min(axis=0), xy[mine].max(axis=0)
        ax.add_patch(matplotlib.patches.Rectangle(low, *(high - low), fill=False, linewidth=1.2 if labelled else 0.6,
                                                  edgecolor="black" if labelled else "0.35"))
        if labelled:
            owners = sorted(set(workers[mine].tolist()))
            ax.text(*((low + high) / 2), "block %d\nworker %s" % (block, ",".join(map(str, owners))), ha="center",
                    va="center", fontsize=9, bbox=dict(boxstyle="round,pad=0.2", facecolor="white", alpha=0.8,
                                                       linewidth=0))


def save_png(fig, out):
    # A palette image: the picture has few colours, and the file stays a fraction of its RGB size.
    fig.canvas.draw()
    image = PIL.Image.frombuffer("RGBA", fig.canvas.get_width_height(), fig.canvas.buffer_rgba()).convert("RGB")
    image.quantize(colors=256, method=PIL.Image.Quantize.MEDIANCUT).save(out, format="PNG", optimize=True)


def draw(root, input_dir, out, title):
    coordinates = read_coordinates(root, input_dir)
    ids1, blocks1, workers1, _, workers = read_round(root, ROUND1_DIR)
    ids2, pieces, _, touching, _ = read_round(root, ROUND2_DIR)
    xy1 = place(ids1, coordinates, ROUND1_DIR, input_dir)
    xy2 = place(ids2, coordinates, ROUND2_DIR, input_dir)
    shown1 = np.isfinite(xy1).all(axis=1)
    shown2 = np.isfinite(xy2).all(axis=1)

    vertices = len(ids1)
    size = float(np.clip(300000.0 / max(vertices, 1), 0.6, 30.0))
    fig, axes = plt.subplots(1, 2, figsize=(16, 8.6), dpi=150, sharex=True, sharey=True, layout="constrained")
    left, right = axes
    left.scatter(xy1[shown1, 0], xy1[shown1, 1], c=BLOCK_PALETTE[blocks1[shown1] % 16], s=size, marker=".",
                 linewidths=0, zorder=2)
    outlines(left, xy1[shown1], blocks1[shown1], workers1[shown1], labelled=True)
    left.set_title("Round 1: %d blocks hold vertices, coloured by block; label: block and its worker\n"
                   "outline: bounding box of the block's vertices" % len(np.unique(blocks1)), fontsize=11)
    right.scatter(xy2[shown2, 0], xy2[shown2, 1], c=piece_colours(pieces, touching)[shown2], s=size, marker=".",
                  linewidths=0, zorder=2)
    outlines(right, xy1[shown1], blocks1[shown1], workers1[shown1], labelled=False)
    right.set_title("Round 2: %d connected pieces, coloured so that pieces joined by an edge differ\n"
                    "grey outline: the round-1 blocks" % len(np.unique(pieces)), fontsize=11)
    for ax in axes:
        ax.set_aspect("equal", adjustable="box")
        ax.tick_params(labelsize=8)
        ax.ticklabel_format(useOffset=False, style="plain")
    fig.suptitle("%s%d vertices, %d worker%s" % (title + ": " if title else "", vertices, workers,
                                                "" if workers == 1 else "s"), fontsize=13)
    save_png(fig, out)
    plt.close(fig)


def main(argv=None):
    ap = argparse.ArgumentParser(description="Draws a finished run of the job as one PNG.")
    ap.add_argument("--root", default=os.environ.get("CLUSTER_FS_ROOT") or "/tmp/cluster-fs")
    ap.add_argument("--input", default="/OL_STR_input", help="the round-1 input directory of the cluster")
    ap.add_argument("--out", required=True, help="the PNG to write")
    ap.add_argument("--title", default="")
    a = ap.parse_args(argv)
    try:
        draw(a.root, a.input, a.out, a.title)
    except (RunError, OSError) as error:
        print("draw_run: %s" % error, file=sys.stderr)
        return 1
    print("Picture of the run: %s" % a.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
