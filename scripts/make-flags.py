#!/usr/bin/env python3
# Writes assets/art/flags.json: one simplified flag per country code of
# src/ui/country_code.h, drawn in the house style (flat colours, one ink
# outline). Fine detail (coats of arms, lettering) is left out or reduced to
# a plain shape. Run from the repository root after changing the table.
import json
import math
import re

W, H, X0, Y0 = 90, 58, 3, 3  # the flag inside a 96 x 64 sprite

C = {
    'R': '#d52b1e', 'W': '#ffffff', 'B': '#0039a6', 'N': '#012169', 'G': '#009a44',
    'Y': '#fcd116', 'K': '#1a1a1a', 'O': '#ff8200', 'S': '#6cace4', 'M': '#8d1b3d',
    'D': '#006233', 'T': '#00a3a1', 'P': '#7a2d8c', 'L': '#75aadb', 'A': '#f0a500',
    'E': '#c8102e', 'Q': '#00843d', 'U': '#0057b7', 'C': '#00b5e2',
}

# code: shapes, separated by "|". Bands: "h:c,c,c" (top to bottom), "v:c,c,c"
# (hoist to fly); weights as c*2. Marks: disc:c:x:y:r, star:c:x:y:r,
# nordic:c[:c2], cross:c:w, saltire:c, canton:c:w:h, tri:c:depth,
# diag:c (lower-fly half), rect:c:x:y:w:h, moon:c:x:y:r, uj (a union
# canton). Positions are fractions of the flag; radii of its height.
FLAGS = {
    'AF': 'v:K,E,Q|disc:W:.5:.5:.16', 'AX': 'h:S|nordic:Y:E', 'AL': 'h:E|star:K:.5:.5:.25',
    'DZ': 'v:Q,W|moon:E:.5:.5:.25', 'AS': 'h:N|tri2:W', 'AD': 'v:B,Y,E', 'AO': 'h:E,K|star:Y:.5:.5:.14',
    'AI': 'h:N|uj|disc:W:.75:.45:.16', 'AQ': 'h:S|disc:W:.5:.5:.25', 'AG': 'h:K,S,W|vtri:E',
    'AR': 'h:L,W,L|disc:A:.5:.5:.1', 'AM': 'h:E,B,O', 'AW': 'h:S,S,S,Y,S|star:E:.15:.3:.12',
    'AU': 'h:N|uj|star:W:.25:.75:.12|star:W:.75:.5:.08', 'AT': 'h:E,W,E', 'AZ': 'h:C,E,G|moon:W:.5:.5:.14',
    'BS': 'h:C,Y,C|tri:K:.4', 'BH': 'v:W,E*3', 'BD': 'h:D|disc:E:.45:.5:.3', 'BB': 'v:N,Y,N',
    'BY': 'h:E*2,G|rect:W:0:0:.1:1', 'BE': 'v:K,Y,E', 'BZ': 'h:E,U*6,E|disc:W:.5:.5:.3',
    'BJ': 'h:Y,E|rect:Q:0:0:.4:1', 'BM': 'h:E|uj', 'BT': 'h:Y|diag:O', 'BO': 'h:E,Y,Q',
    'BQ': 'h:W|diag:U', 'BA': 'h:N|tri:Y:.6', 'BW': 'h:S*4,W,K*2,W,S*4', 'BV': 'h:E|nordic:W:N',
    'BR': 'h:Q|diamond:Y|disc:N:.5:.5:.22', 'IO': 'h:W,U,W,U,W,U|uj', 'BN': 'h:Y|diag:K',
    'BG': 'h:W,Q,E', 'BF': 'h:E,Q|star:Y:.5:.5:.14', 'BI': 'h:E|saltire:W|disc:W:.5:.5:.2',
    'CV': 'h:U*5,W,E,W,U*3|disc:Y:.35:.6:.18', 'KH': 'h:U,E*2,U|rect:W:.4:.35:.2:.3',
    'CM': 'v:Q,E,Y|star:Y:.5:.5:.12', 'CA': 'v:E,W*2,E|star:E:.5:.5:.22', 'KY': 'h:N|uj|disc:W:.75:.5:.16',
    'CF': 'h:U,W,Q,Y|rect:E:.42:0:.16:1', 'TD': 'v:N,Y,E', 'CL': 'h:W,E|canton:U:.33:.5|star:W:.16:.25:.12',
    'CN': 'h:E|star:Y:.17:.25:.16', 'CX': 'h:U|diag:Q|disc:Y:.5:.5:.15', 'CC': 'h:Q|moon:Y:.5:.5:.2',
    'CO': 'h:Y*2,U,E', 'KM': 'h:Y,W,E,U|tri:Q:.45', 'CG': 'h:Q|diag:E|band:Y', 'CD': 'h:C|band:E|star:Y:.15:.2:.12',
    'CK': 'h:N|uj|disc:W:.72:.5:.18', 'CR': 'h:N,W,E*2,W,N', 'CI': 'v:O,W,Q', 'HR': 'h:E,W,N|rect:E:.43:.3:.14:.35',
    'CU': 'h:N,W,N,W,N|tri:E:.45|star:W:.15:.5:.12', 'CW': 'h:N*3,Y,N|star:W:.15:.2:.1',
    'CY': 'h:W|rect:A:.3:.3:.4:.25', 'CZ': 'h:W,E|tri:N:.5', 'DK': 'h:E|nordic:W', 'DJ': 'h:S,Q|tri:W:.45|star:E:.15:.5:.1',
    'DM': 'h:Q|cross:Y:.12|disc:E:.5:.5:.2', 'DO': 'h:N|cross:W:.12|rect:E:.58:0:.42:.44|rect:E:0:.56:.42:.44',
    'EC': 'h:Y*2,U,E|disc:A:.5:.5:.16', 'EG': 'h:E,W,K|disc:A:.5:.5:.12', 'SV': 'h:U,W,U|disc:A:.5:.5:.12',
    'GQ': 'h:Q,W,E|tri:U:.3', 'ER': 'h:Q,C|tri:E:1', 'EE': 'h:U,K,W', 'SZ': 'h:U,Y,E*3,Y,U|rect:W:.3:.42:.4:.16',
    'ET': 'h:Q,Y,E|disc:U:.5:.5:.2|star:Y:.5:.5:.12', 'FK': 'h:N|uj|disc:W:.72:.5:.18', 'FO': 'h:W|nordic:U:E',
    'FJ': 'h:C|uj|rect:W:.65:.3:.2:.4', 'FI': 'h:W|nordic:N', 'FR': 'v:N,W,E', 'GF': 'h:Q|diag:Y|star:E:.5:.5:.15',
    'PF': 'h:E,W*2,E|disc:A:.5:.5:.15', 'TF': 'h:N|canton:W:.4:.5', 'GA': 'h:Q,Y,U', 'GM': 'h:E*6,W,U*4,W,Q*6',
    'GE': 'h:W|cross:E:.14', 'DE': 'h:K,E,Y', 'GH': 'h:E,Y,Q|star:K:.5:.5:.14', 'GI': 'h:W*2,E|rect:E:.42:.15:.16:.4',
    'GR': 'h:U,W,U,W,U,W,U,W,U|canton:U:.37:.55|canton_cross:W', 'GL': 'h:W,E|disc:E:.38:.5:.3', 'GD': 'h:E|rect:Q:.1:.15:.8:.7|disc:Y:.5:.5:.15',
    'GP': 'h:E|diag:K', 'GU': 'h:N|disc:S:.5:.5:.3', 'GT': 'v:S,W,S|disc:Q:.5:.5:.12', 'GG': 'h:W|cross:E:.16',
    'GN': 'v:E,Y,Q', 'GW': 'h:Y,Q|rect:E:0:0:.33:1|star:K:.16:.5:.12', 'GY': 'h:Q|tri:Y:.9|tri:E:.45',
    'HT': 'h:N,E|rect:W:.38:.32:.24:.36', 'HM': 'h:N|uj|star:W:.25:.75:.12', 'VA': 'v:Y,W|disc:A:.75:.5:.15',
    'HN': 'h:U,W,U|star:U:.5:.5:.1', 'HK': 'h:E|disc:W:.5:.5:.22', 'HU': 'h:E,W,Q', 'IS': 'h:U|nordic:W:E',
    'IN': 'h:O,W,Q|disc:N:.5:.5:.1', 'ID': 'h:E,W', 'IR': 'h:Q,W,E|disc:E:.5:.5:.1', 'IQ': 'h:E,W,K|rect:Q:.35:.42:.3:.16',
    'IE': 'v:Q,W,O', 'IM': 'h:E|disc:W:.5:.5:.18', 'IL': 'h:W*2,U,W*5,U,W*2|star:U:.5:.5:.16', 'IT': 'v:Q,W,E',
    'JM': 'h:Q|saltire:Y|tri:K:.4|ftri:K', 'JP': 'h:W|disc:E:.5:.5:.3', 'JE': 'h:W|saltire:E', 'JO': 'h:K,W,Q|tri:E:.5|star:W:.18:.5:.08',
    'KZ': 'h:C|disc:Y:.5:.45:.2', 'KE': 'h:K*3,W,E*3,W,Q*3|disc:E:.5:.5:.2', 'KI': 'h:E*3,U,W,U|disc:Y:.5:.35:.15',
    'KP': 'h:U,W,E*5,W,U|disc:W:.35:.5:.2|star:E:.35:.5:.15', 'KR': 'h:W|disc:E:.5:.5:.25|rect:U:.38:.5:.24:.15',
    'XK': 'h:U|rect:A:.35:.4:.3:.3', 'KW': 'h:Q,W,E|tri:K:.3', 'KG': 'h:E|disc:Y:.5:.5:.25', 'LA': 'h:E,N*2,E|disc:W:.5:.5:.2',
    'LV': 'h:M*2,W,M*2', 'LB': 'h:E,W*2,E|tri2:Q', 'LS': 'h:U,W*2,Q', 'LR': 'h:E,W,E,W,E,W,E,W,E,W,E|canton:N:.35:.45|star:W:.17:.22:.12',
    'LY': 'h:E,K*2,Q|moon:W:.5:.5:.15', 'LI': 'h:U,E|rect:Y:.15:.15:.15:.2', 'LT': 'h:Y,Q,E', 'LU': 'h:E,W,S',
    'MO': 'h:Q|disc:W:.5:.55:.18', 'MK': 'h:E|disc:Y:.5:.5:.22', 'MG': 'h:E,Q|rect:W:0:0:.33:1', 'MW': 'h:K,E,Q|disc:E:.5:.12:.12',
    'MY': 'h:E,W,E,W,E,W,E,W,E,W,E,W,E,W|canton:N:.5:.57|moon:Y:.2:.28:.18', 'MV': 'h:E|rect:Q:.2:.2:.6:.6|moon:W:.5:.5:.18',
    'ML': 'v:Q,Y,E', 'MT': 'v:W,E|rect:S:.08:.08:.1:.15', 'MH': 'h:U|diag:O|star:W:.2:.25:.12', 'MQ': 'h:Q,E|tri:E:.5',
    'MR': 'h:E,Q*5,E|moon:Y:.5:.5:.2', 'MU': 'h:E,U,Y,Q', 'YT': 'h:W|disc:E:.5:.5:.2', 'MX': 'v:Q,W,E|disc:A:.5:.5:.12',
    'FM': 'h:S|star:W:.5:.5:.15', 'MD': 'v:U,Y,E|rect:A:.42:.35:.16:.3', 'MC': 'h:E,W', 'MN': 'v:E,U,E|rect:Y:.12:.25:.08:.5',
    'ME': 'h:E|rect:A:.05:.05:.9:.9|rect:E:.1:.12:.8:.76|disc:A:.5:.5:.2', 'MS': 'h:N|uj|disc:S:.75:.5:.18', 'MA': 'h:E|star:Q:.5:.5:.2',
    'MZ': 'h:Q,W,K,W,Y|tri:E:.45', 'MM': 'h:Y,Q,E|star:W:.5:.5:.3', 'NA': 'h:U|diag:Q|band:E|disc:Y:.2:.25:.12',
    'NR': 'h:N*5,Y,N*5|star:W:.25:.75:.12', 'NP': 'h:M|tri:M:.9|disc:W:.3:.65:.12', 'NL': 'h:E,W,U', 'NC': 'h:U,E,Q|disc:Y:.38:.5:.28',
    'NZ': 'h:N|uj|star:E:.75:.3:.1|star:E:.8:.65:.1', 'NI': 'h:U,W,U|disc:A:.5:.5:.12', 'NE': 'h:O,W,Q|disc:O:.5:.5:.12',
    'NG': 'v:Q,W,Q', 'NU': 'h:Y|uj', 'NF': 'v:Q,W,Q|tri2:Q', 'MP': 'h:U|disc:W:.5:.5:.25|star:W:.5:.5:.14',
    'NO': 'h:E|nordic:W:N', 'OM': 'h:W,E,Q|rect:E:0:0:.3:1', 'PK': 'v:W,D*3|moon:W:.62:.5:.25', 'PW': 'h:C|disc:Y:.42:.5:.3',
    'PS': 'h:K,W,Q|tri:E:.4', 'PA': 'h:W,E|rect:U:0:.5:.5:.5|star:U:.25:.25:.12|star:E:.75:.75:.12', 'PG': 'h:E|ftri:K|star:W:.25:.7:.1',
    'PY': 'h:E,W,U|disc:A:.5:.5:.1', 'PE': 'v:E,W,E', 'PH': 'h:U,E|tri:W:.5|disc:Y:.18:.5:.12', 'PN': 'h:N|uj|rect:Q:.6:.25:.2:.5',
    'PL': 'h:W,E', 'PT': 'v:Q*2,E*3|disc:Y:.4:.5:.22', 'PR': 'h:E,W,E,W,E|tri:U:.45|star:W:.15:.5:.12', 'QA': 'v:W,M*3',
    'RE': 'h:U|diag:E|disc:Y:.5:.75:.18', 'RO': 'v:N,Y,E', 'RU': 'h:W,U,E', 'RW': 'h:C*2,Y,Q|disc:Y:.8:.25:.12',
    'BL': 'h:W|disc:U:.5:.5:.25', 'SH': 'h:N|uj|disc:W:.72:.5:.18', 'KN': 'h:Q|diag:E|band:K', 'LC': 'h:C|tri3:Y',
    'MF': 'v:N,W,E', 'PM': 'h:U|rect:Y:.3:.55:.4:.3', 'VC': 'v:U,Y*2,Q|star:Q:.5:.5:.12', 'WS': 'h:E|canton:N:.5:.5|star:W:.25:.25:.12',
    'SM': 'h:W,S|disc:A:.5:.5:.12', 'ST': 'h:Q,Y*2,Q|tri:E:.3|star:K:.5:.5:.1', 'SA': 'h:D|rect:W:.25:.45:.5:.08',
    'SN': 'v:Q,Y,E|star:Q:.5:.5:.14', 'RS': 'h:E,U,W|disc:E:.35:.45:.15', 'SC': 'h:U|diag:Q|tri3:E', 'SL': 'h:Q,W,U',
    'SG': 'h:E,W|moon:W:.2:.25:.16', 'SX': 'h:E,U|tri:W:.45|disc:Y:.18:.5:.1', 'SK': 'h:W,U,E|disc:E:.35:.5:.2',
    'SI': 'h:W,U,E|rect:U:.25:.15:.15:.35', 'SB': 'h:U|diag:Q|band:Y|star:W:.15:.2:.08', 'SO': 'h:S|star:W:.5:.5:.25',
    'ZA': 'h:E,W,Q,W,U|tri:Y:.4|tri:K:.32', 'GS': 'h:N|uj|disc:W:.72:.5:.18', 'SS': 'h:K,W,E,W,Q|tri:U:.4|star:Y:.13:.5:.1',
    'ES': 'h:E,Y*2,E|rect:E:.25:.4:.1:.2', 'LK': 'h:A|rect:M:.35:.1:.58:.8|rect:Q:.07:.1:.12:.8', 'SD': 'h:E,W,K|tri:Q:.4',
    'SR': 'h:Q,W,E*2,W,Q|star:Y:.5:.5:.18', 'SJ': 'h:E|nordic:W:N', 'SE': 'h:U|nordic:Y', 'CH': 'h:E|cross:W:.18',
    'SY': 'h:E,W,K|star:Q:.35:.5:.12|star:Q:.65:.5:.12', 'TW': 'h:E|canton:N:.5:.5|disc:W:.25:.25:.15', 'TJ': 'h:E,W*2,Q|disc:Y:.5:.5:.1',
    'TZ': 'h:Q|diag:C|band:K', 'TH': 'h:E,W,N*2,W,E', 'TL': 'h:E|tri:Y:.6|tri:K:.4|star:W:.13:.5:.08', 'TG': 'h:Q,Y,Q,Y,Q|canton:E:.4:.6|star:W:.2:.3:.14',
    'TK': 'h:N|star:Y:.25:.3:.1|tri3:W', 'TO': 'h:E|canton:W:.45:.5|cross_small:E', 'TT': 'h:E|saltire:K', 'TN': 'h:E|disc:W:.5:.5:.28|moon:E:.5:.5:.18',
    'TR': 'h:E|moon:W:.38:.5:.25|star:W:.58:.5:.1', 'TM': 'h:Q|rect:M:.12:0:.18:1|moon:W:.45:.25:.12', 'TC': 'h:N|uj|disc:Y:.75:.5:.18',
    'TV': 'h:C|uj|star:Y:.75:.6:.08', 'UG': 'h:K,Y,E,K,Y,E|disc:W:.5:.5:.2', 'UA': 'h:U,Y', 'AE': 'h:Q,W,K|rect:E:0:0:.25:1',
    'GB': 'h:N|saltire:W|saltire_thin:E|cross:W:.2|cross:E:.12', 'US': 'h:E,W,E,W,E,W,E,W,E,W,E,W,E|canton:N:.4:.54',
    'UM': 'h:E,W,E,W,E,W,E,W,E,W,E,W,E|canton:N:.4:.54', 'UY': 'h:W,U,W,U,W,U,W,U,W|canton:W:.35:.55|disc:Y:.17:.27:.15',
    'UZ': 'h:C,W,Q|moon:W:.15:.15:.12', 'VU': 'h:E,Q|band:K|tri:K:.4|disc:Y:.15:.5:.1', 'VE': 'h:Y,U,E|star:W:.5:.5:.1',
    'VN': 'h:E|star:Y:.5:.5:.3', 'VG': 'h:N|uj|disc:Q:.75:.5:.18', 'VI': 'h:W|disc:Y:.5:.5:.22', 'WF': 'h:E|canton:W:.4:.5|cross_small:E',
    'EH': 'h:K,W,Q|tri:E:.4|moon:E:.55:.5:.15', 'YE': 'h:E,W,K', 'ZM': 'h:Q|rect:E:.6:.4:.13:.6|rect:K:.73:.4:.13:.6|rect:O:.86:.4:.14:.6',
    'ZW': 'h:Q,Y,E,K,E,Y,Q|tri:W:.45|star:E:.14:.5:.1',
}


