#!/usr/bin/env python3
"""Writes the shipped tracks (assets/levels/<world>_<n>.json) and their road routes.

    python3 tests/simulation/level/data/make_tracks.py assets/levels tests/simulation/level/data/routes.json
    scripts/make-art            # then redraw the track pictures from the new outlines

Each track is a band of road around a centre line of straight runs joined by arcs, on a
portrait picture 10.8 x 19.2 world units. Grass between the bends is off-road: drawing across
it is shorter but slower. Obstacles, dirt, puddles, moles and chameleons are placed along the
line by arc length and offset from its middle. The routes (points along the middle of each
road) are what the tests and the level benchmark race along.
"""
import json
import math
import os
import sys

W, H = 10.8, 19.2


def filleted(points, radius, step=0.15):
    """Straight runs joined by circular arcs of the given radius (less where a run is short)."""
    out = [points[0]]
    for i in range(1, len(points) - 1):
        a, b, c = points[i - 1], points[i], points[i + 1]
        u = (a[0] - b[0], a[1] - b[1])
        v = (c[0] - b[0], c[1] - b[1])
        lu, lv = math.hypot(*u), math.hypot(*v)
        u = (u[0] / lu, u[1] / lu)
        v = (v[0] / lv, v[1] / lv)
        cosang = max(-1.0, min(1.0, u[0] * v[0] + u[1] * v[1]))
        ang = math.acos(cosang)  # interior angle
        if ang > math.pi - 1e-3:
            out.append(b)
            continue
        r = radius
        t = r / math.tan(ang / 2)
        tmax = 0.5 * min(lu, lv)
        if t > tmax:
            t = tmax
            r = t * math.tan(ang / 2)
        p1 = (b[0] + u[0] * t, b[1] + u[1] * t)
        p2 = (b[0] + v[0] * t, b[1] + v[1] * t)
        bis = (u[0] + v[0], u[1] + v[1])
        lb = math.hypot(*bis)
        bis = (bis[0] / lb, bis[1] / lb)
        d = r / math.sin(ang / 2)
        centre = (b[0] + bis[0] * d, b[1] + bis[1] * d)
        a1 = math.atan2(p1[1] - centre[1], p1[0] - centre[0])
        a2 = math.atan2(p2[1] - centre[1], p2[0] - centre[0])
        da = a2 - a1
        while da > math.pi:
            da -= 2 * math.pi
        while da < -math.pi:
            da += 2 * math.pi
        n = max(2, int(abs(da) * r / step))
        for k in range(n + 1):
            ak = a1 + da * k / n
            out.append((centre[0] + r * math.cos(ak), centre[1] + r * math.sin(ak)))
    out.append(points[-1])
    # Even spacing for the band's normals.
    dense = [out[0]]
    for p in out[1:]:
        q = dense[-1]
        L = math.dist(p, q)
        n = max(1, int(L / step))
        for k in range(1, n + 1):
            dense.append((q[0] + (p[0] - q[0]) * k / n, q[1] + (p[1] - q[1]) * k / n))
    return dense


def drop_collinear(path, tolerance=0.005):
    """Drops points that lie on the line through their neighbours (the straight runs)."""
    out = list(path)
    changed = True
    while changed and len(out) > 3:
        changed = False
        i = 0
        while i < len(out) and len(out) > 3:
            a, b, c = out[i - 1], out[i], out[(i + 1) % len(out)]
            ab = math.dist(a, c)
            d = abs((c[0] - a[0]) * (a[1] - b[1]) - (a[0] - b[0]) * (c[1] - a[1])) / max(ab, 1e-9)
            if d < tolerance:
                del out[i]
                changed = True
            else:
                i += 1
    return out


def area2(path):
    return sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(path, path[1:] + path[:1]))


def band(line, width):
    left, right = [], []
    for i, p in enumerate(line):
        a = line[max(i - 1, 0)]
        b = line[min(i + 1, len(line) - 1)]
        tx, ty = b[0] - a[0], b[1] - a[1]
        n = math.hypot(tx, ty)
        nx, ny = -ty / n, tx / n
        w = width(i / (len(line) - 1)) if callable(width) else width
        left.append((p[0] + nx * w / 2, p[1] + ny * w / 2))
        right.append((p[0] - nx * w / 2, p[1] - ny * w / 2))
    path = left + right[::-1]
    if area2(path) < 0:
        path.reverse()
    return path


