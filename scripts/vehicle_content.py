#!/usr/bin/env python3
"""Writes the vehicles' art and blueprints from one set of design tables.

Every tank, enemy and boss is described here once (its shape in world units,
its colours, its weapon); this writes the sprite descriptions under
assets/art/vehicles/ and the blueprints under assets/vehicles/ so that the two
always agree. Run it from anywhere; it only writes inside the repository.

    python3 scripts/vehicle_content.py
"""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART = os.path.join(ROOT, "assets", "art", "vehicles")
BLUEPRINTS = os.path.join(ROOT, "assets", "vehicles")
PPU = 100
TRACK = 0.15  # thickness of a track strip (the strip's class-wide size)


def P(u):
    return round(u * PPU, 1)


def mix(a, b, t):
    a = a.lstrip("#")
    b = b.lstrip("#")
    ca = [int(a[i:i + 2], 16) for i in (0, 2, 4)]
    cb = [int(b[i:i + 2], 16) for i in (0, 2, 4)]
    return "#" + "".join("%02x" % round(x + (y - x) * t) for x, y in zip(ca, cb))


def shade(c, t):
    return mix(c, "#000000", t) if t > 0 else mix(c, "#ffffff", -t)


def vgrad(top, bottom, y0, y1):
    return {"linear": {"from": [0, y0], "to": [0, y1], "stops": [[0, top], [1, bottom]]}}


# ---------------------------------------------------------------- sprites

class Sprites:
    def __init__(self):
        self.items = {}

    def add(self, name, w, h, shapes, pivot=None):
        d = {"size": [max(1, math.ceil(w)), max(1, math.ceil(h))], "pixelsPerUnit": PPU,
             "shapes": shapes}
        if pivot:
            d["pivot"] = pivot
        self.items[name] = d
        return name


M = 6  # margin in pixels around every part, room for the outline


def hull_shapes(w, h, scheme, front=0.35, back=0.2):
    """A hull plate of w x h pixels (without margin), bevelled front and back."""
    x0, y0, x1, y1 = M, M, M + w, M + h
    fb = h * front
    bb = h * back
    pts = [[x0 + bb, y0], [x1 - fb * 0.4, y0], [x1, y0 + fb], [x1 - fb * 0.6, y1],
           [x0 + bb * 0.6, y1], [x0, y1 - bb]]
    shapes = [{"type": "polygon", "points": pts,
               "fill": vgrad(scheme["light"], scheme["dark"], y0, y1), "outline": True}]
    shapes += camo(scheme, x0, y0, w, h, 1)
    shapes.append({"type": "rect", "rect": [x0 + bb + 4, y0 + h * 0.42, w - fb - bb - 8, 3],
                   "fill": shade(scheme["dark"], 0.25), "opacity": 0.7})
    for i in range(5):
        cx = x0 + bb + 10 + i * (w - fb - bb - 20) / 4
        shapes.append({"type": "circle", "center": [cx, y0 + h * 0.72], "radius": 2.2,
                       "fill": shade(scheme["dark"], 0.3)})
    return shapes


