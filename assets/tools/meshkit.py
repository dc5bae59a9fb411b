"""Shared helpers for the scripts that generate the built-in meshes.

A mesh here is a pair (positions, triangles): positions is a list of
(x, y, z) tuples, triangles a list of (a, b, c) index tuples, counter-clockwise
seen from outside. Everything uses the Python standard library only.
"""

import math
import os
import struct
import zlib


# ---------------------------------------------------------------- vectors

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1],
            a[2] * b[0] - a[0] * b[2],
            a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def normalize(a):
    n = length(a)
    if n < 1e-30:
        return (0.0, 0.0, 0.0)
    return (a[0] / n, a[1] / n, a[2] / n)


# ---------------------------------------------------------------- topology

class Welder:
    """Merges positions that agree to a fixed number of decimals."""

    def __init__(self, decimals=6):
        self.decimals = decimals
        self.positions = []
        self._index = {}

    def add(self, p):
        key = tuple(round(c, self.decimals) for c in p)
        i = self._index.get(key)
        if i is None:
            i = len(self.positions)
            self._index[key] = i
            self.positions.append(tuple(float(c) for c in p))
        return i


def drop_degenerate(triangles):
    return [t for t in triangles if t[0] != t[1] and t[1] != t[2] and t[0] != t[2]]


def compact(positions, triangles):
    """Removes unreferenced positions; returns (positions, triangles)."""
    used = sorted({i for t in triangles for i in t})
    remap = {old: new for new, old in enumerate(used)}
    return ([positions[i] for i in used],
            [(remap[a], remap[b], remap[c]) for a, b, c in triangles])


def components(n_vertices, triangles):
    """Groups triangle indices into edge-connected components."""
    parent = list(range(n_vertices))

    def find(x):
        while parent[x] != x:
            parent[x] = parent[parent[x]]
            x = parent[x]
        return x

    for a, b, c in triangles:
        ra, rb, rc = find(a), find(b), find(c)
        parent[rb] = ra
        parent[find(rc)] = ra
    groups = {}
    for ti, t in enumerate(triangles):
        groups.setdefault(find(t[0]), []).append(ti)
    return list(groups.values())


def signed_volume(positions, triangles):
    v = 0.0
    for a, b, c in triangles:
        v += dot(positions[a], cross(positions[b], positions[c]))
    return v / 6.0


def check_closed_and_outward(positions, triangles, name):
    """Asserts a closed, consistently wound, outward-facing triangle mesh.

    Closed: every undirected edge is used by exactly two triangles.
    Consistent: those two triangles traverse it in opposite directions.
    Outward: every connected component encloses a positive signed volume.
    Returns a short summary string.
    """
    directed = {}
    for ti, (a, b, c) in enumerate(triangles):
        for e in ((a, b), (b, c), (c, a)):
            if e in directed:
                raise AssertionError("%s: directed edge %s used twice (winding or non-manifold)" % (name, e))
            directed[e] = ti
    for (a, b) in directed:
        if (b, a) not in directed:
            raise AssertionError("%s: edge %s has no opposite half (mesh is open)" % (name, (a, b)))
    for t in triangles:
        if len(set(t)) != 3:
            raise AssertionError("%s: degenerate triangle %s" % (name, t))
    comps = components(len(positions), triangles)
    for comp in comps:
        vol = signed_volume(positions, [triangles[i] for i in comp])
        if vol <= 0.0:
            raise AssertionError("%s: a component of %d triangles faces inwards (volume %g)" % (name, len(comp), vol))
    euler = len(positions) - len(directed) // 2 + len(triangles)
    return "%s: %d vertices, %d triangles, %d component(s), closed, outward, Euler characteristic %d" % (
        name, len(positions), len(triangles), len(comps), euler)


def vertex_normals(positions, triangles):
    """Area-weighted vertex normals."""
    acc = [[0.0, 0.0, 0.0] for _ in positions]
    for a, b, c in triangles:
        n = cross(sub(positions[b], positions[a]), sub(positions[c], positions[a]))
        for i in (a, b, c):
            acc[i][0] += n[0]
            acc[i][1] += n[1]
            acc[i][2] += n[2]
    return [normalize(tuple(n)) for n in acc]


def bounds(positions):
    lo = [min(p[k] for p in positions) for k in range(3)]
    hi = [max(p[k] for p in positions) for k in range(3)]
    return lo, hi