def simple(path):
    """No two non-adjacent edges cross."""
    n = len(path)

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    for i in range(n):
        a, b = path[i], path[(i + 1) % n]
        for j in range(i + 2, n):
            if i == 0 and j == n - 1:
                continue
            c, d = path[j], path[(j + 1) % n]
            if (cross(a, b, c) * cross(a, b, d) < 0) and (cross(c, d, a) * cross(c, d, b) < 0):
                return False
    return True


def at(line, s):
    """Point and unit tangent at arc fraction s."""
    lengths = [0.0]
    for a, b in zip(line, line[1:]):
        lengths.append(lengths[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
    target = s * lengths[-1]
    for i in range(1, len(line)):
        if lengths[i] >= target:
            a, b = line[i - 1], line[i]
            f = (target - lengths[i - 1]) / max(lengths[i] - lengths[i - 1], 1e-9)
            t = (b[0] - a[0], b[1] - a[1])
            n = math.hypot(*t)
            return (a[0] + t[0] * f, a[1] + t[1] * f), (t[0] / n, t[1] / n)
    a, b = line[-2], line[-1]
    t = (b[0] - a[0], b[1] - a[1])
    n = math.hypot(*t)
    return b, (t[0] / n, t[1] / n)


def side(line, s, offset):
    """A point offset to the left (+) or right (-) of the line at arc fraction s."""
    (x, y), (tx, ty) = at(line, s)
    return (x - ty * offset, y + tx * offset)


def R(v):
    return round(v, 4)


def P(p):
    return {"x": R(p[0]), "y": R(p[1])}


def P3(p):
    return {"x": R(p[0]), "y": R(p[1]), "z": 0}


def polygon(n, r, sx=1.0, sy=1.0):
    return [P((r * sx * math.cos(2 * math.pi * k / n + math.pi / n), r * sy * math.sin(2 * math.pi * k / n + math.pi / n)))
            for k in range(n)]


OBSTACLE_OUTLINE = {
    1: lambda: polygon(8, 0.48),                              # rock
    2: lambda: [P((-0.85, -0.3)), P((0.85, -0.3)), P((0.85, 0.3)), P((-0.85, 0.3))],  # log
    3: lambda: polygon(10, 0.42),                             # stunning mushroom
}


def obstacle(kind, p, size=(1.0, 1.0)):
    return {"position": P3(p), "size": P(size), "ID": kind, "collderBounds": OBSTACLE_OUTLINE[kind](),
            "obstacleType": 0, "obstacleData": ""}


def element(template, p, weight=1, alternative="", rotation=0.0, scale=(1, 1), sorting=0, anim=0, character=False):
    return {"weight": weight, "ForceAlternative": False, "spawnSuccessGroup": template, "invalidSpawnAsset": False,
            "position": P(p), "rotation": {"x": 0, "y": 0, "z": rotation}, "scale": P(scale),
            "isCharacter": character, "sortingOrder": sorting, "animationFrameOffset": anim,
            "alternativeGroup": alternative, "positionAlternative": P(p),
            "rotationAlternative": {"x": 0, "y": 0, "z": rotation}, "alternatveScale": P(scale),
            "alternativeIsCharacter": False, "alterativeSortingOrder": 0, "alternativeAnimationFrameOffset": 0}


def group(name, lo, hi, elements):
    return {"spawnerName": name, "minSpawn": lo, "maxSpawn": hi, "spawnableElements": elements}


def facing_rotation(frm, to):
    """Euler z so that a template facing +y looks from frm towards to."""
    dx, dy = to[0] - frm[0], to[1] - frm[1]
    return R(math.degrees(math.atan2(-dx, dy)))


def decor_ring(seed, line, width):
    """Trees, bushes, flowers and rocks on the grass along both sides."""
    trees = []
    k = 0
    for i in range(12):
        s = (i + 0.5) / 12
        for sign in (1, -1):
            p = side(line, s, sign * (width / 2 + 1.1 + 0.3 * ((i + seed) % 3)))
            if abs(p[0]) > W / 2 - 0.5 or abs(p[1]) > H / 2 - 0.5:
                continue
            kind = (i + seed + (sign > 0)) % 4
            main, alt = [("Decor/Tree1", "Decor/Bush1"), ("Decor/Tree2", "Decor/Bush2"),
                         ("Decor/Tree3", "Decor/Flower2"), ("Decor/Rock1", "Decor/Flower3")][kind]
            trees.append(element(main, p, 1 + (k % 2), alt))
            k += 1
    return trees


def in_any_track(p, paths):
    def inside(path):
        c = False
        for a, b in zip(path, path[1:] + path[:1]):
            if (a[1] > p[1]) != (b[1] > p[1]):
                x = a[0] + (p[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1])
                if x > p[0]:
                    c = not c
        return c
    return sum(inside(q) for q in paths) % 2 == 1


def make(name, control, width, features, seed):
    line = filleted(control, width / 2 + 0.6)
    outer = [(max(-W / 2 + 0.05, min(W / 2 - 0.05, x)), max(-H / 2 + 0.05, min(H / 2 - 0.05, y)))
             for x, y in band(line, width)]
    outer = drop_collinear(outer)
    assert simple(outer), name + ": the track outline crosses itself"
    paths = [outer]
    for hole in features.get("holes", []):
        h = [(x, y) for x, y in hole]
        if area2(h) > 0:
            h.reverse()
        paths.append(h)
    for path in paths:
        for x, y in path:
            assert abs(x) <= W / 2 and abs(y) <= H / 2, name + ": outline leaves the picture"
    start, _ = at(line, 0.035)
    end, _ = at(line, 0.965)

    # Rocks and logs stop a slug for good: they sit towards the road's edge, leaving the middle free.
    least = {1: 1.0, 2: 1.25, 3: 0.0}
    obstacles = [obstacle(k, side(line, s, math.copysign(max(abs(off), least[k]), off) if off else 0.0), size)
                 for (k, s, off, size) in features.get("obstacles", [])]
    dirt = [{"position": P3(side(line, s, off)), "size": P((sc, sc)), "ID": kind, "collderBounds": None}
            for (kind, s, off, sc) in features.get("dirt", [])]
    spawners = [group("Decor", 8, 14, decor_ring(seed, line, width))]
    critters = [element("Decor/Critter%d" % (1 + i % 3), side(line, s, off), 1, "", 0, (1, 1), 120 + i, i % 4, True)
                for i, (s, off) in enumerate(features.get("critters", []))]
    if critters:
        spawners.append(group("Critters", 1, len(critters), critters))
    puddles = [element(t, side(line, s, off), 1, "Decor/DirtSmall" if t == "Decor/Puddle" else "",
                       scale=(sc, sc)) for (t, s, off, sc) in features.get("puddles", [])]
    if puddles:
        spawners.append(group("Puddles", max(1, len(puddles) - 1), len(puddles), puddles))
    roadDirt = [element(t, side(line, s, off), 1, "", rotation=rot) for (t, s, off, rot) in features.get("roadDirt", [])]
    if roadDirt:
        spawners.append(group("RoadDirt", 1, len(roadDirt), roadDirt))
    for (s, off) in features.get("moleFields", []):
        p = side(line, s, off)
        (_, t) = at(line, s)
        spawners.append(group("Moles", 1, 1, [element("Enemies/MoleField", p, rotation=R(math.degrees(math.atan2(t[1], t[0]))))]))
    moles = [element("Enemies/Mole", side(line, s, off)) for (s, off) in features.get("moles", [])]
    if moles:
        spawners.append(group("Mole", len(moles), len(moles), moles))
    for (s, off, always) in features.get("chameleons", []):
        # Just off the road's edge: the tongue reaches a little past the middle of the road.
        p = side(line, s, math.copysign(width / 2 + 0.75, off))
        target, _ = at(line, s)
        spawners.append(group("Chameleon", 1 if always else 0, 1,
                              [element("Enemies/Chameleon", p, rotation=facing_rotation(p, target),
                                       alternative="Decor/Bush3")]))
    level = {
        "bgPreview": "art/tracks/%s_preview.png" % name,
        "trackMask": "art/tracks/%s_mask.png" % name,
        "trackFrame1": "art/tracks/%s_1.png" % name,
        "trackFrame2": "art/tracks/%s_2.png" % name,
        "trackFrame3": "art/tracks/%s_1.png" % name,
        "trackFrame4": "art/tracks/%s_2.png" % name,
        "trackOutline": [[P(p) for p in path] for path in paths],
        "trackPictureCenter": {"x": 0, "y": 0},
        "trackPictureSize": {"x": W, "y": H},
        "inputTraceTimeLimit": features.get("time", 3.0),
        "slowInputTimeThreshold": 2.0,
        "fastInputTimeThreshold": 1.0,
        "startIsEnd": False,
        "endCollider": None,
        "startElements": [{"position": P3(start)}],
        "endElements": [{"position": P3(end)}],
        "dirtElements": dirt,
        "obstacles": obstacles,
        "checkpoints": [{"position": P3(side(line, s, 0)), "size": {"x": 1, "y": 1}, "ID": i + 1, "collderBounds": None}
                        for i, s in enumerate(features.get("checkpoints", []))],
        "triggers": [],
        "spawners": spawners,
    }
    route = [P(at(line, 0.035 + 0.93 * k / 60)[0]) for k in range(61)]
    return level, route


def tracks():
    t = {}
    # Garden: gentle bends, puddles, a field of moles on the last one.
    t["garden_1"] = ([(0, -9.2), (0, -6.5), (2.4, -3.5), (-2.4, 0.5), (2.2, 4.5), (0, 7), (0, 9.2)], 2.6, dict(
        dirt=[(2, 0.42, 0.5, 1.0), (1, 0.7, -0.6, 1.0)],
        obstacles=[(3, 0.55, 0.7, (1, 1))],
        puddles=[("Decor/Puddle", 0.28, -0.4, 1.0), ("Decor/Puddle1", 0.82, 0.5, 1.0)],
        critters=[(0.3, 2.2), (0.62, -2.3)],
        roadDirt=[("Decor/DirtSmall", 0.15, 0.6, 0), ("Decor/DirtSmall", 0.9, -0.6, 30)],
        checkpoints=[]), 1)
    t["garden_2"] = ([(-3.0, -9.2), (-3.0, -4), (-3.2, 2), (-1.5, 6.5), (1.5, 6.5), (3.2, 2), (3.0, -4), (3.0, -7.5)],
                     2.4, dict(
        obstacles=[(2, 0.5, -1.6, (1, 1)), (1, 0.2, 0.8, (1, 1)), (3, 0.8, -0.6, (1, 1))],
        dirt=[(3, 0.5, 0.0, 1.0)],
        puddles=[("Decor/Puddle", 0.35, 0.5, 1.2), ("Decor/Puddle2", 0.65, -0.5, 1.0)],
        critters=[(0.5, -3.2), (0.1, 2.2)],
        moles=[(0.45, 0.6), (0.55, -0.6)],
        checkpoints=[0.5]), 2)
    t["garden_3"] = ([(3.0, -9.2), (3.0, -6.5), (-2.6, -4.5), (-2.6, -1.0), (2.6, 1.0), (2.6, 4.5), (-2.0, 6.5), (-2.0, 9.2)],
                     2.4, dict(
        dirt=[(2, 0.25, 0.5, 1.0), (2, 0.6, -0.5, 1.2)],
        obstacles=[(3, 0.42, 0.0, (1, 1)), (1, 0.75, 0.8, (1, 1))],
        puddles=[("Decor/Puddle", 0.5, 0.3, 1.0)],
        moleFields=[(0.3, 0.0)],
        critters=[(0.2, -2.0), (0.8, 2.0)],
        roadDirt=[("Decor/WetGround", 0.85, -0.5, 0)]), 3)
    # Desert: wider sand bends, dirt everywhere, the chameleon appears.
    t["desert_1"] = ([(-2.5, -9.2), (-2.5, -6), (2.8, -3.5), (2.8, 0.5), (-2.8, 3.0), (-1.0, 7.0), (2.0, 9.2)], 2.8, dict(
        dirt=[(3, 0.2, 0.4, 1.2), (2, 0.45, -0.6, 1.0), (1, 0.72, 0.7, 1.0)],
        obstacles=[(1, 0.35, 0.9, (1, 1)), (3, 0.6, -0.8, (1, 1))],
        puddles=[("Decor/Puddle1", 0.5, 0.6, 0.8)],
        chameleons=[(0.55, 2.9, True)],
        roadDirt=[("Decor/DirtMedium", 0.83, -0.5, 45), ("Decor/DirtLarge", 0.1, 0.0, 0)],
        critters=[(0.25, -2.4)]), 4)
    t["desert_2"] = ([(0, -9.2), (0, -7), (3.2, -5), (3.2, -1), (-3.2, 1), (-3.2, 5), (0, 7), (0, 9.2)], 2.4, dict(
        dirt=[(2, 0.3, 0.0, 1.0), (2, 0.7, 0.0, 1.0)],
        obstacles=[(2, 0.5, 0.8, (0.8, 1)), (3, 0.15, 0.6, (1, 1)), (3, 0.85, -0.6, (1, 1))],
        moles=[(0.4, 0.5), (0.6, -0.5)],
        chameleons=[(0.25, -2.6, True)],
        puddles=[("Decor/Puddle", 0.62, 0.4, 1.0)],
        critters=[(0.5, 2.5), (0.75, 2.4)]), 5)
    t["desert_3"] = ([(-3.4, -9.2), (-3.4, -5.5), (0, -6.8), (3.4, -5), (3.4, -1.5), (-3.0, -0.5), (-3.0, 3.5), (3.0, 4.5),
                      (3.0, 9.2)], 2.3, dict(
        dirt=[(1, 0.2, 0.5, 1.0), (3, 0.5, -0.3, 1.0), (2, 0.78, 0.4, 1.0)],
        obstacles=[(1, 0.3, -0.85, (1, 1)), (2, 0.62, 0.8, (0.8, 1)), (3, 0.9, 0.0, (1, 1))],
        moleFields=[(0.45, 0.0)],
        chameleons=[(0.7, -2.4, False), (0.12, 2.3, True)],
        puddles=[("Decor/Puddle", 0.58, -0.4, 1.0), ("Decor/Puddle2", 0.35, 0.4, 0.9)],
        critters=[(0.4, 2.3)]), 6, )
    # Night: narrow tricky roads, two chameleons, big mole fields.
    t["night_1"] = ([(0, -9.2), (0, -6), (-3.0, -3), (0, 0), (3.0, 3), (0, 6.2), (0, 9.2)], 2.3, dict(
        dirt=[(2, 0.3, 0.6, 1.0), (2, 0.7, -0.6, 1.0)],
        obstacles=[(3, 0.5, 0.0, (1, 1)), (1, 0.2, -0.85, (1, 1))],
        moles=[(0.4, 0.4), (0.6, -0.4), (0.8, 0.3)],
        chameleons=[(0.3, 2.4, True)],
        puddles=[("Decor/Puddle", 0.1, -0.5, 0.8)],
        critters=[(0.55, 2.3), (0.9, -2.2)]), 7)
    t["night_2"] = ([(-3.4, -9.2), (-3.4, -4), (-1.2, 0), (-3.4, 4), (-3.4, 6.8), (0, 7.5), (3.4, 6.8), (3.4, 0), (3.4, -7.5)],
                    2.2, dict(
        obstacles=[(2, 0.55, 0.8, (1, 1)), (3, 0.8, 0.0, (1, 1)), (1, 0.25, 0.8, (1, 1))],
        dirt=[(1, 0.4, 0.3, 1.0), (3, 0.9, -0.3, 1.0)],
        moleFields=[(0.65, 0.0)],
        chameleons=[(0.15, 2.3, True), (0.48, -2.1, False)],
        puddles=[("Decor/Puddle", 0.7, 0.5, 1.0)],
        checkpoints=[0.55],
        critters=[(0.35, -2.3)]), 8)
    t["night_3"] = ([(3.2, -9.2), (3.2, -6), (-3.2, -5.5), (-3.2, -2.5), (3.2, -1.5), (3.2, 1.5), (-3.2, 2.5), (-3.2, 5.5),
                     (2.0, 6.5), (2.0, 9.2)], 2.1, dict(
        dirt=[(2, 0.18, 0.4, 1.0), (2, 0.5, -0.4, 1.0), (1, 0.82, 0.4, 1.0)],
        obstacles=[(3, 0.28, 0.0, (1, 1)), (1, 0.6, 0.85, (1, 1)), (3, 0.72, -0.5, (1, 1))],
        moles=[(0.38, 0.4), (0.45, -0.4), (0.9, 0.0)],
        moleFields=[(0.65, 0.0)],
        chameleons=[(0.13, -2.2, True), (0.55, 2.3, True)],
        puddles=[("Decor/Puddle1", 0.35, -0.5, 0.8), ("Decor/Puddle", 0.78, 0.5, 0.8)],
        critters=[(0.25, 2.2), (0.7, -2.0)]), 9)
    return t


def main():
    out_dir, routes_file = sys.argv[1], sys.argv[2]
    routes = {}
    for name, (control, width, features, seed) in tracks().items():
        level, route = make(name, control, width, features, seed)
        with open(os.path.join(out_dir, name + ".json"), "w") as f:
            json.dump(level, f, indent=1)
            f.write("\n")
        routes[name] = route
    with open(routes_file, "w") as f:
        json.dump(routes, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
