#!/usr/bin/env python3
"""Writes the 3-D models of the program folder as text .x files, made of simple solids.

    models.py OUTDIR      writes OUTDIR/models/{lathe_flat,lathe_slant,mill,qvz,screw}.x and
                          OUTDIR/res/{clamp_3jaw,clamp_4jaw,vise}.x

Units are millimetres; x runs left to right along the lathe spindle, y up, z away from the
operator (the operator stands at negative z). Every named part is its own frame directly below
the root frame, in one sibling chain: the frame searches of the catalogue and the host only walk
the first level. A frame's transform carries the part's position (its pivot); its mesh is given
around that pivot.
"""
import math
import os
import sys


class Mesh:
    def __init__(self):
        self.v = []   # positions
        self.n = []   # normals
        self.f = []   # faces: (vertex indices, normal indices)

    def add_face(self, pts, normals):
        base_v = len(self.v)
        base_n = len(self.n)
        self.v.extend(pts)
        self.n.extend(normals)
        self.f.append((list(range(base_v, base_v + len(pts))), list(range(base_n, base_n + len(normals)))))

    def extend(self, other):
        bv, bn = len(self.v), len(self.n)
        self.v.extend(other.v)
        self.n.extend(other.n)
        for vi, ni in other.f:
            self.f.append(([i + bv for i in vi], [i + bn for i in ni]))
        return self

    def transformed(self, fn_point, fn_normal):
        m = Mesh()
        m.v = [fn_point(p) for p in self.v]
        m.n = [norm(fn_normal(n)) for n in self.n]
        m.f = [(list(a), list(b)) for a, b in self.f]
        return m

    def moved(self, dx, dy, dz):
        return self.transformed(lambda p: (p[0] + dx, p[1] + dy, p[2] + dz), lambda n: n)

    def rotated(self, axis, deg, pivot=(0, 0, 0)):
        r = rot(axis, deg)
        def tp(p):
            q = apply(r, (p[0] - pivot[0], p[1] - pivot[1], p[2] - pivot[2]))
            return (q[0] + pivot[0], q[1] + pivot[1], q[2] + pivot[2])
        return self.transformed(tp, lambda n: apply(r, n))

    def bounds(self):
        xs = [p[0] for p in self.v]
        ys = [p[1] for p in self.v]
        zs = [p[2] for p in self.v]
        return (min(xs), max(xs)), (min(ys), max(ys)), (min(zs), max(zs))


def norm(n):
    length = math.sqrt(n[0] ** 2 + n[1] ** 2 + n[2] ** 2) or 1.0
    return (n[0] / length, n[1] / length, n[2] / length)


def rot(axis, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    if axis == "x":
        return ((1, 0, 0), (0, c, -s), (0, s, c))
    if axis == "y":
        return ((c, 0, s), (0, 1, 0), (-s, 0, c))
    return ((c, -s, 0), (s, c, 0), (0, 0, 1))


def apply(m, p):
    return tuple(m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] for i in range(3))