def col(c):
    return C.get(c, c)


def rect(fill, x, y, w, h):
    return {"type": "rect", "rect": [round(X0 + x * W, 2), round(Y0 + y * H, 2),
                                     round(w * W, 2), round(h * H, 2)], "fill": col(fill)}


def poly(fill, pts):
    return {"type": "polygon", "fill": col(fill),
            "points": [[round(X0 + x * W, 2), round(Y0 + y * H, 2)] for x, y in pts]}


def star(fill, cx, cy, r):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r * H * (1 if i % 2 == 0 else 0.42)
        pts.append([round(X0 + cx * W + rr * math.cos(a), 2), round(Y0 + cy * H + rr * math.sin(a), 2)])
    return {"type": "polygon", "fill": col(fill), "points": pts}


def bands(spec, vertical):
    parts = []
    for p in spec.split(','):
        m = re.match(r'(\w)(?:\*(\d+))?$', p)
        parts.append((m.group(1), int(m.group(2) or 1)))
    total = sum(n for _, n in parts)
    out, at = [], 0
    for c, n in parts:
        f = n / total
        out.append(rect(c, at, 0, f, 1) if vertical else rect(c, 0, at, 1, f))
        at += f
    return out


def mark(kind, a):
    if kind == 'disc':
        c, x, y, r = a[0], float(a[1]), float(a[2]), float(a[3])
        return [{"type": "circle", "center": [round(X0 + x * W, 2), round(Y0 + y * H, 2)],
                 "radius": round(r * H, 2), "fill": col(c)}]
    if kind == 'moon':
        # A crescent: a disc with the ground it lies on taken out again.
        c, x, y, r = a[0], float(a[1]), float(a[2]), float(a[3])
        ground = a[4] if len(a) > 4 else 'W'
        return [{"type": "circle", "center": [round(X0 + x * W, 2), round(Y0 + y * H, 2)],
                 "radius": round(r * H, 2), "fill": col(c)},
                {"type": "circle", "center": [round(X0 + x * W + r * H * 0.35, 2), round(Y0 + y * H, 2)],
                 "radius": round(r * H * 0.8, 2), "fill": col(ground)}]
    if kind == 'star':
        return [star(a[0], float(a[1]), float(a[2]), float(a[3]))]
    if kind == 'nordic':
        out = [rect(a[0], 0.28, 0, 0.16, 1), rect(a[0], 0, 0.4, 1, 0.2)]
        if len(a) > 1:
            out += [rect(a[1], 0.32, 0, 0.08, 1), rect(a[1], 0, 0.45, 1, 0.1)]
        return out
    if kind == 'cross':
        t = float(a[1])
        return [rect(a[0], 0.5 - t * H / W / 2 * 1.0, 0, t * H / W, 1), rect(a[0], 0, 0.5 - t / 2, 1, t)]
    if kind in ('saltire', 'saltire_thin'):
        d = 0.08 if kind == 'saltire' else 0.035
        return [poly(a[0], [(0, 0), (d, 0), (1, 1 - d), (1, 1), (1 - d, 1), (0, d)]),
                poly(a[0], [(1, 0), (1, d), (d, 1), (0, 1), (0, 1 - d), (1 - d, 0)])]
    if kind == 'canton':
        return [rect(a[0], 0, 0, float(a[1]), float(a[2]))]
    if kind == 'canton_cross':
        return [rect(a[0], 0.15, 0, 0.07, 0.55), rect(a[0], 0, 0.23, 0.37, 0.1)]
    if kind == 'cross_small':
        return [rect(a[0], 0.17, 0.08, 0.06, 0.34), rect(a[0], 0.1, 0.21, 0.2, 0.08)]
    if kind == 'tri':
        d = float(a[1])
        return [poly(a[0], [(0, 0), (d * H / W * 1.0 if d <= 1 else d, 0.5), (0, 1)])] if False else \
            [poly(a[0], [(0, 0), (d * 0.5, 0.5), (0, 1)])]
    if kind == 'tri2':
        return [poly(a[0], [(1, 0), (0.45, 0.5), (1, 1)])]
    if kind == 'tri3':
        return [poly(a[0], [(0.3, 0.85), (0.5, 0.15), (0.7, 0.85)])]
    if kind == 'ftri':
        return [poly(a[0], [(1, 0), (0.55, 0.5), (1, 1)])]
    if kind == 'vtri':
        return [poly(a[0], [(0, 0), (0.5, 1), (1, 0), (1, 1), (0, 1)])]
    if kind == 'diag':
        return [poly(a[0], [(1, 0), (1, 1), (0, 1)])]
    if kind == 'band':
        return [poly(a[0], [(0, 0.85), (0.85, 0), (1, 0), (1, 0.15), (0.15, 1), (0, 1)])]
    if kind == 'diamond':
        return [poly(a[0], [(0.08, 0.5), (0.5, 0.1), (0.92, 0.5), (0.5, 0.9)])]
    if kind == 'rect':
        return [rect(a[0], float(a[1]), float(a[2]), float(a[3]), float(a[4]))]
    if kind == 'uj':
        s = 0.5
        return [rect('N', 0, 0, s, s),
                poly('W', [(0, 0), (0.05, 0), (s, s - 0.07), (s, s), (s - 0.05, s), (0, 0.07)]),
                poly('W', [(s, 0), (s, 0.07), (0.05, s), (0, s), (0, s - 0.07), (s - 0.05, 0)]),
                rect('W', s / 2 - 0.045, 0, 0.09, s), rect('W', 0, s / 2 - 0.07, s, 0.14),
                rect('E', s / 2 - 0.025, 0, 0.05, s), rect('E', 0, s / 2 - 0.04, s, 0.08)]
    raise ValueError(kind)


