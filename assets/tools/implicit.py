"""Implicit modelling for the generated sculptures (dragon, buddha).

A model is a list of primitives, each a signed distance function with a
bounding box, merged with a polynomial smooth minimum. The field is sampled
on a regular grid and polygonised with marching tetrahedra (six tetrahedra
per cube along its main diagonal, so neighbouring cubes agree on every face
diagonal). Because the sign of every grid node is strict (inside < 0) and the
crossing vertex of a grid edge is shared by all tetrahedra around it, the
surface is a closed 2-manifold as long as the grid border lies outside.
"""

import math

import meshkit as mk


# ---------------------------------------------------------------- primitives

class Prim:
    """A signed distance function with an axis-aligned box outside of which
    its distance is known to exceed the box margin."""

    def __init__(self, fn, lo, hi):
        self.fn = fn
        self.lo = lo
        self.hi = hi


def sphere(c, r):
    cx, cy, cz = c

    def fn(x, y, z):
        return math.sqrt((x - cx) ** 2 + (y - cy) ** 2 + (z - cz) ** 2) - r
    return Prim(fn, (cx - r, cy - r, cz - r), (cx + r, cy + r, cz + r))


def ellipsoid(c, radii, axes=None):
    """An ellipsoid centred at c; axes are three orthonormal directions
    (defaults to x, y, z) along which radii apply. The distance is the usual
    first-order approximation, good enough near the surface."""
    cx, cy, cz = c
    if axes is None:
        axes = ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))
    (a0, a1, a2), (b0, b1, b2), (e0, e1, e2) = axes
    r0, r1, r2 = radii
    rmin = min(radii)

    def fn(x, y, z):
        dx, dy, dz = x - cx, y - cy, z - cz
        u = (dx * a0 + dy * a1 + dz * a2) / r0
        v = (dx * b0 + dy * b1 + dz * b2) / r1
        w = (dx * e0 + dy * e1 + dz * e2) / r2
        return (math.sqrt(u * u + v * v + w * w) - 1.0) * rmin
    rmax = max(radii)
    return Prim(fn, (cx - rmax, cy - rmax, cz - rmax), (cx + rmax, cy + rmax, cz + rmax))


def cone_capsule(a, b, ra, rb):
    """A capsule from a to b whose radius goes linearly from ra to rb."""
    ax, ay, az = a
    bx, by, bz = b
    ex, ey, ez = bx - ax, by - ay, bz - az
    ee = ex * ex + ey * ey + ez * ez

    def fn(x, y, z):
        px, py, pz = x - ax, y - ay, z - az
        h = (px * ex + py * ey + pz * ez) / ee
        if h < 0.0:
            h = 0.0
        elif h > 1.0:
            h = 1.0
        qx, qy, qz = px - ex * h, py - ey * h, pz - ez * h
        return math.sqrt(qx * qx + qy * qy + qz * qz) - (ra + (rb - ra) * h)
    r = max(ra, rb)
    return Prim(fn, (min(ax, bx) - r, min(ay, by) - r, min(az, bz) - r),
                (max(ax, bx) + r, max(ay, by) + r, max(az, bz) + r))


def rounded_cylinder(c, radius, half_height, rounding):
    """A vertical cylinder (axis +Y) with rounded rims."""
    cx, cy, cz = c
    rr = radius - rounding
    hh = half_height - rounding

    def fn(x, y, z):
        dx = math.sqrt((x - cx) ** 2 + (z - cz) ** 2) - rr
        dy = abs(y - cy) - hh
        outside = math.sqrt(max(dx, 0.0) ** 2 + max(dy, 0.0) ** 2)
        return min(max(dx, dy), 0.0) + outside - rounding
    return Prim(fn, (cx - radius, cy - half_height, cz - radius),
                (cx + radius, cy + half_height, cz + radius))