def box(x0, x1, y0, y1, z0, z1):
    m = Mesh()
    x0, x1 = min(x0, x1), max(x0, x1)
    y0, y1 = min(y0, y1), max(y0, y1)
    z0, z1 = min(z0, z1), max(z0, z1)
    faces = [
        ((x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0), (0, 0, -1)),
        ((x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1), (0, 0, 1)),
        ((x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0), (-1, 0, 0)),
        ((x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1), (1, 0, 0)),
        ((x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (0, 1, 0)),
        ((x0, y0, z1), (x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (0, -1, 0)),
    ]
    for a, b, c, d, n in faces:
        m.add_face([a, b, c, d], [n] * 4)
    return m


def cylinder(axis, centre, radius, length, seg=24, r2=None):
    """Closed cylinder (or cone frustum with r2) along axis, centred at centre."""
    r2 = radius if r2 is None else r2
    m = Mesh()
    h = length / 2.0

    def place(a, u, v):
        # a along the axis, (u, v) across it
        if axis == "x":
            return (centre[0] + a, centre[1] + u, centre[2] + v)
        if axis == "y":
            return (centre[0] + u, centre[1] + a, centre[2] + v)
        return (centre[0] + u, centre[1] + v, centre[2] + a)

    def dirn(a, u, v):
        if axis == "x":
            return (a, u, v)
        if axis == "y":
            return (u, a, v)
        return (u, v, a)

    slope = (radius - r2) / length if length else 0.0
    for i in range(seg):
        t0 = 2 * math.pi * i / seg
        t1 = 2 * math.pi * (i + 1) / seg
        c0, s0, c1, s1 = math.cos(t0), math.sin(t0), math.cos(t1), math.sin(t1)
        pts = [place(-h, radius * c0, radius * s0), place(h, r2 * c0, r2 * s0),
               place(h, r2 * c1, r2 * s1), place(-h, radius * c1, radius * s1)]
        ns = [norm(dirn(slope, c0, s0)), norm(dirn(slope, c0, s0)), norm(dirn(slope, c1, s1)), norm(dirn(slope, c1, s1))]
        m.add_face(pts, ns)
        m.add_face([place(-h, 0, 0), place(-h, radius * c1, radius * s1), place(-h, radius * c0, radius * s0)],
                   [dirn(-1, 0, 0)] * 3)
        m.add_face([place(h, 0, 0), place(h, r2 * c0, r2 * s0), place(h, r2 * c1, r2 * s1)], [dirn(1, 0, 0)] * 3)
    return m


class Material:
    def __init__(self, r, g, b, a=1.0, power=20.0, spec=0.3, emissive=(0, 0, 0)):
        self.c = (r, g, b, a)
        self.power = power
        self.spec = spec
        self.emissive = emissive


class Part:
    def __init__(self, name, mesh, material, pivot=None):
        self.name = name
        self.mesh = mesh
        self.material = material
        if pivot is None and mesh is not None:
            (x0, x1), (y0, y1), (z0, z1) = mesh.bounds()
            pivot = ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2)
        self.pivot = pivot or (0, 0, 0)


def fmt(x):
    s = "%.4f" % x
    if s == "-0.0000":
        s = "0.0000"
    return s


def write_x(path, parts, root="Scene_Root"):
    out = ["xof 0303txt 0032", "", "Frame %s {" % root,
           "  FrameTransformMatrix { 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; }"]
    for p in parts:
        px, py, pz = p.pivot
        out.append("  Frame %s {" % p.name)
        out.append("    FrameTransformMatrix { 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,%s,%s,%s,1.0;; }"
                   % (fmt(px), fmt(py), fmt(pz)))
        if p.mesh is not None and p.mesh.f:
            m = p.mesh.moved(-px, -py, -pz)
            out.append("    Mesh %s_mesh {" % p.name)
            out.append("      %d;" % len(m.v))
            out.append(",\n".join("      %s;%s;%s;" % (fmt(a), fmt(b), fmt(c)) for a, b, c in m.v) + ";")
            out.append("      %d;" % len(m.f))
            out.append(",\n".join("      %d;%s;" % (len(vi), ",".join(str(i) for i in vi)) for vi, _ in m.f) + ";")
            out.append("      MeshNormals {")
            out.append("        %d;" % len(m.n))
            out.append(",\n".join("        %s;%s;%s;" % (fmt(a), fmt(b), fmt(c)) for a, b, c in m.n) + ";")
            out.append("        %d;" % len(m.f))
            out.append(",\n".join("        %d;%s;" % (len(ni), ",".join(str(i) for i in ni)) for _, ni in m.f) + ";")
            out.append("      }")
            mat = p.material
            out.append("      MeshMaterialList {")
            out.append("        1;")
            out.append("        %d;" % len(m.f))
            out.append("        " + ",".join("0" for _ in m.f) + ";")
            out.append("        Material {")
            out.append("          %s;%s;%s;%s;;" % tuple(fmt(c) for c in mat.c))
            out.append("          %s;" % fmt(mat.power))
            out.append("          %s;%s;%s;;" % (fmt(mat.spec), fmt(mat.spec), fmt(mat.spec)))
            out.append("          %s;%s;%s;;" % tuple(fmt(c) for c in mat.emissive))
            out.append("        }")
            out.append("      }")
            out.append("    }")
        out.append("  }")
    out.append("}")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", newline="\r\n") as fh:
        fh.write("\n".join(out) + "\n")
    os.replace(tmp, path)


# ---- materials ---------------------------------------------------------------------------
CAST = Material(0.30, 0.33, 0.38, power=10, spec=0.15)
BED = Material(0.42, 0.45, 0.50, power=20, spec=0.3)
STEEL = Material(0.68, 0.70, 0.74, power=60, spec=0.8)
DARK = Material(0.15, 0.15, 0.17, power=10, spec=0.2)
SHEET = Material(0.70, 0.72, 0.74, power=15, spec=0.15)
ACCENT = Material(0.10, 0.35, 0.65, power=20, spec=0.3)
DOOR = Material(0.22, 0.25, 0.30, power=20, spec=0.3)
GLASS = Material(0.55, 0.70, 0.80, a=0.35, power=80, spec=0.9)
LAMP_OFF = Material(0.25, 0.30, 0.25, power=40, spec=0.6)
AMBER = Material(0.45, 0.35, 0.10, power=40, spec=0.6)
BLACK = Material(0.05, 0.05, 0.05, power=30, spec=0.4)
YELLOW = Material(0.90, 0.75, 0.10, power=20, spec=0.3)
RED = Material(0.80, 0.08, 0.06, power=30, spec=0.5)
GREEN = Material(0.10, 0.70, 0.15, power=30, spec=0.5)
WHITE = Material(0.95, 0.95, 0.95, power=10, spec=0.2)
COOLANT = Material(0.25, 0.55, 0.30, power=20, spec=0.4)
BRASS = Material(0.75, 0.60, 0.25, power=50, spec=0.7)


def enclosure(x0, x1, y0, y1, z0, z1, door_x0, door_x1, door_y0, door_y1, t=20):
    """Sheet-metal cabin with a door opening in the front wall."""
    m = Mesh()
    m.extend(box(x0, x1, y0, y1, z1 - t, z1))          # back
    m.extend(box(x0, x0 + t, y0, y1, z0, z1))          # left
    m.extend(box(x1 - t, x1, y0, y1, z0, z1))          # right
    m.extend(box(x0, x1, y1 - t, y1, z0, z1))          # roof
    m.extend(box(x0, door_x0, y0, y1, z0, z0 + t))     # front left of the opening
    m.extend(box(door_x1, x1, y0, y1, z0, z0 + t))     # front right
    m.extend(box(door_x0, door_x1, door_y1, y1, z0, z0 + t))  # above
    m.extend(box(door_x0, door_x1, y0, door_y0, z0, z0 + t))  # below
    return m


def door_frame(x0, x1, y0, y1, z, t=40, d=25):
    m = Mesh()
    m.extend(box(x0, x1, y0, y0 + t, z - d, z))
    m.extend(box(x0, x1, y1 - t, y1, z - d, z))
    m.extend(box(x0, x0 + t, y0, y1, z - d, z))
    m.extend(box(x1 - t, x1, y0, y1, z - d, z))
    return m


def common_cabin(parts, x0, x1, y0, y1, z0, z1, door_x0, door_x1, door_y0, door_y1):
    """Enclosure, doors, control panel with lamps and knobs, alarm lamp, handwheel rack."""
    zf = z0  # front face of the cabin
    parts.append(Part("enclosure", enclosure(x0, x1, y0, y1, z0, z1, door_x0, door_x1, door_y0, door_y1), SHEET))
    mid = (door_x0 + door_x1) / 2
    dz = zf - 5
    # The left door slides to the left in front of the cabin; its glass is a part of its own.
    parts.append(Part("door_left", door_frame(door_x0 - 20, mid + 20, door_y0 - 20, door_y1 + 20, dz), DOOR))
    parts.append(Part("doorknob", box(mid - 60, mid - 30, (door_y0 + door_y1) / 2 - 80, (door_y0 + door_y1) / 2 + 80,
                                      dz - 70, dz - 25), STEEL))
    parts.append(Part("door_left_glass", box(door_x0 + 20, mid - 20, door_y0 + 20, door_y1 - 20, dz - 15, dz - 10), GLASS))
    parts.append(Part("door_right", door_frame(mid - 20, door_x1 + 20, door_y0 - 20, door_y1 + 20, dz - 30), DOOR))
    parts.append(Part("door_right_glass", box(mid + 20, door_x1 - 20, door_y0 + 20, door_y1 - 20, dz - 45, dz - 40), GLASS))
    # Operator panel on the right of the door.
    px0, px1 = door_x1 + 60, x1 - 40
    py0, py1 = door_y0 + 100, door_y1 + 80
    pz = zf - 30
    parts.append(Part("control_panel", box(px0, px1, py0, py1, pz, zf), DARK))
    parts.append(Part("screen", box(px0 + 30, px1 - 30, py1 - 300, py1 - 40, pz - 6, pz), Material(0.05, 0.15, 0.30, power=80, spec=0.8, emissive=(0.02, 0.08, 0.18))))
    lx = (px0 + px1) / 2
    parts.append(Part("CW", cylinder("z", (lx - 70, py0 + 140, pz - 10), 22, 20), AMBER))
    parts.append(Part("CCW", cylinder("z", (lx + 70, py0 + 140, pz - 10), 22, 20), AMBER))
    knob_left = cylinder("z", (lx - 90, py0 + 260, pz - 20), 35, 40).extend(box(lx - 95, lx - 85, py0 + 260, py0 + 295, pz - 45, pz - 38))
    knob_right = cylinder("z", (lx + 90, py0 + 260, pz - 20), 35, 40).extend(box(lx + 85, lx + 95, py0 + 260, py0 + 295, pz - 45, pz - 38))
    parts.append(Part("knobleft", knob_left, BLACK, pivot=(lx - 90, py0 + 260, pz - 20)))
    parts.append(Part("knobright", knob_right, BLACK, pivot=(lx + 90, py0 + 260, pz - 20)))
    parts.append(Part("estop", cylinder("z", (lx, py0 + 60, pz - 20), 40, 40), RED))
    # Handwheel rack on the panel's right edge; the host hangs the handwheel 60 left of it.
    parts.append(Part("HandleRack", box(x1 - 20, x1 + 40, py0 + 20, py0 + 80, pz - 60, pz), STEEL,
                      pivot=(x1 + 10, py0 + 50, pz - 30)))
    # Alarm lamp on the roof: a column of a lamp on a post.
    lamp = cylinder("y", (x1 - 150, y1 + 100, zf + 150), 45, 160)
    parts.append(Part("alarm_lamp", lamp, LAMP_OFF))
    parts.append(Part("alarm_post", cylinder("y", (x1 - 150, y1 + 10, zf + 150), 15, 20), DARK))


def lathe_common(parts, slant):
    """Headstock, chuck and the parts both lathes share; the spindle axis is y = 0, z = 0."""
    parts.append(Part("headstock", box(-1000, -620, -330, 220, -300, 300), ACCENT))
    parts.append(Part("mainspindle", cylinder("x", (-600, 0, 0), 70, 40), STEEL, pivot=(-580, 0, 0)))
    chuck = cylinder("x", (-520, 0, 0), 125, 80, seg=32)
    parts.append(Part("chuck", chuck, STEEL))
    jaws = Mesh()
    for a in (90, 210, 330):
        jaws.extend(box(-482, -440, 35, 110, -18, 18).rotated("x", a - 90))
    parts.append(Part("jaws", jaws, DARK))
    # Clamp placement origin: the chuck face on the spindle axis.
    parts.append(Part("worktable", None, STEEL, pivot=(-440, 0, 0)))
    # Coolant pipe from the headstock top to a nozzle aimed at the cutting zone.
    pipe = cylinder("x", (-640, 260, -120), 14, 120).extend(cylinder("y", (-580, 190, -120), 14, 150))
    parts.append(Part("coolant_0", pipe, COOLANT))
    nozzle = cylinder("y", (-580, 105, -120), 10, 30, r2=5)
    parts.append(Part("coolant_1", nozzle, BRASS))
    parts.append(Part("coolantmouth", None, BRASS, pivot=(-580, 90, -120)))


def lathe_flat():
    parts = []
    parts.append(Part("base", box(-1150, 1150, -950, -720, -480, 480), CAST))
    parts.append(Part("bed", box(-1000, 1000, -720, -340, -260, 260), BED))
    parts.append(Part("ways", box(-1000, 1000, -340, -320, -220, -160).extend(box(-1000, 1000, -340, -320, 160, 220)), STEEL))
    lathe_common(parts, False)
    parts.append(Part("tailstock", box(600, 860, -320, 60, -190, 190), ACCENT))
    parts.append(Part("quill", cylinder("x", (520, 0, 0), 45, 160).extend(cylinder("x", (410, 0, 0), 30, 60, r2=4)), STEEL))
    parts.append(Part("carriage", box(-260, 160, -320, -250, -300, 300), BED))
    parts.append(Part("apron", box(-260, 160, -620, -320, -360, -300), BED))
    parts.append(Part("cross_slide", box(-210, 110, -250, -190, -330, 220), STEEL))
    # Four-station square turret in front of the spindle, tools pointing at the axis.
    parts.append(Part("turret", box(-130, 30, -190, -70, -330, -170), DARK))
    stations = [(-50, -130, -160), (40, -130, -250), (-50, -130, -340), (-140, -130, -250)]
    for i, (x, y, z) in enumerate(stations, 1):
        parts.append(Part("station%d" % i, box(x - 20, x + 20, y - 20, y + 20, z - 10, z + 10), STEEL))
    parts.append(Part("chip_tray", box(-1000, 1000, -700, -680, -420, -260), DARK))
    common_cabin(parts, -1200, 1200, -720, 1000, -560, 560, -720, 620, -300, 760)
    return parts


def slanted(mesh, deg=45):
    # Bed slope about the spindle axis: the slide ways rise towards the back.
    return mesh.rotated("x", -deg)


def lathe_slant():
    parts = []
    parts.append(Part("base", box(-1150, 1150, -950, -700, -520, 520), CAST))
    bed = slanted(box(-1000, 1000, -260, 120, -150, 150)).moved(0, -420, 180)
    parts.append(Part("bed", bed, BED))
    lathe_common(parts, True)
    parts.append(Part("tailstock", slanted(box(600, 860, -150, 160, -170, 170)).moved(0, -40, 150), ACCENT))
    parts.append(Part("quill", cylinder("x", (520, 0, 0), 45, 160).extend(cylinder("x", (410, 0, 0), 30, 60, r2=4)), STEEL))
    parts.append(Part("carriage", slanted(box(-260, 200, 120, 180, -170, 170)).moved(0, -420, 180), BED))
    parts.append(Part("way_cover_1", slanted(box(-1000, -260, 120, 135, -150, 150)).moved(0, -420, 180), SHEET))
    parts.append(Part("way_cover_2", slanted(box(200, 1000, 120, 135, -150, 150)).moved(0, -420, 180), SHEET))
    parts.append(Part("cross_slide", slanted(box(-210, 150, 180, 240, -130, 130)).moved(0, -420, 180), STEEL))
    # Twelve-station disc turret behind and above the spindle, axis parallel to it.
    tx, ty, tz = 0, 230, 230
    parts.append(Part("turret", cylinder("x", (tx, ty, tz), 170, 110, seg=12), DARK, pivot=(tx, ty, tz)))
    for i in range(12):
        a = 2 * math.pi * i / 12
        y = ty + 185 * math.cos(a)
        z = tz - 185 * math.sin(a)
        parts.append(Part("station%d" % (i + 1), box(tx - 30, tx + 30, y - 18, y + 18, z - 18, z + 18), STEEL))
    parts.append(Part("chip_conveyor", box(-1000, 1000, -700, -650, -450, -150), DARK))
    common_cabin(parts, -1200, 1200, -700, 1050, -560, 620, -720, 620, -300, 780)
    return parts


def mill():
    parts = []
    parts.append(Part("base", box(-900, 900, -950, -650, -600, 700), CAST))
    parts.append(Part("column", box(-350, 350, -650, 950, 300, 680), CAST))
    parts.append(Part("saddle", box(-350, 350, -650, -520, -350, 300), BED))
    parts.append(Part("table", box(-600, 600, -520, -440, -260, 260), STEEL))
    parts.append(Part("table_slots", box(-600, 600, -440, -432, -150, -130).extend(box(-600, 600, -440, -432, -10, 10)).extend(box(-600, 600, -440, -432, 130, 150)), DARK))
    parts.append(Part("worktable", None, STEEL, pivot=(0, -440, 0)))
    parts.append(Part("spindle_head", box(-220, 220, 100, 700, -160, 320), ACCENT))
    parts.append(Part("spindle", cylinder("y", (0, 30, 0), 70, 140), STEEL, pivot=(0, 30, 0)))
    parts.append(Part("mainspindle", cylinder("y", (0, -60, 0), 35, 40, r2=25), STEEL, pivot=(0, -80, 0)))
    mag = cylinder("x", (-500, 450, 150), 260, 80, seg=20)
    parts.append(Part("tool_magazine", mag, DARK, pivot=(-500, 450, 150)))
    parts.append(Part("coolant_0", cylinder("y", (180, 40, -120), 12, 160), COOLANT))
    parts.append(Part("coolant_1", cylinder("y", (180, -60, -120), 9, 40, r2=4), BRASS))
    parts.append(Part("coolantmouth", None, BRASS, pivot=(180, -80, -120)))
    common_cabin(parts, -1100, 1100, -650, 1150, -700, 760, -650, 550, -380, 820)
    return parts


# ---- handwheel pendant ----------------------------------------------------------------------
# The wheel and the selector knobs turn about x (the host turns them with x rotations about each
# frame's position); the face looks to negative x.
def handwheel():
    parts = []
    face = -12
    parts.append(Part("body", box(-12, 12, -58, 62, -36, 36).extend(box(-8, 8, 62, 72, -8, 8)), YELLOW))
    wc = (face - 6, -20, 0)
    wheel = cylinder("x", (0, 0, 0), 26, 8, seg=32).extend(cylinder("x", (-8, 20, 0), 3.5, 12))
    parts.append(Part("wheel", wheel.moved(*wc), RED, pivot=wc))
    ticks = Mesh()
    for i in range(50):
        t = box(-1, 1, 28, 31 if i % 5 else 33, -0.6, 0.6).rotated("x", i * 360 / 50)
        ticks.extend(t)
    parts.append(Part("scale", ticks.moved(face - 2, wc[1], wc[2]), WHITE, pivot=(face - 2, wc[1], wc[2])))
    marks = Mesh()
    for i in range(10):
        marks.extend(box(-1, 1, 34, 37, -1.2, 1.2).rotated("x", i * 36))
    parts.append(Part("text", marks.moved(face - 2, wc[1], wc[2]), WHITE, pivot=(face - 2, wc[1], wc[2])))
    for n, z in ((1, -17), (2, 17)):
        c = (face - 4, 30, z)
        parts.append(Part("switch%d" % n, cylinder("x", (0, 0, 0), 9, 8).moved(*c), BLACK, pivot=c))
        parts.append(Part("point%d" % n, box(-1, 1, 0, 9, -1.2, 1.2).moved(c[0] - 4.5, c[1], c[2]), WHITE,
                          pivot=(c[0] - 4.5, c[1], c[2])))
    parts.append(Part("cycstart", box(face - 6, face, 48, 56, -24, -10), GREEN))
    parts.append(Part("feedhold", box(face - 6, face, 48, 56, 10, 24), RED))
    return parts


def scaled(parts, k):
    for p in parts:
        if p.mesh is not None:
            p.mesh = p.mesh.transformed(lambda q: (q[0] * k, q[1] * k, q[2] * k), lambda n: n)
        p.pivot = tuple(c * k for c in p.pivot)
    return parts


def screw():
    parts = []
    m = cylinder("y", (0, 140, 0), 30, 24, seg=6)
    m.extend(cylinder("y", (0, 64, 0), 14, 128, seg=16))
    for i in range(9):
        m.extend(cylinder("y", (0, 12 + i * 13, 0), 17, 3, seg=16))
    parts.append(Part("screw", m, STEEL, pivot=(0, 0, 0)))
    return parts


def clamp_3jaw():
    m = cylinder("x", (40, 0, 0), 110, 80, seg=32)
    jaws = Mesh()
    for a in (0, 120, 240):
        jaws.extend(box(80, 120, 30, 100, -15, 15).rotated("x", a))
    return [Part("clamp", m, STEEL, pivot=(0, 0, 0)), Part("clamp_jaws", jaws, DARK, pivot=(0, 0, 0))]


def clamp_4jaw():
    m = cylinder("x", (40, 0, 0), 120, 80, seg=32)
    jaws = Mesh()
    for a in (0, 90, 180, 270):
        jaws.extend(box(80, 120, 30, 105, -15, 15).rotated("x", a))
    return [Part("clamp", m, STEEL, pivot=(0, 0, 0)), Part("clamp_jaws", jaws, DARK, pivot=(0, 0, 0))]


def vise():
    m = box(-120, 120, 0, 40, -90, 90).extend(box(-120, 120, 40, 110, 60, 90))
    jaw = box(-120, 120, 40, 110, -90, -60)
    return [Part("clamp", m, ACCENT, pivot=(0, 0, 0)), Part("clamp_jaws", jaw, STEEL, pivot=(0, 0, 0))]


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = sys.argv[1]
    write_x(os.path.join(out, "models", "lathe_flat.x"), lathe_flat())
    write_x(os.path.join(out, "models", "lathe_slant.x"), lathe_slant())
    write_x(os.path.join(out, "models", "mill.x"), mill())
    write_x(os.path.join(out, "models", "qvz.x"), scaled(handwheel(), 0.75), root="Handwheel_Root")
    write_x(os.path.join(out, "models", "screw.x"), screw(), root="Screw_Root")
    write_x(os.path.join(out, "res", "clamp_3jaw.x"), clamp_3jaw(), root="Clamp_Root")
    write_x(os.path.join(out, "res", "clamp_4jaw.x"), clamp_4jaw(), root="Clamp_Root")
    write_x(os.path.join(out, "res", "vise.x"), vise(), root="Clamp_Root")
    return 0


if __name__ == "__main__":
    sys.exit(main())