def codes():
    text = open('src/ui/country_code.h').read()
    body = text[text.index('{', text.index('kCountryCodes')):text.index('};')]
    return re.findall(r'"([A-Z]{2})"', body)


def ground_at(shapes, x, y):
    px, py = X0 + x * W, Y0 + y * H
    found = '#ffffff'
    for s in shapes:
        if s['type'] == 'rect':
            rx, ry, rw, rh = s['rect']
            if rx <= px <= rx + rw and ry <= py <= ry + rh:
                found = s['fill']
        elif s['type'] == 'circle':
            cx, cy = s['center']
            if (cx - px) ** 2 + (cy - py) ** 2 <= s['radius'] ** 2:
                found = s['fill']
    return found


def sprite(spec):
    shapes = []
    for part in spec.split('|'):
        kind, _, rest = part.partition(':')
        if kind in ('h', 'v'):
            shapes += bands(rest, kind == 'v')
        else:
            args = rest.split(':') if rest else []
            if kind == 'moon' and len(args) == 4:
                args.append(ground_at(shapes, float(args[1]), float(args[2])))
            shapes += mark(kind, args)
    shapes.append({"type": "rect", "rect": [X0, Y0, W, H], "outline": True})
    return {"size": [96, 64], "shapes": shapes}


def main():
    all_codes = codes()
    missing = [c for c in all_codes if c not in FLAGS]
    if missing:
        raise SystemExit('no flag for ' + ', '.join(missing))
    out = {"sprites": {"flag_" + c: sprite(FLAGS[c]) for c in all_codes}}
    with open('assets/art/flags.json', 'w') as f:
        json.dump(out, f, separators=(',', ':'))
        f.write('\n')
    print(len(all_codes), 'flags')


main()