def slab_triangle(p0, p1, p2, thickness):
    """A triangle thickened to a slab of the given half thickness."""
    def s(a, b):
        return (a[0] - b[0], a[1] - b[1], a[2] - b[2])
    e10, e21, e02 = s(p1, p0), s(p2, p1), s(p0, p2)
    nor = mk.cross(e10, e02)
    c10, c21, c02 = mk.cross(e10, nor), mk.cross(e21, nor), mk.cross(e02, nor)
    nn = mk.dot(nor, nor)
    d10, d21, d02 = mk.dot(e10, e10), mk.dot(e21, e21), mk.dot(e02, e02)

    def fn(x, y, z):
        q0 = (x - p0[0], y - p0[1], z - p0[2])
        q1 = (x - p1[0], y - p1[1], z - p1[2])
        q2 = (x - p2[0], y - p2[1], z - p2[2])
        inside = ((mk.dot(c10, q0) >= 0) + (mk.dot(c21, q1) >= 0) + (mk.dot(c02, q2) >= 0)) >= 2
        if inside:
            d2 = mk.dot(nor, q0) ** 2 / nn
        else:
            def seg(e, q, ee):
                h = max(0.0, min(1.0, mk.dot(e, q) / ee))
                w = (e[0] * h - q[0], e[1] * h - q[1], e[2] * h - q[2])
                return mk.dot(w, w)
            d2 = min(seg(e10, q0, d10), seg(e21, q1, d21), seg(e02, q2, d02))
        return math.sqrt(d2) - thickness
    lo = tuple(min(p0[k], p1[k], p2[k]) - thickness for k in range(3))
    hi = tuple(max(p0[k], p1[k], p2[k]) + thickness for k in range(3))
    return Prim(fn, lo, hi)


def catmull_rom(points, samples_per_span):
    """Samples a Catmull-Rom curve through points (end points repeated)."""
    pts = [points[0]] + list(points) + [points[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for s in range(samples_per_span):
            t = s / samples_per_span
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[k]) + (-p0[k] + p2[k]) * t
                                    + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2
                                    + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3)
                           for k in range(3)))
    out.append(tuple(points[-1]))
    return out


def tube(points, radii, samples_per_span=4):
    """Cone capsules along a Catmull-Rom curve; radii are given per control
    point and interpolated linearly along the samples."""
    path = catmull_rom(points, samples_per_span)
    n = len(path) - 1
    prims = []
    for i in range(n):
        t0, t1 = i / n * (len(radii) - 1), (i + 1) / n * (len(radii) - 1)

        def rad(t):
            k = min(int(t), len(radii) - 2)
            f = t - k
            return radii[k] * (1 - f) + radii[k + 1] * f
        prims.append(cone_capsule(path[i], path[i + 1], rad(t0), rad(t1)))
    return prims


# ---------------------------------------------------------------- field

class Model:
    """Smooth union of primitives with blend radius k."""

    def __init__(self, prims, k):
        self.prims = prims
        self.k = k

    def value(self, x, y, z):
        k = self.k
        m = k
        d = 1e9
        for p in self.prims:
            lo, hi = p.lo, p.hi
            if (lo[0] - m <= x <= hi[0] + m and lo[1] - m <= y <= hi[1] + m
                    and lo[2] - m <= z <= hi[2] + m):
                e = p.fn(x, y, z)
                h = k - abs(d - e)
                d = min(d, e) - (h * h / (4.0 * k) if h > 0 else 0.0)
        return d

    def project(self, p, eps):
        """Moves p onto the zero set along the gradient (two Newton steps)."""
        for _ in range(2):
            x, y, z = p
            g = (self.value(x + eps, y, z) - self.value(x - eps, y, z),
                 self.value(x, y + eps, z) - self.value(x, y - eps, z),
                 self.value(x, y, z + eps) - self.value(x, y, z - eps))
            g = mk.scale(g, 0.5 / eps)
            gg = mk.dot(g, g)
            if gg < 1e-12:
                return p
            f = self.value(x, y, z)
            p = mk.sub(p, mk.scale(g, f / gg))
        return p

    def gradient(self, x, y, z, eps):
        gx = self.value(x + eps, y, z) - self.value(x - eps, y, z)
        gy = self.value(x, y + eps, z) - self.value(x, y - eps, z)
        gz = self.value(x, y, z + eps) - self.value(x, y, z - eps)
        return mk.normalize((gx, gy, gz))

    def bounds(self):
        lo = [min(p.lo[a] for p in self.prims) for a in range(3)]
        hi = [max(p.hi[a] for p in self.prims) for a in range(3)]
        return lo, hi


