#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (tests/fuzz/corpus/<target>/) from the shipped
assets and a few small hand-made files. Rerunning it reproduces the committed corpus; files
added by hand to a target's folder (regression inputs) are left alone.

    python3 scripts/make-fuzz-corpus.py
"""
import base64
import json
import struct
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
CORPUS = ROOT / "tests" / "fuzz" / "corpus"

# A unit quad as two triangles, and a tetrahedron: small meshes the hand-made files share.
QUAD_POSITIONS = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
QUAD_TRIANGLES = [(0, 1, 2), (0, 2, 3)]
TETRA_POSITIONS = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)]
TETRA_TRIANGLES = [(0, 2, 1), (0, 1, 3), (0, 3, 2), (1, 2, 3)]


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode())


def dump(value):
    return json.dumps(value, indent=1) + "\n"


# ---- glTF --------------------------------------------------------------------------------------


def gltf_document(positions, triangles, uri=None, with_node_transform=False):
    """A glTF document over one buffer: positions (float32 VEC3) then indices (uint16)."""
    vertex_bytes = b"".join(struct.pack("<3f", *p) for p in positions)
    index_bytes = b"".join(struct.pack("<3H", *t) for t in triangles)
    while len(index_bytes) % 4:
        index_bytes += b"\0"
    blob = vertex_bytes + index_bytes
    buffer = {"byteLength": len(blob)}
    if uri is not None:
        buffer["uri"] = uri(blob)
    lo = [min(p[i] for p in positions) for i in range(3)]
    hi = [max(p[i] for p in positions) for i in range(3)]
    node = {"mesh": 0}
    if with_node_transform:
        node.update({"translation": [0, 1, 0], "rotation": [0, 0.7071068, 0, 0.7071068],
                     "scale": [2, 2, 2]})
    doc = {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [node],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "mode": 4}]}],
        "buffers": [buffer],
        "bufferViews": [
            {"buffer": 0, "byteOffset": 0, "byteLength": len(vertex_bytes), "target": 34962},
            {"buffer": 0, "byteOffset": len(vertex_bytes), "byteLength": 6 * len(triangles),
             "target": 34963},
        ],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": len(positions), "type": "VEC3",
             "min": lo, "max": hi},
            {"bufferView": 1, "componentType": 5123, "count": 3 * len(triangles),
             "type": "SCALAR"},
        ],
    }
    return doc, blob


def data_uri(blob):
    return "data:application/octet-stream;base64," + base64.b64encode(blob).decode()


def glb(doc, blob):
    text = json.dumps(doc).encode()
    text += b" " * (-len(text) % 4)
    blob += b"\0" * (-len(blob) % 4)
    chunks = struct.pack("<II", len(text), 0x4E4F534A) + text
    chunks += struct.pack("<II", len(blob), 0x004E4942) + blob
    return struct.pack("<III", 0x46546C67, 2, 12 + len(chunks)) + chunks


def make_gltf():
    quad, _ = gltf_document(QUAD_POSITIONS, QUAD_TRIANGLES, uri=data_uri)
    write("gltf", "quad.gltf", dump(quad))
    tetra, _ = gltf_document(TETRA_POSITIONS, TETRA_TRIANGLES, uri=data_uri,
                             with_node_transform=True)
    write("gltf", "tetra_node_transform.gltf", dump(tetra))
    doc, blob = gltf_document(TETRA_POSITIONS, TETRA_TRIANGLES)
    write("gltf", "tetra.glb", glb(doc, blob))
    # Damaged in the ways a reader must refuse.
    write("gltf", "accessor_past_buffer.gltf",
          dump({**quad, "accessors": [{**quad["accessors"][0], "count": 1000},
                                      quad["accessors"][1]]}))
    write("gltf", "truncated.glb", glb(doc, blob)[:40])


# ---- OBJ ---------------------------------------------------------------------------------------


def make_obj():
    mtl = "newmtl soft\nKd 0.9 0.4 0.5\nmap_Kd missing.png\n"
    lines = ["mtllib input.mtl", "o tetra", "usemtl soft"]
    lines += ["v %g %g %g" % p for p in TETRA_POSITIONS]
    lines += ["vt 0 0", "vt 1 0", "vt 0 1", "vn 0 0 1"]
    lines += ["f %d/%d/1 %d/%d/1 %d/%d/1" % (a + 1, a % 3 + 1, b + 1, b % 3 + 1, c + 1, c % 3 + 1)
              for a, b, c in TETRA_TRIANGLES]
    write("obj", "tetra_with_mtl.obj", "\n".join(lines) + "\n#--mtl--\n" + mtl)
    # A quad face (triangulated), negative indices and a second shape.
    write("obj", "quad_negative_indices.obj",
          "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf -4 -3 -2 -1\no second\nv 2 0 0\nf 1 2 5\n")
    write("obj", "backdrop.obj", (ASSETS / "scenes" / "backdrop.obj").read_bytes())
    write("obj", "index_outside.obj", "v 0 0 0\nv 1 0 0\nf 1 2 9\n")


# ---- vertex cache and scenario -----------------------------------------------------------------


def cache_entries(positions, triangles):
    links = [set() for _ in positions]
    for t in triangles:
        for i in range(3):
            a, b = t[i], t[(i + 1) % 3]
            links[a].add(b)
            links[b].add(a)
    return [{"position": list(p), "index": i, "duplicatedMeshIndexes": [],
             "neighboursCacheIndexes": sorted(links[i])} for i, p in enumerate(positions)]


def make_vertex_cache():
    entries = cache_entries(TETRA_POSITIONS, TETRA_TRIANGLES)
    cache = {"format": "squish-vertex-cache", "version": 1, "mesh": "tetra.obj",
             "meshVertexCount": len(TETRA_POSITIONS), "vertices": entries}
    write("vertex_cache", "tetra.cache.json", dump(cache))
    # The quad with its fourth corner given again as a duplicate mesh vertex (a seam).
    quad = cache_entries(QUAD_POSITIONS, QUAD_TRIANGLES)
    quad[0]["duplicatedMeshIndexes"] = [4]
    write("vertex_cache", "quad_seam.cache.json",
          dump({**cache, "mesh": "quad.obj", "meshVertexCount": 5, "vertices": quad}))
    broken = json.loads(json.dumps(cache))
    broken["vertices"][1]["neighboursCacheIndexes"].append(907)
    write("vertex_cache", "neighbour_outside.cache.json", dump(broken))
    # The first lines of a shipped cache, closed off.
    head = (ASSETS / "toys" / "ball" / "ball.cache.json").read_text().splitlines()[:12]
    write("vertex_cache", "ball_head.cache.json", "\n".join(head) + "\n")


def make_scenario():
    entries = cache_entries(TETRA_POSITIONS, TETRA_TRIANGLES)
    frames = [
        {"dt": 1 / 60, "touches": [
            {"op": "start", "id": 0, "point": [0.2, 0.2, -1], "normal": [0, 0, -1]},
            {"op": "start", "id": 3, "point": [0.1, 0.1, -1], "normal": [0, 0, -1]}]},
        {"dt": 1 / 240, "touches": [{"op": "update", "id": 0, "point": [0.25, 0.2, -1]}]},
        {"dt": 1 / 15, "touches": [{"op": "stop", "id": 0}, {"op": "stop", "id": 3}]},
        {"dt": 0.5},
    ]
    scenario = {"vertices": entries, "meshVertexCount": len(TETRA_POSITIONS),
                "triangles": [i for t in TETRA_TRIANGLES for i in t],
                "toy": {"position": [0, 0.1, 0], "eulerAngles": [0, 10, 0]},
                "settings": {"pressureRadius": 0.3},
                "deformer": {"rotationAngleLimit": [180, 60, 30], "moveSpeedMult": 0.7},
                "record": "every", "frames": frames}
    write("scenario", "tetra_two_fingers.json", dump(scenario))
    write("scenario", "no_cache.json", dump({"vertices": [], "meshVertexCount": 0,
                                             "frames": [{"dt": 0.1}]}))
    write("scenario", "negative_dt.json", dump({**scenario, "frames": [{"dt": -0.01}]}))


# ---- files the game loads: sessions, templates, settings ---------------------------------------


def make_from_assets():
    for f in sorted((ASSETS / "sessions").glob("*.json")):
        write("session", f.name, f.read_bytes())
    templates = [ASSETS / "scenes" / "sandbox.json", ASSETS / "scenes" / "scenes.json",
                 *sorted((ASSETS / "sandbox").glob("*.json")),
                 *sorted((ASSETS / "toys").glob("*/*.json")),
                 *sorted((ASSETS / "Squeezer Items").glob("*.json"))]
    for f in templates:
        if not f.name.endswith((".material.json", ".cache.json")):
            write("template", f.parent.name.replace(" ", "_") + "_" + f.name, f.read_bytes())
    write("template", "unknown_component.json",
          dump({"object": {"name": "X", "components": [{"type": "NoSuchThing"}]}}))
    settings = [ASSETS / "settings" / "squeezer_settings.json",
                *sorted(ASSETS.glob("*/*.material.json")),
                *sorted(ASSETS.glob("*/*/*.material.json"))]
    for f in settings:
        write("settings", f.parent.name + "_" + f.name, f.read_bytes())
    write("settings", "unknown_class.json", dump({"class": "NoSuchSettings", "x": 1}))
    write("settings", "wrong_type.json", dump({"class": "SqueezerSettings", "toVertex": "many"}))


def main():
    make_gltf()
    make_obj()
    make_vertex_cache()
    make_scenario()
    make_from_assets()


if __name__ == "__main__":
    main()
