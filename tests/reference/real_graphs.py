"""The real graphs of the repository's data folder, held against its SHA256SUMS before a test reads
them, so that a missing or damaged file fails the test and is named instead of being skipped."""

import hashlib
import os

DEFAULT_DATA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")
MANIFEST = "SHA256SUMS"


class MissingGraph(Exception):
    pass


def data_dir():
    return os.path.abspath(os.environ.get("TEST_DATA_DIR") or DEFAULT_DATA_DIR)


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as fh:
        for chunk in iter(lambda: fh.read(1 << 20), b""):
            digest.update(chunk)
    return digest.hexdigest()


def require(data, graph):
    """Returns the folder of `graph` inside `data` once every file the manifest lists for it is
    there with its listed SHA-256; raises MissingGraph naming the first file that is not."""
    manifest = os.path.join(data, MANIFEST)
    if not os.path.isfile(manifest):
        raise MissingGraph("missing graph file list %s" % manifest)
    listed = []
    with open(manifest) as fh:
        for line in fh:
            digest, _, name = line.rstrip("\n").partition("  ")
            if name.startswith(graph + "/"):
                listed.append((name, digest))
    if not listed:
        raise MissingGraph("%s lists no files of the graph %s" % (manifest, graph))
    for name, digest in listed:
        path = os.path.join(data, name)
        if not os.path.isfile(path):
            raise MissingGraph("missing graph file %s" % path)
        if sha256_of(path) != digest:
            raise MissingGraph("graph file %s differs from its SHA-256 in %s" % (path, manifest))
    return os.path.join(data, graph)