# Kuhn decomposition of the unit cube: each tetrahedron walks from corner
# (0,0,0) to (1,1,1) one axis at a time.
_PERMS = ((0, 1, 2), (0, 2, 1), (1, 0, 2), (1, 2, 0), (2, 0, 1), (2, 1, 0))


def _kuhn_tets():
    tets = []
    for perm in _PERMS:
        c = [0, 0, 0]
        verts = [tuple(c)]
        for axis in perm:
            c[axis] = 1
            verts.append(tuple(c))
        tets.append(verts)
    return tets


def polygonise(model, cell):
    """Samples model on a grid of the given cell size and returns a closed,
    outward-wound (positions, triangles) of its largest component."""
    lo, hi = model.bounds()
    pad = model.k + 2 * cell
    origin = [lo[a] - pad for a in range(3)]
    dims = [int(math.ceil((hi[a] - lo[a] + 2 * pad) / cell)) + 1 for a in range(3)]
    nx, ny, nz = dims
    values = [0.0] * (nx * ny * nz)
    for i in range(nx):
        x = origin[0] + i * cell
        for j in range(ny):
            y = origin[1] + j * cell
            base = (i * ny + j) * nz
            for k in range(nz):
                values[base + k] = model.value(x, y, origin[2] + k * cell)
    inside = bytearray(1 if v < 0.0 else 0 for v in values)

    def node(i, j, k):
        return (i * ny + j) * nz + k

    def pos(n):
        k = n % nz
        j = (n // nz) % ny
        i = n // (nz * ny)
        return (origin[0] + i * cell, origin[1] + j * cell, origin[2] + k * cell)

    edge_vertex = {}
    positions = []

    def crossing(a, b):
        key = (a, b) if a < b else (b, a)
        v = edge_vertex.get(key)
        if v is None:
            va, vb = values[a], values[b]
            t = va / (va - vb)
            pa, pb = pos(a), pos(b)
            v = len(positions)
            positions.append(tuple(pa[c] + (pb[c] - pa[c]) * t for c in range(3)))
            edge_vertex[key] = v
        return v

    tets = _kuhn_tets()
    offsets = [(ci, cj, ck) for ci in (0, 1) for cj in (0, 1) for ck in (0, 1)]
    tris = []
    for i in range(nx - 1):
        for j in range(ny - 1):
            for k in range(nz - 1):
                corner = [node(i + a, j + b, k + c) for a, b, c in offsets]
                s = sum(inside[n] for n in corner)
                if s == 0 or s == 8:
                    continue
                for tet in tets:
                    tn = [node(i + a, j + b, k + c) for a, b, c in tet]
                    ins = [n for n in tn if inside[n]]
                    out = [n for n in tn if not inside[n]]
                    if len(ins) == 0 or len(out) == 0:
                        continue
                    if len(ins) == 1:
                        tris.append((crossing(ins[0], out[0]), crossing(ins[0], out[1]), crossing(ins[0], out[2])))
                    elif len(ins) == 3:
                        tris.append((crossing(ins[0], out[0]), crossing(ins[1], out[0]), crossing(ins[2], out[0])))
                    else:
                        a, b = ins
                        c, d = out
                        q = (crossing(a, c), crossing(a, d), crossing(b, d), crossing(b, c))
                        tris.append((q[0], q[1], q[2]))
                        tris.append((q[0], q[2], q[3]))

    tris = mk.drop_degenerate(tris)
    comps = mk.components(len(positions), tris)
    comps.sort(key=len, reverse=True)
    tris = [tris[t] for t in comps[0]]
    positions, tris = mk.compact(positions, tris)
    tris = [tuple(c[0] for c in t) for t in mk.orient_consistently([[(a,), (b,), (c,)] for a, b, c in tris])]
    if mk.signed_volume(positions, tris) < 0:
        tris = [(a, c, b) for a, b, c in tris]
    return positions, tris, len(comps)


def weld_close_vertices(positions, triangles, min_edge, project=None, passes_max=4):
    """Collapses edges shorter than min_edge where that keeps the mesh a
    closed manifold; marching tetrahedra leaves many slivers near grid nodes.
    The merged vertex goes to the edge midpoint, moved back onto the surface
    by project(p) when given. Returns (positions, triangles)."""
    pos = list(positions)
    tris = [list(t) for t in triangles]
    alive = [True] * len(tris)
    vert_tris = [set() for _ in pos]
    for ti, t in enumerate(tris):
        for v in t:
            vert_tris[v].add(ti)

    def neighbours(v):
        out = set()
        for ti in vert_tris[v]:
            out.update(tris[ti])
        out.discard(v)
        return out

    changed = True
    passes = 0
    while changed and passes < passes_max:
        changed = False
        passes += 1
        for ti in range(len(tris)):
            if not alive[ti]:
                continue
            t = tris[ti]
            for e in range(3):
                a, b = t[e], t[(e + 1) % 3]
                d = mk.sub(pos[a], pos[b])
                if mk.dot(d, d) >= min_edge * min_edge:
                    continue
                # link condition: a and b may share exactly the two vertices
                # opposite their edge, else the collapse pinches the surface
                shared = neighbours(a) & neighbours(b)
                if len(shared) != 2:
                    continue
                ab_tris = vert_tris[a] & vert_tris[b]
                if len(ab_tris) != 2:
                    continue
                # keep the surface from folding: no surviving triangle of b may
                # flip its normal when b moves to the midpoint
                mid = mk.scale(mk.add(pos[a], pos[b]), 0.5)
                if project is not None:
                    mid = project(mid)
                ok = True
                for tj in (vert_tris[a] | vert_tris[b]) - ab_tris:
                    tt = tris[tj]
                    before = mk.cross(mk.sub(pos[tt[1]], pos[tt[0]]), mk.sub(pos[tt[2]], pos[tt[0]]))
                    moved = [mid if v in (a, b) else pos[v] for v in tt]
                    after = mk.cross(mk.sub(moved[1], moved[0]), mk.sub(moved[2], moved[0]))
                    if mk.dot(before, after) <= 0.5 * mk.length(before) * mk.length(after):
                        ok = False
                        break
                if not ok:
                    continue
                pos[a] = mid
                for tj in ab_tris:
                    alive[tj] = False
                    for v in tris[tj]:
                        vert_tris[v].discard(tj)
                for tj in list(vert_tris[b]):
                    tris[tj] = [a if v == b else v for v in tris[tj]]
                    vert_tris[a].add(tj)
                vert_tris[b] = set()
                changed = True
                break
    kept = [tuple(t) for ti, t in enumerate(tris) if alive[ti]]
    return mk.compact(pos, kept)


def surface_normals(model, positions, triangles, eps):
    """Vertex normals from the field's gradient, which is smoother than the
    mesh; where the mesh turns away from it (thin sheets, where the gradient
    is unreliable, or folds left by the collapses) the area-weighted mesh
    normal is used instead, so shading always agrees with the winding."""
    mesh_normals = mk.vertex_normals(positions, triangles)
    out = []
    for p, m in zip(positions, mesh_normals):
        g = model.gradient(p[0], p[1], p[2], eps)
        out.append(g if mk.dot(g, m) > 0.5 else m)
    return out
