#!/usr/bin/env python3
"""Generates assets/dragon.ply: a stylised winged dragon.

The dragon is an implicit sculpture (see implicit.py): tubes along curved
spines for the body, neck and tail, ellipsoids and tapered capsules for the
head, jaw, horns and the four legs, and thin slabs for the wing membranes
stretched between the wing bones, blended with a smooth minimum and
polygonised with marching tetrahedra. The mesh is closed and wound
counter-clockwise seen from outside (checked), y up, head towards +x,
scaled to a largest extent of 2.

Usage: make_dragon.py [--preview out.png]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import implicit as im  # noqa: E402
import meshkit as mk  # noqa: E402

CELL = 0.05
COLLAPSE = 0.8  # edges shorter than this many cells are collapsed


def mirrored(fn):
    """Builds a part for both sides; fn(s) gets s = +1 or -1 for z."""
    return fn(1.0) + fn(-1.0)


def leg(s, hip, knee, ankle, foot, r_hip, r_knee, r_ankle, foot_radii):
    z = lambda p: (p[0], p[1], p[2] * s)
    prims = [im.cone_capsule(z(hip), z(knee), r_hip, r_knee),
             im.cone_capsule(z(knee), z(ankle), r_knee, r_ankle),
             im.ellipsoid(z(foot), foot_radii)]
    fx, fy, fz = z(foot)
    for dz in (-0.06, 0.0, 0.06):   # three claws
        prims.append(im.cone_capsule((fx, fy, fz + dz * s), (fx + foot_radii[0] + 0.06, fy - 0.02, fz + dz * 1.6 * s),
                                     0.03, 0.008))
    return prims


def wing(s):
    z = lambda p: (p[0], p[1], p[2] * s)
    shoulder, elbow, wrist = (0.55, 1.2, 0.22), (0.25, 1.85, 0.75), (0.45, 2.45, 1.3)
    tips = [(-0.45, 2.15, 1.95), (-0.9, 1.6, 1.7), (-0.85, 1.25, 1.05)]
    root = (-0.3, 1.15, 0.22)
    prims = [im.cone_capsule(z(shoulder), z(elbow), 0.08, 0.055),
             im.cone_capsule(z(elbow), z(wrist), 0.055, 0.045),
             im.sphere(z(wrist), 0.06),
             im.cone_capsule(z(wrist), (z(wrist)[0] + 0.08, z(wrist)[1] + 0.12, z(wrist)[2]), 0.04, 0.01)]
    for t in tips:
        prims.append(im.cone_capsule(z(wrist), z(t), 0.04, 0.014))
    h = 0.045
    web = [(wrist, tips[0], tips[1]), (wrist, tips[1], tips[2]), (wrist, tips[2], root),
           (wrist, root, elbow), (elbow, root, shoulder)]
    for a, b, c in web:
        prims.append(im.slab_triangle(z(a), z(b), z(c), h))
    return prims


def head():
    prims = [
        im.ellipsoid((1.62, 2.17, 0.0), (0.27, 0.19, 0.2),
                     (mk.normalize((1.0, -0.2, 0.0)), mk.normalize((0.2, 1.0, 0.0)), (0.0, 0.0, 1.0))),
        im.cone_capsule((1.65, 2.16, 0.0), (2.08, 2.02, 0.0), 0.16, 0.095),   # snout
        im.cone_capsule((1.55, 2.03, 0.0), (2.0, 1.86, 0.0), 0.1, 0.055),     # lower jaw
    ]
    for s in (1.0, -1.0):
        prims += [
            im.sphere((1.74, 2.3, 0.12 * s), 0.065),                          # brow ridges
            im.sphere((2.05, 2.09, 0.05 * s), 0.04),                           # nostrils
        ]
        prims += im.tube([(1.5, 2.3, 0.1 * s), (1.3, 2.45, 0.17 * s), (1.08, 2.5, 0.2 * s), (0.95, 2.62, 0.22 * s)],
                         [0.07, 0.05, 0.03, 0.012], 3)                         # horns
    return prims


def body():
    spine = [(0.95, 1.05, 0.0), (0.5, 0.95, 0.0), (0.0, 0.9, 0.0), (-0.5, 0.92, 0.0),
             (-1.1, 0.72, 0.05), (-1.65, 0.42, 0.3), (-2.0, 0.3, 0.75), (-1.85, 0.32, 1.2), (-1.5, 0.35, 1.3)]
    radii = [0.3, 0.38, 0.4, 0.33, 0.21, 0.13, 0.085, 0.055, 0.03]
    neck = [(0.85, 1.05, 0.0), (1.15, 1.35, 0.0), (1.25, 1.75, 0.0), (1.45, 2.08, 0.0)]
    prims = im.tube(spine, radii, 4) + im.tube(neck, [0.27, 0.2, 0.16, 0.15], 4)
    # spade at the tail tip
    prims.append(im.slab_triangle((-1.55, 0.35, 1.3), (-1.25, 0.35, 1.15), (-1.35, 0.35, 1.5), 0.03))
    # dorsal spikes along the back
    for p, hgt in (((0.5, 1.3, 0.0), 0.18), ((0.05, 1.28, 0.0), 0.2), ((-0.45, 1.23, 0.0), 0.18),
                   ((-0.95, 0.95, 0.03), 0.14), ((1.15, 1.55, 0.0), 0.12)):
        prims.append(im.cone_capsule(p, (p[0] - 0.1, p[1] + hgt, p[2]), 0.06, 0.01))
    return prims


def main():
    preview = None
    if "--preview" in sys.argv:
        preview = sys.argv[sys.argv.index("--preview") + 1]

    prims = body() + head() + mirrored(wing)
    prims += mirrored(lambda s: leg(s, (-0.5, 0.85, 0.25), (-0.28, 0.48, 0.38), (-0.55, 0.14, 0.36),
                                    (-0.42, 0.06, 0.36), 0.19, 0.12, 0.075, (0.17, 0.06, 0.1)))
    prims += mirrored(lambda s: leg(s, (0.75, 0.85, 0.22), (0.88, 0.47, 0.32), (0.9, 0.14, 0.32),
                                    (1.0, 0.05, 0.32), 0.13, 0.085, 0.06, (0.12, 0.05, 0.08)))
    model = im.Model(prims, 0.08)
    positions, tris, n_comps = im.polygonise(model, CELL)
    print("dragon: marching tetrahedra gave %d triangles (%d pieces, largest kept)" % (len(tris), n_comps))
    positions, tris = im.weld_close_vertices(positions, tris, CELL * 0.35)
    positions, tris = im.weld_close_vertices(positions, tris, CELL * COLLAPSE,
                                             lambda p: model.project(p, CELL * 0.25), 6)
    normals = im.surface_normals(model, positions, tris, CELL * 0.25)
    fitted = mk.fit(positions, 2.0)
    print(mk.check_closed_and_outward(fitted, tris, "dragon"))
    print("dragon: %d triangles face against their vertex normals" % mk.normal_disagreements(fitted, normals, tris))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dragon.ply")
    mk.write_ply(out, fitted, normals, tris, comment="Stylised dragon generated by tools/make_dragon.py")
    if preview:
        mk.render_preview(preview, fitted, tris, yaw=-30.0, pitch=25.0)
        mk.render_preview(preview.replace('.png', '_side.png'), fitted, tris, yaw=-100.0, pitch=10.0)


if __name__ == "__main__":
    main()