def fit(positions, size=2.0, base_at_zero=False):
    """Centres the mesh on the origin and scales its largest extent to size.

    With base_at_zero the lowest point ends at y = 0 instead of centring y.
    """
    lo, hi = bounds(positions)
    centre = [(lo[k] + hi[k]) * 0.5 for k in range(3)]
    if base_at_zero:
        centre[1] = lo[1]
    s = size / max(hi[k] - lo[k] for k in range(3))
    return [tuple((p[k] - centre[k]) * s for k in range(3)) for p in positions]


# ---------------------------------------------------------------- writers

def _fmt(v):
    s = "%.6f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def write_obj(path, positions, normals, triangles, uvs=None, uv_triangles=None, comment=""):
    """Writes an OBJ with one object. Normals share the position indices;
    texture coordinates, when given, have their own index triples."""
    lines = []
    if comment:
        lines.extend("# " + c for c in comment.splitlines())
    lines.append("o " + os.path.splitext(os.path.basename(path))[0])
    for p in positions:
        lines.append("v %s %s %s" % tuple(_fmt(c) for c in p))
    for n in normals:
        lines.append("vn %s %s %s" % tuple(_fmt(c) for c in n))
    if uvs is not None:
        for t in uvs:
            lines.append("vt %s %s" % tuple(_fmt(c) for c in t))
        for (a, b, c), (ta, tb, tc) in zip(triangles, uv_triangles):
            lines.append("f %d/%d/%d %d/%d/%d %d/%d/%d" % (
                a + 1, ta + 1, a + 1, b + 1, tb + 1, b + 1, c + 1, tc + 1, c + 1))
    else:
        for a, b, c in triangles:
            lines.append("f %d//%d %d//%d %d//%d" % (a + 1, a + 1, b + 1, b + 1, c + 1, c + 1))
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_ply(path, positions, normals, triangles, comment=""):
    """Writes a binary little-endian PLY: float x y z nx ny nz, uchar/int faces."""
    header = ["ply", "format binary_little_endian 1.0"]
    if comment:
        header.extend("comment " + c for c in comment.splitlines())
    header += [
        "element vertex %d" % len(positions),
        "property float x", "property float y", "property float z",
        "property float nx", "property float ny", "property float nz",
        "element face %d" % len(triangles),
        "property list uchar int vertex_indices",
        "end_header",
    ]
    body = bytearray()
    vert = struct.Struct("<6f")
    face = struct.Struct("<B3i")
    for p, n in zip(positions, normals):
        body += vert.pack(p[0], p[1], p[2], n[0], n[1], n[2])
    for t in triangles:
        body += face.pack(3, t[0], t[1], t[2])
    with open(path, "wb") as f:
        f.write(("\n".join(header) + "\n").encode("ascii"))
        f.write(bytes(body))


def write_png(path, width, height, rows):
    """Writes an 8-bit RGB PNG; rows is a list of bytes objects, top row first."""
    def chunk(tag, data):
        out = struct.pack(">I", len(data)) + tag + data
        return out + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------- preview