def camo(scheme, x0, y0, w, h, seed):
    if not scheme.get("camo"):
        return []
    out = []
    rnd = (seed * 7919) % 97
    for i in range(max(2, int(w // 40))):
        rnd = (rnd * 37 + 11) % 101
        cx = x0 + (i + 0.5) * w / max(2, int(w // 40)) + (rnd % 9) - 4
        cy = y0 + h * (0.3 + (rnd % 5) / 10)
        out.append({"type": "ellipse", "center": [cx, cy],
                    "radii": [w / max(2, int(w // 40)) * 0.35, h * 0.22],
                    "fill": scheme["camo"] if i % 2 == 0 else scheme.get("camo2", scheme["camo"]),
                    "opacity": 0.85})
    return out


def deck_shapes(w, h, scheme):
    x0, y0 = M, M
    shapes = [{"type": "rect", "rect": [x0, y0, w, h], "radius": min(8, h / 2.5),
               "fill": vgrad(scheme["light"], scheme["base"], y0, y0 + h), "outline": True}]
    shapes += camo(scheme, x0, y0, w, h, 2)
    for i in range(3):
        shapes.append({"type": "rect", "rect": [x0 + w * (0.2 + i * 0.22), y0 + h * 0.3, w * 0.12,
                                                h * 0.35], "radius": 2,
                       "fill": shade(scheme["base"], 0.25), "opacity": 0.8})
    return shapes


def turret_shapes(w, h, scheme, style):
    x0, y0 = M, M
    fill = vgrad(scheme["light"], scheme["dark"], y0, y0 + h)
    if style == "dome":
        shapes = [{"type": "ellipse", "center": [x0 + w / 2, y0 + h], "radii": [w / 2, h],
                   "fill": fill, "outline": True},
                  {"type": "rect", "rect": [x0 - 2, y0 + h - 4, w + 4, 8], "radius": 3,
                   "fill": scheme["dark"], "outline": True}]
    elif style == "wedge":
        shapes = [{"type": "polygon",
                   "points": [[x0, y0 + h], [x0 + w * 0.12, y0], [x0 + w * 0.7, y0],
                              [x0 + w, y0 + h * 0.55], [x0 + w, y0 + h]],
                   "fill": fill, "outline": True}]
    else:  # box
        shapes = [{"type": "rect", "rect": [x0, y0, w, h], "radius": h * 0.2, "fill": fill,
                   "outline": True}]
    shapes += camo(scheme, x0, y0, w, h, 3)
    shapes.append({"type": "rect", "rect": [x0 + w * 0.15, y0 + h * 0.55, w * 0.5, 3],
                   "fill": shade(scheme["dark"], 0.3), "opacity": 0.6})
    if scheme.get("accent"):
        shapes.append({"type": "rect", "rect": [x0 + w * 0.6, y0 + h * 0.35, w * 0.22, h * 0.2],
                       "radius": 2, "fill": scheme["accent"]})
    return shapes


def gun_shapes(length, thick, scheme, kind):
    x0, y0 = M, M
    metal = scheme["metal"]
    fill = vgrad(shade(metal, -0.25), shade(metal, 0.35), y0, y0 + thick)
    if kind == "twin":
        t = thick * 0.42
        return [{"type": "rect", "rect": [x0, y0, length, t], "radius": t / 2, "fill": fill,
                 "outline": {"width": 2}},
                {"type": "rect", "rect": [x0, y0 + thick - t, length, t], "radius": t / 2,
                 "fill": fill, "outline": {"width": 2}},
                {"type": "rect", "rect": [x0, y0 + t * 0.5, length * 0.3, thick - t],
                 "fill": shade(metal, 0.2), "outline": {"width": 2}}]
    if kind == "pod":
        return [{"type": "rect", "rect": [x0, y0, length, thick], "radius": 5,
                 "fill": vgrad(scheme["light"], scheme["dark"], y0, y0 + thick), "outline": True},
                {"type": "circle", "center": [x0 + length - thick * 0.25, y0 + thick * 0.3],
                 "radius": thick * 0.17, "fill": "ink"},
                {"type": "circle", "center": [x0 + length - thick * 0.25, y0 + thick * 0.72],
                 "radius": thick * 0.17, "fill": "ink"}]
    if kind == "nozzle":
        return [{"type": "rect", "rect": [x0, y0 + thick * 0.2, length * 0.75, thick * 0.6],
                 "radius": 3, "fill": fill, "outline": {"width": 2}},
                {"type": "polygon", "points": [[x0 + length * 0.7, y0], [x0 + length, y0 + thick * 0.15],
                                               [x0 + length, y0 + thick * 0.85],
                                               [x0 + length * 0.7, y0 + thick]],
                 "fill": shade(metal, 0.3), "outline": {"width": 2}},
                {"type": "circle", "center": [x0 + length * 0.35, y0 + thick / 2],
                 "radius": thick * 0.18, "fill": "orange"}]
    if kind == "coil":
        shapes = [{"type": "rect", "rect": [x0, y0 + thick * 0.3, length, thick * 0.4],
                   "fill": shade(metal, 0.2), "outline": {"width": 2}}]
        for i in range(4):
            shapes.append({"type": "rect", "rect": [x0 + length * (0.15 + i * 0.18), y0,
                                                    length * 0.08, thick],
                           "radius": 2, "fill": "#d9a441", "outline": {"width": 2}})
        shapes.append({"type": "circle", "center": [x0 + length - thick * 0.4, y0 + thick / 2],
                       "radius": thick * 0.42, "fill": "sky", "outline": True})
        return shapes
    if kind == "laser":
        return [{"type": "rect", "rect": [x0, y0 + thick * 0.15, length, thick * 0.7], "radius": 4,
                 "fill": fill, "outline": {"width": 2}},
                {"type": "rect", "rect": [x0 + length * 0.25, y0, length * 0.4, thick], "radius": 3,
                 "fill": shade(metal, 0.3), "outline": {"width": 2}},
                {"type": "rect", "rect": [x0 + length - 8, y0 + thick * 0.3, 6, thick * 0.4],
                 "fill": "red"}]
    # cannon
    shapes = [{"type": "rect", "rect": [x0, y0 + thick * 0.12, length, thick * 0.76],
               "radius": thick * 0.3, "fill": fill, "outline": {"width": 2.5}},
              {"type": "rect", "rect": [x0 + length - thick * 1.1, y0, thick * 1.1, thick],
               "radius": thick * 0.25, "fill": shade(metal, 0.15), "outline": {"width": 2.5}}]
    if kind == "short":
        shapes.append({"type": "rect", "rect": [x0 + length * 0.4, y0, thick * 0.6, thick],
                       "fill": shade(metal, 0.1), "outline": {"width": 2}})
    return shapes


def mantlet_shapes(w, h, scheme):
    return [{"type": "rect", "rect": [M, M, w, h], "radius": h * 0.35,
             "fill": vgrad(scheme["light"], scheme["dark"], M, M + h), "outline": True},
            {"type": "circle", "center": [M + w * 0.6, M + h / 2], "radius": h * 0.18,
             "fill": shade(scheme["dark"], 0.3)}]


def wheel_shapes(r, scheme, tyre):
    c = M + r
    shapes = []
    if tyre:
        shapes.append({"type": "circle", "center": [c, c], "radius": r, "fill": scheme["rubber"],
                       "outline": True})
        rim = r * 0.58
    else:
        rim = r
    shapes += [{"type": "circle", "center": [c, c], "radius": rim,
                "fill": vgrad(shade(scheme["metal"], -0.3), shade(scheme["metal"], 0.3), c - rim, c + rim),
                "outline": {"width": 2.5}},
               {"type": "circle", "center": [c, c], "radius": rim * 0.55, "fill": scheme["base"],
                "outline": {"width": 2}},
               {"type": "circle", "center": [c, c], "radius": rim * 0.2, "fill": "ink"}]
    for i in range(5):
        a = i * 2 * math.pi / 5
        shapes.append({"type": "circle", "center": [c + math.cos(a) * rim * 0.75, c + math.sin(a) * rim * 0.75],
                       "radius": max(1.5, rim * 0.09), "fill": "ink"})
    return shapes


def cog_shapes(r, scheme):
    c = M + r
    teeth = 10
    pts = []
    for i in range(teeth * 2):
        a = i * math.pi / teeth
        rr = r if i % 2 == 0 else r * 0.8
        pts.append([round(c + math.cos(a) * rr, 1), round(c + math.sin(a) * rr, 1)])
    return [{"type": "polygon", "points": pts, "fill": shade(scheme["metal"], 0.2), "outline": {"width": 2}},
            {"type": "circle", "center": [c, c], "radius": r * 0.55, "fill": scheme["base"],
             "outline": {"width": 2}},
            {"type": "circle", "center": [c, c], "radius": r * 0.18, "fill": "ink"}]


def bar_shapes(w, h, scheme):
    return [{"type": "rect", "rect": [M, M, w, h], "radius": h / 2,
             "fill": vgrad(shade(scheme["metal"], -0.1), shade(scheme["metal"], 0.4), M, M + h),
             "outline": {"width": 2}}]


def leg_shapes(w, h, scheme, joint=True):
    shapes = [{"type": "rect", "rect": [M, M, w, h], "radius": w * 0.45,
               "fill": vgrad(scheme["light"], scheme["dark"], M, M + h), "outline": True}]
    if joint:
        shapes.append({"type": "rect", "rect": [M + w * 0.3, M + h * 0.2, w * 0.4, h * 0.6],
                       "radius": w * 0.2, "fill": shade(scheme["metal"], 0.2)})
    return shapes


def foot_shapes(w, h, scheme):
    return [{"type": "polygon", "points": [[M, M + h], [M + w * 0.15, M], [M + w * 0.85, M], [M + w, M + h]],
             "fill": vgrad(shade(scheme["metal"], -0.1), shade(scheme["metal"], 0.4), M, M + h),
             "outline": True}]


def sized(w_units, h_units):
    return P(w_units) + 2 * M, P(h_units) + 2 * M


# ---------------------------------------------------------------- schemes

def scheme(base, light=None, dark=None, metal="#8d99a6", rubber="#2d2f36", camo=None, camo2=None,
           accent=None):
    return {"base": base, "light": light or shade(base, -0.25), "dark": dark or shade(base, 0.3),
            "metal": metal, "rubber": rubber, "camo": camo, "camo2": camo2, "accent": accent}


def skins(base, camo_a, camo_b, accent):
    return [
        scheme(base, accent=None),
        scheme(mix(base, "#8b7a4a", 0.35), camo=camo_a, camo2=camo_b),
        scheme("#2b3346", light="#47536e", dark="#161b26", metal="#5e6878", accent=accent),
    ]


# ---------------------------------------------------------------- wheeled bodies

def wheeled(spec, prefix, schemes, art):
    """Art for every scheme and the blueprint of a wheeled (tracked or tyred) body."""
    L, H = spec["L"], spec["H"]
    dL, dH = spec.get("deckL", L * 0.78), spec.get("deckH", 0.16)
    tw, th = spec["turretW"], spec["turretH"]
    gl, gt = spec["gunL"], spec["gunT"]
    rv = spec["wheelR"]
    tracked = spec.get("tracked", True)
    n = spec["wheels"]
    mantlet = (0.16, gt * 1.9)
    cog = 0.13 if tracked else 0
    idler = 0.11 if tracked else 0

    for s, sch in enumerate(schemes):
        pre = prefix(s)
        art.add(pre + "_chassisLower", *sized(L, H), hull_shapes(P(L), P(H), sch,
                                                                front=spec.get("front", 0.4)))
        art.add(pre + "_chassisTop", *sized(dL, dH), deck_shapes(P(dL), P(dH), sch))
        art.add(pre + "_turret", *sized(tw, th), turret_shapes(P(tw), P(th), sch, spec.get("turretStyle", "box")))
        gw, gh = sized(gl, gt)
        art.add(pre + "_gun", gw, gh, gun_shapes(P(gl), P(gt), sch, spec.get("gunKind", "cannon")),
                pivot=[M / gw, 0.5])
        art.add(pre + "_gunRecoil", *sized(*mantlet), mantlet_shapes(P(mantlet[0]), P(mantlet[1]), sch))
        art.add(pre + "_wheel", *sized(2 * rv, 2 * rv), wheel_shapes(P(rv), sch, not tracked))
        art.add(pre + "_smallWheel", *sized(2 * max(idler, 0.09), 2 * max(idler, 0.09)),
                wheel_shapes(P(max(idler, 0.09)), sch, False))
        art.add(pre + "_cogwheel", *sized(2 * max(cog, 0.1), 2 * max(cog, 0.1)), cog_shapes(P(max(cog, 0.1)), sch))
        art.add(pre + "_suspension", *sized(L * 0.8, 0.07), bar_shapes(P(L * 0.8), P(0.07), sch))

    # Geometry of the blueprint (units, y up, hull centre at 0).
    deckY = H / 2 + dH / 2 - 0.02
    turretX = spec.get("turretX", -0.05 * L)
    turretY = H / 2 + dH + th / 2 - 0.06
    pivotX = turretX + tw * 0.3
    pivotY = turretY + spec.get("gunY", th * 0.05)
    wheelY = -H / 2 - 0.02
    span = L * spec.get("wheelSpan", 0.78)
    xs = [(-span / 2 + i * span / (n - 1)) if n > 1 else 0 for i in range(n)]
    col_r = rv + (TRACK if tracked else 0)

    pre0 = prefix(0)
    parts = [
        {"name": "Suspension", "sprite": pre0 + "_suspension", "skin": "suspension",
         "position": [0, wheelY + 0.02], "order": 1},
        {"name": "Hull", "sprite": pre0 + "_chassisLower", "skin": "chassisLower", "position": [0, 0], "order": 5},
        {"name": "Deck", "sprite": pre0 + "_chassisTop", "skin": "chassisTop", "position": [-0.04, deckY], "order": 6},
        {"name": "Turret", "position": [turretX, turretY]},
        {"name": "TurretBody", "parent": "Turret", "sprite": pre0 + "_turret", "skin": "turret", "position": [0, 0],
         "order": 4},
        {"name": "GunPivot", "parent": "Turret", "position": [pivotX - turretX, pivotY - turretY],
         "rotation": spec.get("gunAngle", 0)},
        {"name": "Gun", "parent": "GunPivot", "sprite": pre0 + "_gun", "skin": "gun", "position": [0, 0], "order": 2},
        {"name": "Mantlet", "parent": "GunPivot", "sprite": pre0 + "_gunRecoil", "skin": "gunRecoil",
         "position": [0.02, 0], "order": 3},
        {"name": "Muzzle", "parent": "Gun", "sprite": "veh_muzzle_flash", "position": [gl + 0.12, 0], "order": 30,
         "hidden": True},
        {"name": "ShootPoint", "parent": "Gun", "position": [gl + 0.02, 0]},
    ]
    weapon = spec["weapon"]
    bp = {"kind": "Tank", "tankType": spec.get("tankType", "Viper"), "weapon": weapon,
          "body": {"mass": spec["mass"], "friction": 0.5,
                   "shape": [[-L / 2, -H / 2 + 0.04], [L / 2 - H * 0.3, -H / 2 + 0.02],
                             [L / 2, H * 0.05], [L / 2 - 0.1, H / 2 + dH * 0.5],
                             [-L / 2 + 0.08, H / 2 + dH * 0.5], [-L / 2, H * 0.1]]},
          "turret": "Turret", "cannonOffset": -0.08}
    if weapon == "Small":
        parts[6:10] = [
            {"name": "Gun", "parent": "GunPivot", "sprite": pre0 + "_gun", "skin": "gun", "position": [0, 0.03],
             "order": 2},
            {"name": "GunLow", "parent": "GunPivot", "sprite": pre0 + "_gun", "skin": "gun", "position": [0, -0.03],
             "order": 1},
            {"name": "Mantlet", "parent": "GunPivot", "sprite": pre0 + "_gunRecoil", "skin": "gunRecoil",
             "position": [0.02, 0], "order": 3},
            {"name": "Barrel", "parent": "GunPivot", "position": [gl * 0.5, 0]},
            {"name": "Muzzle", "parent": "Gun", "sprite": "veh_muzzle_flash", "position": [gl + 0.12, 0],
             "order": 30, "hidden": True},
            {"name": "MuzzleLow", "parent": "GunLow", "sprite": "veh_muzzle_flash", "position": [gl + 0.12, 0],
             "order": 30, "hidden": True},
            {"name": "ShootPoint", "parent": "Gun", "position": [gl + 0.02, 0]},
            {"name": "ShootPointLow", "parent": "GunLow", "position": [gl + 0.02, 0]},
        ]
        bp.update({"cannons": ["Gun", "GunLow"], "muzzles": ["Muzzle", "MuzzleLow"],
                   "shootPoints": ["ShootPoint", "ShootPointLow"], "rotateBarrel": "Barrel",
                   "turretMarker": "ShootPoint", "cannonOffset": -0.05})
    elif weapon == "Flame":
        parts[-2:] = [{"name": "Nozzle", "parent": "Gun", "position": [gl + 0.02, 0]}]
        bp.update({"flamethrower": "Nozzle", "cannons": ["Gun"]})
    elif weapon == "Lightning":
        parts[-2:] = [
            {"name": "Coil", "parent": "Gun", "position": [gl, 0]},
            {"name": "TankGlass", "parent": "Turret", "sprite": "veh_liquid_tank", "position": [-tw * 0.3, 0.02],
             "order": 7},
            {"name": "Liquid", "parent": "TankGlass", "sprite": "veh_liquid", "position": [0, -0.02], "order": 8},
        ]
        bp.update({"electricity": "Coil", "cannons": ["Gun"],
                   "lightningTank": {"part": "Liquid", "from": -0.02, "to": -0.12}})
    elif weapon == "Battery":
        parts[-2:] = []
        slots, missiles = [], []
        for i in range(6):
            sx = -0.15 + (i % 3) * 0.15
            sy = 0.06 - (i // 3) * 0.1
            parts.append({"name": "Slot%d" % i, "parent": "Gun", "position": [gl * 0.4 + sx, sy]})
            parts.append({"name": "Missile%d" % i, "parent": "Slot%d" % i, "sprite": "veh_rack_missile",
                          "position": [0, 0], "order": 6})
            slots.append("Slot%d" % i)
            missiles.append("Missile%d" % i)
        bp.update({"shootPoints": slots})
    else:
        bp.update({"cannons": ["Gun"], "muzzles": ["Muzzle"], "turretMarker": "ShootPoint"})

    wheels = []
    for i, x in enumerate(xs):
        wheels.append({"name": "Wheel%d" % i, "sprite": pre0 + "_wheel", "skin": "wheel",
                       "position": [round(x, 3), round(wheelY, 3)], "radius": round(col_r, 3),
                       "mass": spec.get("wheelMass", 0.15), "friction": 1.2,
                       "maxMotorTorque": spec.get("torque", 14), "order": 9})
    bp["wheels"] = wheels
    if tracked:
        cx, cy = -L / 2 + 0.02, wheelY + 0.12
        ix, iy = L / 2 - 0.04, wheelY + 0.12
        loop = [{"name": "Sprocket", "sprite": pre0 + "_cogwheel", "skin": "cogwheel", "position": [cx, cy],
                 "radius": cog, "angles": [180, 225, 270, 315, 360], "order": 10},
                {"name": "Idler", "sprite": pre0 + "_smallWheel", "skin": "smallWheel", "position": [ix, iy],
                 "radius": idler, "angles": [0, 45, 90, 135], "order": 10}]
        for i in reversed(range(n)):
            loop.append({"wheel": i, "angles": [180]})
        bp["track"] = {"sprite": "veh_track_links", "order": 8, "loop": loop}
    bp["parts"] = parts
    crewX = turretX - tw * 0.15
    bp["crew"] = {"parent": "Turret", "position": [round(crewX - turretX, 3), round(th / 2 + 0.02, 3)],
                  "order": 0}
    if weapon in ("Cannon", "Grenade"):
        bp["reloadLights"] = {"parent": "Turret", "position": [round(-tw * 0.3, 3), round(-th * 0.15, 3)],
                              "rows": [spec.get("lights", 4)], "spacing": 0.09}
    bp["healthBar"] = [0, round(turretY + th / 2 + 0.45, 3)]
    bp["fumes"] = [[round(-L / 2 + 0.12, 3), round(H / 2 + 0.05, 3)]]
    bp["dust"] = [[round(-span / 2 - 0.1, 3), round(wheelY - col_r + 0.05, 3)],
                  [round(span / 2 + 0.1, 3), round(wheelY - col_r + 0.05, 3)]]
    bp["damage"] = [{"health": 0.5, "effect": "smoke", "position": [round(-L * 0.2, 3), round(H / 2 + dH, 3)]},
                    {"health": 0.25, "effect": "fire", "position": [round(L * 0.1, 3), round(H / 2 + dH, 3)]}]
    bp["cameraFollow"] = [0, 0.6]
    bp["airControlPointBack"] = [round(-L / 2, 3), 0]
    bp["circleSaw"] = [round(L / 2 + 0.1, 3), round(-H / 4, 3)]
    bp["forceFieldScale"] = round(max(1.0, L / 2.2), 2)
    bp["engineSound"] = "tankEngine"
    return bp


def scraps_for(spec, name, sch, art, count=4):
    L, H = spec["L"], spec["H"]
    out = []
    for i in range(count):
        w = 0.3 + 0.08 * (i % 3)
        h = 0.18 + 0.05 * ((i + 1) % 2)
        pts = [[M, M + P(h) * 0.2], [M + P(w) * 0.6, M], [M + P(w), M + P(h) * 0.5],
               [M + P(w) * 0.7, M + P(h)], [M + P(w) * 0.1, M + P(h) * 0.9]]
        sname = art.add("%s_scrap%d" % (name, i), *sized(w, h),
                        [{"type": "polygon", "points": pts,
                          "fill": vgrad(sch["light"], sch["dark"], M, M + P(h)), "outline": True}])
        x = -L / 2 + (i + 0.5) * L / count
        out.append({"sprite": sname, "position": [round(x, 3), round(H * 0.3, 3)], "rotation": i * 25,
                    "size": [round(w * 0.85, 3), round(h * 0.8, 3)], "mass": 0.2, "order": 70})
    return out


# ---------------------------------------------------------------- legged bodies

def clip(name, length, curves, events):
    return {"name": name, "length": length, "loop": True,
            "curves": [{"path": p, "property": "localRotation", "linear": False, "keys": k} for p, k in curves],
            "events": [{"time": t, "function": "OnAnimationStep"} for t in events]}


def walker(spec, prefix, schemes, art, mech):
    L, H = spec["L"], spec["H"]
    tw, th = spec["turretW"], spec["turretH"]
    gl, gt = spec["gunL"], spec["gunT"]
    upper, lower = spec["upper"], spec["lower"]
    legW = spec["legW"]
    hipY = -H / 2 + 0.05
    for s, sch in enumerate(schemes):
        pre = prefix(s)
        art.add(pre + "_chassisLower", *sized(L, H), hull_shapes(P(L), P(H), sch, front=0.45, back=0.45))
        art.add(pre + "_chassisTop", *sized(L * 0.7, 0.14), deck_shapes(P(L * 0.7), P(0.14), sch))
        art.add(pre + "_turret", *sized(tw, th), turret_shapes(P(tw), P(th), sch, "box" if mech else "dome"))
        gw, gh = sized(gl, gt)
        art.add(pre + "_gun", gw, gh, gun_shapes(P(gl), P(gt), sch, "pod" if mech else "short"),
                pivot=[M / gw, 0.5])
        art.add(pre + "_gunRecoil", *sized(0.16, gt * 1.8), mantlet_shapes(P(0.16), P(gt * 1.8), sch))
        uw, uh = sized(legW, upper)
        art.add(pre + "_suspension", uw, uh, leg_shapes(P(legW), P(upper), sch), pivot=[0.5, 1 - M / uh])
        lw, lh = sized(legW * 0.8, lower)
        art.add(pre + "_smallWheel", lw, lh, leg_shapes(P(legW * 0.8), P(lower), sch, False),
                pivot=[0.5, 1 - M / lh])
        art.add(pre + "_cogwheel", *sized(legW * 1.1, legW * 1.1), cog_shapes(P(legW * 0.55), sch))
        fw, fh = sized(legW * 2.2, 0.1)
        art.add(pre + "_wheel", fw, fh, foot_shapes(P(legW * 2.2), P(0.1), sch), pivot=[0.5, 1 - M / fh])

    pre0 = prefix(0)
    parts = [{"name": "Chassis", "position": [0, 0]},
             {"name": "Hull", "parent": "Chassis", "sprite": pre0 + "_chassisLower", "skin": "chassisLower",
              "position": [0, 0], "order": 5},
             {"name": "Deck", "parent": "Chassis", "sprite": pre0 + "_chassisTop", "skin": "chassisTop",
              "position": [-0.05, H / 2 + 0.05], "order": 6},
             {"name": "Turret", "parent": "Chassis", "position": [spec.get("turretX", 0), H / 2 + 0.08 + th / 2]},
             {"name": "TurretBody", "parent": "Turret", "sprite": pre0 + "_turret", "skin": "turret",
              "position": [0, 0], "order": 4},
             {"name": "GunPivot", "parent": "Turret", "position": [tw * 0.25, 0.02], "rotation": spec.get("gunAngle", 0)},
             {"name": "Gun", "parent": "GunPivot", "sprite": pre0 + "_gun", "skin": "gun", "position": [0, 0],
              "order": 2},
             {"name": "Mantlet", "parent": "GunPivot", "sprite": pre0 + "_gunRecoil", "skin": "gunRecoil",
              "position": [0.02, 0], "order": 3}]
    legs = spec["legs"]  # [(name, hip x, near, upper rest, lower rest)]
    curves = []
    sw = spec.get("swing", 22)

    def foot_drop(ur, lr):
        a = math.radians(ur)
        b = math.radians(ur + lr)
        return upper * math.cos(a) + lower * math.cos(b)

    for i, (leg, x, near, ur, lr) in enumerate(legs):
        order = 12 if near else 0
        hip = "Hip" + leg
        up = "Upper" + leg
        lo = "Lower" + leg
        parts += [{"name": hip, "position": [x, hipY]},
                  {"name": up, "parent": hip, "sprite": pre0 + "_suspension", "skin": "suspension",
                   "position": [0, 0], "rotation": ur, "order": order + 1},
                  {"name": "Knee" + leg, "parent": up, "sprite": pre0 + "_cogwheel", "skin": "cogwheel",
                   "position": [0, -upper], "order": order + 3},
                  {"name": lo, "parent": up, "sprite": pre0 + "_smallWheel", "skin": "smallWheel",
                   "position": [0, -upper], "rotation": lr, "order": order + 2},
                  {"name": "Foot" + leg, "parent": lo, "sprite": pre0 + "_wheel", "skin": "wheel",
                   "position": [0, -lower], "rotation": -(ur + lr), "order": order + 4}]
        phase = (i % 2) * 0.5
        keys_u, keys_l, keys_f = [], [], []
        for j in range(9):
            f = j / 8
            a = 2 * math.pi * (f + phase)
            du = sw * math.sin(a)
            dl = -sw * 0.9 * max(0.0, math.sin(a + math.pi / 2))
            t = round(f * spec["cycle"], 3)
            keys_u.append([t, round(ur + du, 2)])
            keys_l.append([t, round(lr + dl, 2)])
            keys_f.append([t, round(-(ur + du + lr + dl), 2)])
        curves.append((hip + "/" + up, keys_u))
        curves.append((hip + "/" + up + "/" + lo, keys_l))
        curves.append((hip + "/" + up + "/" + lo + "/Foot" + leg, keys_f))
    soleY = hipY - foot_drop(legs[0][3], legs[0][4]) - 0.1
    parts += [{"name": "PivotBack", "position": [-spec["feet"], soleY - 0.25]},
              {"name": "PivotFront", "position": [spec["feet"], soleY - 0.25]}]
    walk = clip("walk", spec["cycle"], curves, [0, round(spec["cycle"] / 2, 3)])
    idle = {"name": "idle", "length": 1.2, "loop": True,
            "curves": [{"path": "Chassis", "property": "localPosition.y", "linear": False,
                        "keys": [[0, 0], [0.6, -0.02], [1.2, 0]]}]}
    bp = {"kind": "Mech" if mech else "Walker", "tankType": spec["tankType"], "weapon": spec["weapon"],
          "body": {"mass": spec["mass"], "kinematic": True, "friction": 0.5,
                   "shape": [[-L / 2, -H / 2], [L / 2, -H / 2], [L / 2, H / 2 + 0.1], [-L / 2, H / 2 + 0.1]]},
          "turret": "Turret", "cannonOffset": -0.06,
          "legs": {"pivotBack": "PivotBack", "pivotFront": "PivotFront", "chassis": "Chassis",
                   "walkClip": walk, "idleClip": idle,
                   "stepDust": [[-spec["feet"], soleY], [spec["feet"], soleY]]}}
    if mech:
        slots, missiles = [], []
        for i in range(6):
            sx = 0.05 + (i % 3) * 0.13
            sy = 0.07 - (i // 3) * 0.12
            parts.append({"name": "Slot%d" % i, "parent": "Gun", "position": [sx, sy]})
            parts.append({"name": "Missile%d" % i, "parent": "Slot%d" % i, "sprite": "veh_rack_missile",
                          "position": [0.05, 0], "order": 6})
            slots.append("Slot%d" % i)
            missiles.append("Missile%d" % i)
        bp.update({"shootPoints": slots, "rack": {"slots": slots, "missiles": missiles}})
    else:
        parts += [{"name": "Muzzle", "parent": "Gun", "sprite": "veh_muzzle_flash", "position": [gl + 0.12, 0],
                   "order": 30, "hidden": True},
                  {"name": "ShootPoint", "parent": "Gun", "position": [gl + 0.02, 0]}]
        bp.update({"cannons": ["Gun"], "muzzles": ["Muzzle"], "turretMarker": "ShootPoint"})
        bp["reloadLights"] = {"parent": "Turret", "position": [round(-tw * 0.3, 3), round(-th * 0.1, 3)],
                              "rows": [4], "spacing": 0.09}
    bp["parts"] = parts
    bp["crew"] = {"parent": "Turret", "position": [round(-tw * 0.2, 3), round(th / 2 + 0.02, 3)], "order": 0}
    bp["healthBar"] = [0, round(H / 2 + th + 0.6, 3)]
    bp["fumes"] = [[round(-L / 2 + 0.1, 3), round(H / 2, 3)]]
    bp["damage"] = [{"health": 0.5, "effect": "smoke", "parent": "Chassis", "position": [-0.2, H / 2]},
                    {"health": 0.25, "effect": "fire", "parent": "Chassis", "position": [0.15, H / 2]}]
    bp["cameraFollow"] = [0, 0.6]
    bp["airControlPointBack"] = [round(-L / 2, 3), 0]
    bp["circleSaw"] = [round(L / 2 + 0.1, 3), round(-H / 2, 3)]
    bp["engineSound"] = "walkerEngine"
    return bp


# ---------------------------------------------------------------- helicopters

def helicopter(spec, name, sch, art):
    L, H = spec["L"], spec["H"]
    pre = name
    art.add(pre + "_body", *sized(L, H),
            [{"type": "ellipse", "center": [M + P(L) / 2, M + P(H) / 2], "radii": [P(L) / 2, P(H) / 2],
              "fill": vgrad(sch["light"], sch["dark"], M, M + P(H)), "outline": True},
             {"type": "ellipse", "center": [M + P(L) * 0.72, M + P(H) * 0.4], "radii": [P(L) * 0.16, P(H) * 0.26],
              "fill": "sky", "outline": {"width": 2}},
             {"type": "rect", "rect": [M + P(L) * 0.15, M + P(H) * 0.55, P(L) * 0.4, 4], "fill": sch["dark"]}]
            + camo(sch, M, M, P(L), P(H), 5))
    art.add(pre + "_tail", *sized(L * 0.75, H * 0.25),
            [{"type": "polygon", "points": [[M, M + P(H * 0.25) * 0.2], [M + P(L * 0.75), M],
                                            [M + P(L * 0.75), M + P(H * 0.25)], [M, M + P(H * 0.25)]],
              "fill": vgrad(sch["light"], sch["dark"], M, M + P(H * 0.25)), "outline": True}])
    art.add(pre + "_fin", *sized(0.22, 0.34),
            [{"type": "polygon", "points": [[M, M + P(0.34)], [M + P(0.12), M], [M + P(0.22), M],
                                            [M + P(0.2), M + P(0.34)]],
              "fill": sch["base"], "outline": True}])
    art.add(pre + "_rotor", *sized(L * 1.6, 0.06),
            [{"type": "rect", "rect": [M, M, P(L * 1.6), P(0.06)], "radius": 3, "fill": "ink@0.85"},
             {"type": "rect", "rect": [M + P(L * 0.8) - 8, M - 3, 16, P(0.06) + 6], "radius": 3,
              "fill": sch["metal"], "outline": {"width": 2}}])
    art.add(pre + "_tailRotor", *sized(0.42, 0.06),
            [{"type": "rect", "rect": [M, M, P(0.42), P(0.06)], "radius": 3, "fill": "ink@0.85"}])
    art.add(pre + "_skids", *sized(L * 0.7, 0.16),
            [{"type": "rect", "rect": [M, M + P(0.16) - 6, P(L * 0.7), 6], "radius": 3, "fill": sch["metal"],
              "outline": {"width": 2}},
             {"type": "rect", "rect": [M + P(L * 0.15), M, 5, P(0.16)], "fill": sch["metal"]},
             {"type": "rect", "rect": [M + P(L * 0.55), M, 5, P(0.16)], "fill": sch["metal"]}])
    gw, gh = sized(spec["gunL"], spec["gunT"])
    art.add(pre + "_gun", gw, gh, gun_shapes(P(spec["gunL"]), P(spec["gunT"]), sch, spec.get("gunKind", "twin")),
            pivot=[M / gw, 0.5])
    gl = spec["gunL"]
    parts = [{"name": "Tail", "sprite": pre + "_tail", "position": [-L * 0.7, H * 0.12], "order": 3},
             {"name": "Fin", "sprite": pre + "_fin", "position": [-L * 1.02, H * 0.3], "order": 2},
             {"name": "TailRotor", "sprite": pre + "_tailRotor", "position": [-L * 1.02, H * 0.3], "order": 6},
             {"name": "Skids", "sprite": pre + "_skids", "position": [0, -H / 2 - 0.06], "order": 1},
             {"name": "Fuselage", "sprite": pre + "_body", "position": [0, 0], "order": 5},
             {"name": "Mast", "position": [0, H / 2 + 0.04]},
             {"name": "Rotor", "parent": "Mast", "sprite": pre + "_rotor", "position": [0, 0], "order": 8},
             {"name": "Turret", "position": [L * 0.32, -H * 0.38]},
             {"name": "Gun", "parent": "Turret", "sprite": pre + "_gun", "position": [0, 0],
              "rotation": spec.get("gunAngle", -12), "order": 4}]
    bp = {"kind": "Helicopter", "weapon": spec["weapon"], "facing": "left",
          "body": {"mass": spec["mass"], "kinematic": True,
                   "shape": [[-L / 2, -H / 3], [L / 2, -H / 3], [L / 2, H / 3], [-L / 2, H / 3]]},
          "turret": "Turret",
          "rotors": {"main": "Rotor", "rear": "TailRotor", "minAngle": -10, "maxAngle": 10,
                     "unitsAbovePlayer": spec.get("above", 5)}}
    if spec["weapon"] == "Small":
        parts += [{"name": "Muzzle", "parent": "Gun", "sprite": "veh_muzzle_flash", "position": [gl + 0.1, 0.02],
                   "order": 30, "hidden": True},
                  {"name": "ShootPoint", "parent": "Gun", "position": [gl, 0.02]},
                  {"name": "ShootPointLow", "parent": "Gun", "position": [gl, -0.02]}]
        bp.update({"shootPoints": ["ShootPoint", "ShootPointLow"], "muzzles": ["Muzzle"],
                   "turretMarker": "ShootPoint", "cannons": ["Gun"], "cannonOffset": -0.04})
    else:
        parts += [{"name": "Muzzle", "parent": "Gun", "sprite": "veh_muzzle_flash", "position": [gl + 0.1, 0],
                   "order": 30, "hidden": True},
                  {"name": "ShootPoint", "parent": "Gun", "position": [gl, 0]}]
        bp.update({"turretMarker": "ShootPoint", "muzzles": ["Muzzle"], "cannons": ["Gun"]})
    bp["parts"] = parts
    bp["crew"] = {"parent": "Fuselage", "position": [round(L * 0.2, 3), round(H * 0.05, 3)], "order": 6,
                  "scale": 0.8}
    bp["healthBar"] = [0, round(H / 2 + 0.5, 3)]
    bp["damage"] = [{"health": 0.5, "effect": "smoke", "position": [round(-L * 0.3, 3), round(H * 0.3, 3)]},
                    {"health": 0.25, "effect": "fire", "position": [0, round(H * 0.3, 3)]}]
    bp["cameraFollow"] = [0, 0]
    bp["scraps"] = scraps_for({"L": L, "H": H}, name, sch, art, 3)
    return bp


# ---------------------------------------------------------------- the designs

PLAYER_TANKS = [
    # id, type, weapon, colours (base, camo a, camo b, midnight accent), geometry
    dict(id=0, tankType="Viper", weapon="Cannon", mass=2.96, colors=("#6f7d3c", "#4d5a28", "#98a65a", "#f5c542"),
         L=2.2, H=0.38, turretW=0.8, turretH=0.34, turretStyle="dome", gunL=1.0, gunT=0.1, wheelR=0.15, wheels=4),
    dict(id=1, tankType="Jester", weapon="Small", mass=2.5, colors=("#d9b77a", "#b08a4f", "#ecd4a2", "#5bb04a"),
         L=1.9, H=0.34, turretW=0.62, turretH=0.3, turretStyle="box", gunL=0.75, gunT=0.1, gunKind="twin",
         wheelR=0.14, wheels=3, lights=0),
    dict(id=2, tankType="Colossus", weapon="Cannon", mass=4.2, colors=("#5d6873", "#3f474f", "#8d99a6", "#d6423a"),
         L=2.8, H=0.48, turretW=1.05, turretH=0.4, turretStyle="wedge", gunL=1.35, gunT=0.14, wheelR=0.17,
         wheels=5, torque=20, wheelMass=0.22, lights=5),
    dict(id=3, tankType="Falcon", weapon="Missile", mass=2.8, colors=("#3f7fc4", "#2c5a8f", "#9fd3e6", "#f08a2c"),
         L=2.1, H=0.36, turretW=0.7, turretH=0.3, turretStyle="box", gunL=0.7, gunT=0.22, gunKind="pod",
         gunAngle=12, wheelR=0.15, wheels=4),
    dict(id=4, tankType="Wraith", weapon="Laser", mass=3.1, colors=("#7d5bb5", "#5a3f8a", "#a98bd8", "#3aa39a"),
         L=2.3, H=0.36, turretW=0.78, turretH=0.3, turretStyle="wedge", gunL=1.05, gunT=0.12, gunKind="laser",
         wheelR=0.15, wheels=4),
    dict(id=5, tankType="Marlin", weapon="Grenade", mass=3.0, colors=("#3aa39a", "#2c7f78", "#7fd0c6", "#f5c542"),
         L=2.2, H=0.38, turretW=0.76, turretH=0.36, turretStyle="dome", gunL=0.7, gunT=0.16, gunKind="short",
         gunAngle=18, wheelR=0.15, wheels=4, lights=3),
    dict(id=6, tankType="Volta", weapon="Lightning", mass=3.3, colors=("#f5c542", "#d9a441", "#fbe38e", "#9fd3e6"),
         L=2.3, H=0.38, turretW=0.8, turretH=0.34, turretStyle="box", gunL=0.8, gunT=0.16, gunKind="coil",
         wheelR=0.15, wheels=4),
    dict(id=7, tankType="Bison", weapon="Flame", mass=3.6, colors=("#b4542d", "#8b3b1e", "#d9825c", "#f08a2c"),
         L=2.4, H=0.42, turretW=0.82, turretH=0.34, turretStyle="wedge", gunL=0.8, gunT=0.14, gunKind="nozzle",
         wheelR=0.16, wheels=4, torque=16),
]

WALKERS = [
    dict(id=8, tankType="Crawler", weapon="Grenade", mass=3.8, colors=("#8b5e3c", "#5e3d27", "#b08a4f", "#5bb04a"),
         L=1.5, H=0.42, turretW=0.62, turretH=0.3, gunL=0.65, gunT=0.15, gunAngle=15, upper=0.34, lower=0.34,
         legW=0.14, feet=0.55, cycle=0.6, swing=16,
         legs=[("BF", -0.4, False, -35, 55), ("FF", 0.4, False, 35, -55), ("BN", -0.5, True, -35, 55),
               ("FN", 0.5, True, 35, -55)]),
    dict(id=9, tankType="Golem", weapon="Battery", mass=4.5, colors=("#5d6873", "#3f474f", "#8d99a6", "#d6423a"),
         L=1.3, H=0.6, turretW=0.7, turretH=0.34, gunL=0.5, gunT=0.34, gunAngle=20, turretX=-0.05,
         upper=0.46, lower=0.46, legW=0.18, feet=0.45, cycle=0.75, swing=16,
         legs=[("F", -0.12, False, 25, -45), ("N", 0.12, True, 25, -45)]),
]

ENEMIES = [
    # name, kind, weapon, colours, geometry
    dict(name="scout", weapon="Cannon", mass=2.0, color="#8a8176", L=1.6, H=0.32, turretW=0.5, turretH=0.24,
         turretStyle="dome", gunL=0.7, gunT=0.08, wheelR=0.17, wheels=2, tracked=False, wheelSpan=0.7),
    dict(name="gunner", weapon="Small", mass=2.4, color="#6e6253", L=1.9, H=0.38, turretW=0.55, turretH=0.26,
         turretStyle="box", gunL=0.7, gunT=0.1, gunKind="twin", wheelR=0.17, wheels=3, tracked=False),
    dict(name="mortar", weapon="Grenade", mass=2.6, color="#7a6a4f", L=2.0, H=0.36, turretW=0.56, turretH=0.3,
         turretStyle="dome", gunL=0.6, gunT=0.16, gunKind="short", gunAngle=35, wheelR=0.14, wheels=4),
    dict(name="rocketeer", weapon="Missile", mass=2.5, color="#6d7a5a", L=2.0, H=0.36, turretW=0.56, turretH=0.26,
         turretStyle="box", gunL=0.6, gunT=0.22, gunKind="pod", gunAngle=15, wheelR=0.17, wheels=3, tracked=False),
    dict(name="flamer", weapon="Flame", mass=3.0, color="#8c4a3a", L=2.1, H=0.4, turretW=0.6, turretH=0.3,
         turretStyle="wedge", gunL=0.7, gunT=0.13, gunKind="nozzle", wheelR=0.14, wheels=4),
    dict(name="heavy", weapon="Cannon", mass=3.8, color="#505862", L=2.6, H=0.46, turretW=0.9, turretH=0.38,
         turretStyle="wedge", gunL=1.2, gunT=0.13, wheelR=0.16, wheels=5, torque=18),
    dict(name="sparker", weapon="Lightning", mass=3.0, color="#4e6a86", L=2.1, H=0.38, turretW=0.66, turretH=0.3,
         turretStyle="box", gunL=0.7, gunT=0.15, gunKind="coil", wheelR=0.14, wheels=4),
]

BOSSES = [
    dict(name="thunderhead", weapon="Cannon", mass=6.0, color="#3d434a", accent="#d6423a", L=3.4, H=0.6,
         turretW=1.3, turretH=0.5, turretStyle="wedge", gunL=1.7, gunT=0.18, wheelR=0.2, wheels=6, torque=30,
         wheelMass=0.3),
    dict(name="ravager", weapon="Flame", mass=6.0, color="#6b2f22", accent="#f08a2c", L=3.2, H=0.6,
         turretW=1.1, turretH=0.46, turretStyle="wedge", gunL=1.1, gunT=0.2, gunKind="nozzle", wheelR=0.2,
         wheels=5, torque=30, wheelMass=0.3),
    dict(name="horde", weapon="Small", mass=6.0, color="#4d5a28", accent="#f5c542", L=3.3, H=0.62,
         turretW=1.1, turretH=0.42, turretStyle="box", gunL=1.0, gunT=0.14, gunKind="twin", wheelR=0.22,
         wheels=4, tracked=False, torque=30, wheelMass=0.3),
    dict(name="shellback", weapon="Grenade", mass=7.0, color="#2c7f78", accent="#f5c542", L=3.4, H=0.64,
         turretW=1.4, turretH=0.6, turretStyle="dome", gunL=0.9, gunT=0.24, gunKind="short", gunAngle=35,
         wheelR=0.2, wheels=6, torque=34, wheelMass=0.3),
    dict(name="skyburner", weapon="Battery", mass=6.0, color="#5a3f8a", accent="#f08a2c", L=3.1, H=0.58,
         turretW=1.1, turretH=0.44, turretStyle="box", gunL=0.7, gunT=0.34, gunKind="pod", gunAngle=25,
         wheelR=0.2, wheels=5, torque=30, wheelMass=0.3),
    dict(name="beamfang", weapon="Laser", mass=6.0, color="#1f2430", accent="#3aa39a", L=3.2, H=0.56,
         turretW=1.15, turretH=0.44, turretStyle="wedge", gunL=1.5, gunT=0.16, gunKind="laser", wheelR=0.2,
         wheels=5, torque=30, wheelMass=0.3),
]

HELICOPTERS = [
    dict(name="enemy_chopper", weapon="Small", mass=2.0, color="#5d6873", L=1.7, H=0.6, gunL=0.4, gunT=0.1),
    dict(name="boss_stormrotor", weapon="Missile", mass=4.0, color="#3d434a", accent="#d6423a", L=2.6, H=0.85,
         gunL=0.6, gunT=0.22, gunKind="pod", gunAngle=-15),
]


def shared_art(art):
    art.add("veh_muzzle_flash", 44, 32,
            [{"type": "polygon", "points": [[2, 16], [16, 4], [20, 11], [42, 16], [20, 21], [16, 28]],
              "fill": "yellow", "outline": {"color": "orange", "width": 2}},
             {"type": "ellipse", "center": [14, 16], "radii": [7, 5], "fill": "white"}], pivot=[0.1, 0.5])
    art.add("veh_track_links", 24, 16,
            [{"type": "rect", "rect": [0, 0, 24, 16], "fill": "#2d2f36"},
             {"type": "rect", "rect": [2, 2, 9, 12], "radius": 2, "fill": "#4a4d57"},
             {"type": "rect", "rect": [13, 2, 9, 12], "radius": 2, "fill": "#4a4d57"},
             {"type": "rect", "rect": [0, 13, 24, 3], "fill": "#1f2430"}])
    art.add("veh_fx_smoke_puff", 32, 32, [{"type": "circle", "center": [16, 16], "radius": 14, "fill": "white@0.9"},
                                         {"type": "circle", "center": [12, 12], "radius": 6, "fill": "white"}])
    art.add("veh_fx_dust_puff", 32, 32, [{"type": "circle", "center": [16, 16], "radius": 13, "fill": "white@0.85"}])
    art.add("veh_fx_flame_puff", 32, 32, [{"type": "circle", "center": [16, 16], "radius": 14, "fill": "white@0.8"},
                                         {"type": "circle", "center": [16, 18], "radius": 8, "fill": "white"}])
    art.add("veh_fx_spark", 16, 16, [{"type": "polygon", "points": [[8, 0], [10, 6], [16, 8], [10, 10], [8, 16],
                                                                   [6, 10], [0, 8], [6, 6]], "fill": "white"}])
    art.add("veh_reload_light", 14, 14, [{"type": "circle", "center": [7, 7], "radius": 5, "fill": "#f5c542",
                                          "outline": {"width": 2}}])
    art.add("veh_healthbar_base", 112, 16, [{"type": "rect", "rect": [2, 2, 108, 12], "radius": 6,
                                             "fill": "ink@0.7"}])
    art.add("veh_healthbar_fill", 100, 8, [{"type": "rect", "rect": [0, 0, 100, 8], "radius": 4, "fill": "white"}],
            pivot=[0, 0.5])
    art.add("veh_liquid_tank", 30, 34, [{"type": "rect", "rect": [3, 3, 24, 28], "radius": 6, "fill": "sky@0.35",
                                         "outline": True}])
    art.add("veh_liquid", 20, 14, [{"type": "rect", "rect": [0, 0, 20, 14], "radius": 4, "fill": "#7fe0ff"}])
    art.add("veh_rack_missile", 30, 14,
            [{"type": "rect", "rect": [3, 3, 20, 8], "radius": 3, "fill": "steel_light", "outline": {"width": 2}},
             {"type": "polygon", "points": [[23, 3], [28, 7], [23, 11]], "fill": "red", "outline": {"width": 2}}],
            pivot=[0.2, 0.5])


def crew_art(art):
    def figure(prefix, torso, hat, trim):
        art.add(prefix + "torso", 30, 40,
                [{"type": "rect", "rect": [6, 16, 18, 22], "radius": 6, "fill": torso, "outline": True},
                 {"type": "rect", "rect": [8, 26, 14, 3], "fill": trim},
                 {"type": "circle", "center": [15, 11], "radius": 8, "fill": "#f0c8a0", "outline": True},
                 {"type": "circle", "center": [18, 10], "radius": 1.5, "fill": "ink"}], pivot=[0.5, 0.3])
        art.add(prefix + "hat", 30, 16,
                [{"type": "ellipse", "center": [15, 10], "radii": [10, 6], "fill": hat, "outline": True},
                 {"type": "rect", "rect": [14, 9, 14, 4], "radius": 2, "fill": shade(hat, 0.3),
                  "outline": {"width": 2}}], pivot=[0.5, 0.2])
        art.add(prefix + "arm", 12, 24, [{"type": "rect", "rect": [3, 3, 6, 18], "radius": 3, "fill": torso,
                                          "outline": {"width": 2}}])
        art.add(prefix + "leg", 14, 24, [{"type": "rect", "rect": [3, 3, 8, 18], "radius": 3, "fill": shade(torso, 0.3),
                                          "outline": {"width": 2}}])
        art.add(prefix + "foot", 18, 10, [{"type": "rect", "rect": [2, 2, 14, 6], "radius": 3, "fill": "ink"}])
    figure("veh_crew_", "#6f7d3c", "#4d5a28", "#98a65a")
    figure("uniform_ally_", "#3f7fc4", "#2c5a8f", "#9fd3e6")
    figure("uniform_enemy_", "#b4542d", "#9c2b26", "#f08a2c")
    figure("uniform_vip_", "#2b3346", "#f5c542", "#f5c542")
    art.add("veh_crew_helmet", 34, 34, [{"type": "circle", "center": [17, 18], "radius": 13, "fill": "sky_light@0.6",
                                         "outline": True},
                                        {"type": "ellipse", "center": [12, 13], "radii": [4, 3], "fill": "white@0.8"}],
            pivot=[0.5, 0.45])


SHARED = Sprites()


def preview(art, name, parts, w, h, under=None):
    """A garage picture of a vehicle from its parts' sprites: (sprite, x, y, degrees) in
    units, centred on the canvas; `under` are shapes in units drawn first (the track)."""
    boxes = []
    for sprite, x, y, r in parts:
        d = art.items.get(sprite) or SHARED.items[sprite]
        sw, sh = d["size"]
        pv = d.get("pivot", [0.5, 0.5])
        boxes.append((P(x) - pv[0] * sw, -P(y) - (1 - pv[1]) * sh, sw, sh))
    x0 = min(b[0] for b in boxes)
    x1 = max(b[0] + b[2] for b in boxes)
    y0 = min(b[1] for b in boxes)
    y1 = max(b[1] + b[3] for b in boxes)
    scale = min(1.0, (w - 8) / (x1 - x0), (h - 8) / (y1 - y0))
    ox = w / 2 - (x0 + x1) / 2 * scale
    oy = h / 2 - (y0 + y1) / 2 * scale
    shapes = []
    for shape in under or []:
        shapes.append(dict(shape, offset=[round(ox, 1), round(oy, 1)], scale=scale))
    for (sprite, x, y, r), (bx, by, sw, sh) in zip(parts, boxes):
        d = art.items.get(sprite) or SHARED.items[sprite]
        pv = d.get("pivot", [0.5, 0.5])
        shape = {"type": "sprite", "name": sprite,
                 "offset": [round(ox + bx * scale, 1), round(oy + by * scale, 1)]}
        if scale < 1:
            shape["scale"] = round(scale, 3)
        if abs(r) > 0.01:
            px_, py_ = pv[0] * sw, (1 - pv[1]) * sh
            # Turning and scaling both about the pivot: move the offset to match.
            shape["offset"] = [round(ox + bx * scale + px_ * (scale - 1), 1),
                               round(oy + by * scale + py_ * (scale - 1), 1)]
            shape["pivot"] = [round(px_, 1), round(py_, 1)]
            shape["rotate"] = round(-r, 2)
        shapes.append(shape)
    art.add(name, w, h, shapes)


def preview_of(art, bp, name):
    parts = []
    pos = {}
    for p in bp["parts"]:
        parent = pos.get(p.get("parent", ""), (0.0, 0.0, 0.0))
        a = math.radians(parent[2])
        lx, ly = p.get("position", [0, 0])
        x = parent[0] + lx * math.cos(a) - ly * math.sin(a)
        y = parent[1] + lx * math.sin(a) + ly * math.cos(a)
        pos[p["name"]] = (x, y, parent[2] + p.get("rotation", 0))
        if p.get("sprite") and not p.get("hidden") and p["sprite"] != "veh_muzzle_flash":
            parts.append((p.get("order", 0), p["sprite"], x, y, pos[p["name"]][2]))
    for wdef in bp.get("wheels", []):
        parts.append((wdef.get("order", 0), wdef["sprite"], wdef["position"][0], wdef["position"][1], 0))
    for t in bp.get("track", {}).get("loop", []):
        if t.get("sprite"):
            parts.append((t.get("order", 0), t["sprite"], t["position"][0], t["position"][1], 0))
    parts.sort(key=lambda e: e[0])
    under = []
    track = bp.get("track")
    if track:
        # The track as a band round the wheels, in pixels about the vehicle's origin.
        pts = []
        for t in track["loop"]:
            if t.get("wheel", -1) >= 0:
                wdef = bp["wheels"][t["wheel"]]
                x, y, r = wdef["position"][0], wdef["position"][1], wdef["radius"]
            else:
                x, y, r = t["position"][0], t["position"][1], t["radius"] + TRACK
            for a in t["angles"]:
                pts.append([round(P(x + math.sin(math.radians(a)) * r), 1),
                            round(-P(y + math.cos(math.radians(a)) * r), 1)])
        under.append({"type": "polygon", "points": pts, "fill": "#2d2f36",
                      "outline": {"color": "#1f2430", "width": 3}})
    preview(art, name, [e[1:] for e in parts], 400, 240, under)


def main():
    os.makedirs(ART, exist_ok=True)
    os.makedirs(BLUEPRINTS, exist_ok=True)
    blueprints = {}
    shared = SHARED
    shared_art(shared)
    crew_art(shared)
    tank_art = Sprites()

    for spec in PLAYER_TANKS:
        base, ca, cb, acc = spec["colors"]
        schemes = skins(base, ca, cb, acc)
        prefix = lambda s, i=spec["id"]: "skin_tank%d_%d" % (i, s)
        bp = wheeled(spec, prefix, schemes, tank_art)
        bp["scraps"] = scraps_for(spec, "veh_tank%d" % spec["id"], schemes[0], tank_art)
        blueprints["vehicle_tank%d" % spec["id"]] = bp
        for s in range(3):
            skinned = json.loads(json.dumps(bp).replace("skin_tank%d_0_" % spec["id"],
                                                        "skin_tank%d_%d_" % (spec["id"], s)))
            preview_of(tank_art, skinned, "skin_tank%d_%d_preview" % (spec["id"], s))

    for spec in WALKERS:
        base, ca, cb, acc = spec["colors"]
        schemes = skins(base, ca, cb, acc)
        prefix = lambda s, i=spec["id"]: "skin_tank%d_%d" % (i, s)
        bp = walker(spec, prefix, schemes, tank_art, spec["tankType"] == "Golem")
        bp["scraps"] = scraps_for(spec, "veh_tank%d" % spec["id"], schemes[0], tank_art, 3)
        blueprints["vehicle_tank%d" % spec["id"]] = bp
        for s in range(3):
            skinned = json.loads(json.dumps(bp).replace("skin_tank%d_0_" % spec["id"],
                                                        "skin_tank%d_%d_" % (spec["id"], s)))
            preview_of(tank_art, skinned, "skin_tank%d_%d_preview" % (spec["id"], s))

    enemy_art = Sprites()
    for spec, kind in [(e, "enemy") for e in ENEMIES] + [(b, "boss") for b in BOSSES]:
        name = "%s_%s" % (kind, spec["name"])
        sch = scheme(spec["color"], accent=spec.get("accent"))
        prefix = lambda s, n=name: n
        bp = wheeled(spec, prefix, [sch], enemy_art)
        bp["facing"] = "left"
        bp["scraps"] = scraps_for(spec, name, sch, enemy_art)
        blueprints["vehicle_" + name] = bp

    for spec in HELICOPTERS:
        sch = scheme(spec["color"], accent=spec.get("accent"))
        blueprints["vehicle_" + spec["name"]] = helicopter(spec, spec["name"], sch, enemy_art)

    for fname, sprites in (("shared.json", shared), ("tanks.json", tank_art), ("enemies.json", enemy_art)):
        with open(os.path.join(ART, fname), "w") as f:
            json.dump({"sprites": sprites.items}, f, separators=(",", ":"))
            f.write("\n")
    for name, bp in sorted(blueprints.items()):
        with open(os.path.join(BLUEPRINTS, name + ".json"), "w") as f:
            json.dump(bp, f, indent=1)
            f.write("\n")
    print("wrote %d blueprints and %d sprites" % (
        len(blueprints), len(shared.items) + len(tank_art.items) + len(enemy_art.items)))


if __name__ == "__main__":
    main()