def render_preview(path, positions, triangles, yaw=35.0, pitch=20.0, size=360):
    """Renders a flat-shaded, z-buffered orthographic view to a PNG.

    The camera looks at the origin from the direction given by yaw (about +Y)
    and pitch (above the horizon); back faces are drawn red so that inverted
    winding shows at once.
    """
    cy, sy = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    cp, sp = math.cos(math.radians(pitch)), math.sin(math.radians(pitch))

    def view(p):
        x = cy * p[0] + sy * p[2]
        z = -sy * p[0] + cy * p[2]
        y = cp * p[1] - sp * z
        z = sp * p[1] + cp * z
        return (x, y, z)  # z towards the viewer

    vp = [view(p) for p in positions]
    lo, hi = bounds(vp)
    extent = max(hi[0] - lo[0], hi[1] - lo[1]) * 1.08
    cx, cyc = (lo[0] + hi[0]) * 0.5, (lo[1] + hi[1]) * 0.5
    s = size / extent
    sc = [((p[0] - cx) * s + size * 0.5, (cyc - p[1]) * s + size * 0.5, p[2]) for p in vp]
    depth = [-1e30] * (size * size)
    img = bytearray([40, 40, 60] * (size * size))
    light = normalize((-0.4, 0.6, 0.7))
    for a, b, c in triangles:
        n = normalize(cross(sub(vp[b], vp[a]), sub(vp[c], vp[a])))
        front = n[2] > 0
        shade = abs(dot(n, light)) * 0.8 + 0.2
        col = (int(230 * shade), int(220 * shade), int(200 * shade)) if front else (int(255 * shade), 0, 0)
        (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = sc[a], sc[b], sc[c]
        area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
        if abs(area) < 1e-12:
            continue
        xmin, xmax = max(int(min(x0, x1, x2)), 0), min(int(max(x0, x1, x2)) + 1, size - 1)
        ymin, ymax = max(int(min(y0, y1, y2)), 0), min(int(max(y0, y1, y2)) + 1, size - 1)
        for py in range(ymin, ymax + 1):
            fy = py + 0.5
            for px in range(xmin, xmax + 1):
                fx = px + 0.5
                w0 = ((x1 - fx) * (y2 - fy) - (x2 - fx) * (y1 - fy)) / area
                w1 = ((x2 - fx) * (y0 - fy) - (x0 - fx) * (y2 - fy)) / area
                w2 = 1.0 - w0 - w1
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                z = w0 * z0 + w1 * z1 + w2 * z2
                k = py * size + px
                if z > depth[k]:
                    depth[k] = z
                    img[3 * k:3 * k + 3] = bytes(col)
    rows = [img[3 * size * r:3 * size * (r + 1)] for r in range(size)]
    write_png(path, size, size, rows)


def orient_consistently(triangles):
    """Flips triangles so that each edge-connected patch is consistently wound.

    triangles is a list of 3-lists of corners; a corner's first element is the
    position index (further elements, such as a uv index, travel with it). The
    mesh must be edge-manifold. Returns the new list; each component keeps the
    winding of its first triangle.
    """
    tris = [list(t) for t in triangles]
    edge_tris = {}
    for ti, t in enumerate(tris):
        for k in range(3):
            a, b = t[k][0], t[(k + 1) % 3][0]
            edge_tris.setdefault((min(a, b), max(a, b)), []).append(ti)
    done = [False] * len(tris)
    for start in range(len(tris)):
        if done[start]:
            continue
        done[start] = True
        stack = [start]
        while stack:
            ti = stack.pop()
            t = tris[ti]
            for k in range(3):
                a, b = t[k][0], t[(k + 1) % 3][0]
                for nj in edge_tris[(min(a, b), max(a, b))]:
                    if nj == ti or done[nj]:
                        continue
                    n = tris[nj]
                    same = any(n[m][0] == a and n[(m + 1) % 3][0] == b for m in range(3))
                    if same:
                        n.reverse()
                    done[nj] = True
                    stack.append(nj)
    return tris


def boundary_loops(triangles):
    """Returns the boundary loops (lists of position indices) of a mesh whose
    boundary vertices each touch exactly two boundary edges."""
    count = {}
    for t in triangles:
        for k in range(3):
            a, b = t[k], t[(k + 1) % 3]
            e = (min(a, b), max(a, b))
            count[e] = count.get(e, 0) + 1
    nbr = {}
    for (a, b), c in count.items():
        if c == 1:
            nbr.setdefault(a, []).append(b)
            nbr.setdefault(b, []).append(a)
    for v, ns in nbr.items():
        if len(ns) != 2:
            raise AssertionError("boundary vertex %d has %d boundary edges" % (v, len(ns)))
    loops = []
    seen = set()
    for v0 in sorted(nbr):
        if v0 in seen:
            continue
        loop = [v0]
        seen.add(v0)
        prev, cur = v0, nbr[v0][0]
        while cur != v0:
            loop.append(cur)
            seen.add(cur)
            a, b = nbr[cur]
            prev, cur = cur, (b if a == prev else a)
        loops.append(loop)
    return loops


def normal_disagreements(positions, normals, triangles):
    """Counts triangles whose winding normal points away from the sum of
    their vertex normals (such triangles shade as if lit from behind)."""
    bad = 0
    for a, b, c in triangles:
        n = cross(sub(positions[b], positions[a]), sub(positions[c], positions[a]))
        if dot(n, add(add(normals[a], normals[b]), normals[c])) < 0:
            bad += 1
    return bad
