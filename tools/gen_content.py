#!/usr/bin/env python3
"""Writes the game's text content from the content description.

The description is the TOML under tools/content (see its README). From it
this writes, deterministically:
  resources/files_mac/data/skin/game/*.sdt   the game's skin documents
  resources/files_mac/skin/main/dic.xml      the dictionary
  resources/files_mac/default.reg            the register of resources
  resources/files_mac/default.cfg            the engine's configuration lines
  resources/bake/content.bake                what tools/bake makes
  resources/bake/maps.txt                    the boards tools/mapbake builds
  tests/data/content/manifest.txt            what the coverage test checks
  tests/data/story/walkthrough.txt           the story test's steps, from
                                             walkthrough.toml

  python3 tools/gen_content.py           write the files
  python3 tools/gen_content.py --check   fail when a written file would change
"""
import argparse
import colorsys
import pathlib
import re
import sys
import tomllib
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "tools" / "content"

# The documents the game attaches, in their order; each is written even when
# empty, so every one of them exists.
GAME_DOCUMENTS = [
    "controls", "game", "dialogs", "panels", "items", "effects", "talks", "missions",
    "frames", "playframe", "gameframe", "cursors", "mapframe", "locationframe",
    "things", "tasks", "sounds",
]
POWERUPS = ["hammer", "clock", "bomb", "nippers", "shocker", "frog", "relax_clock"]
CARGO_TYPES = ["none", "gold", "powerup", "attack", "heal", "mana"]
SPELLS = ["aura"]
KIND_KEYS = ["player_health", "enemy_health", "enemy_iq", "liana_growth", "initial_rate",
             "initial_health", "min_rate", "max_rate", "norm_timing"]
AREAS = {"ui", "home", "shaman", "store", "outside", "caves", "castle", "secret", "match",
         "common", "map", "story", "engine"}
ALIGNS = {"left", "center", "right"}
# Where a talk's pages stand by default: below the screens' top bar and the
# gold counter.
TALK_Y = 136
# A close-up's panel: the screen between the top bar and the quest panel.
ZOOM_SIZE = [980, 482]
# The places a location's backdrop shows (the baker's style "place").
PLACES = {"snow", "cave", "castle", "home", "store", "hut", "secret"}
AREA_PLACES = {"outside": "snow", "caves": "cave", "castle": "castle", "home": "home",
               "store": "store", "shaman": "hut", "secret": "secret"}
LOOK_KEYS = {"shape", "at", "size", "zone", "color", "label"}
SYNTHS = {"blip", "chime", "thud", "swoosh", "noise", "chord"}
MOODS = {"calm", "bright", "dark", "tense", "final"}
PICTURE_STYLES = {"scene", "place", "thing", "backdrop", "panel", "button", "icon", "portrait", "gem", "tile",
                  "cursor", "logo", "ring", "sign", "plate"}

# The baker's shapes of its "thing" pictures: what a location's part, a map
# flag's state or a room's sign on the map picture is drawn as.
SHAPES = {
    # beings
    "figure", "spirit", "creature", "bat", "moth", "bird",
    # nature
    "heap", "stone", "rocks", "stick", "branches", "liana", "mushroom", "flower", "tree", "ice",
    "water", "fire", "smoke",
    # building
    "door", "door_open", "gate", "gate_open", "arch", "ladder", "ladder_broken", "grating",
    "pillar", "altar", "tombstone", "sign", "wall", "hole",
    # furniture
    "chest", "chest_open", "box", "table", "bed", "cupboard", "shelf", "drawer", "chair",
    # objects
    "pot", "bottle", "key", "lock", "chain", "coins", "gem", "ball", "mask", "paper", "book",
    "picture", "tambourine", "staff", "net", "lamp", "radio", "cage", "bones", "medallion",
    "shield", "sword", "idol", "star", "lever", "wheel", "basket", "cloth", "plate", "machine",
    "photo", "bag",
    # effects, for states: "none" draws nothing, "area" a nearly invisible hit area
    "glow", "crack", "light", "dark", "sparkle", "mist", "none", "area",
    # a close-up's background
    "panel",
}

# The folder of the logo pictures the game's start shows by number.
LOGO_FOLDER = "iface/logo/"

ID = re.compile(r"^[A-Za-z0-9_]+$")
WORD_KEY = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z0-9_]+)*$")
BARE = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
# A bare number, which a resource name such as "0.6" could be taken for.
NUMBER = re.compile(r"-?\d+(\.\d+)?(e[-+]?\d+)?")
RES_NAME = re.compile(r"^[a-z0-9_]+(/[A-Za-z0-9_.-]+)*\.[a-z0-9]+$")

REQUIRED = object()
# A map's masks, a string a row, and its lists of [x, y] cells.
MAP_MASKS = ["holes", "plates", "chains", "liana", "gloom"]
MAP_CELLS = ["blocks", "prizes", "road"]
# The map picture's bands, left to right, with the areas whose rooms stand in
# them; where it stands on the map screen, below the main panel.
MAP_COLUMNS = [("Village", {"home", "shaman", "store", "common"}), ("Outside", {"outside"}),
               ("Caves", {"caves"}), ("Castle", {"castle"}), ("Secret rooms", {"secret"})]
MAP_PICTURE_SIZE = (1020, 552)
MAP_PICTURE_AT = (2, 96)
# On the map picture: a room's picture, which the screen's mark (map/mark.spr,
# as large) covers centred; a map flag's picture beside it, a gap apart; the
# rows' centres keep clear of the gold counter hanging over the top and of the
# bands' names at the bottom.
MAP_ROOM = 80
MAP_FLAG = 40
MAP_GAP = 4
MAP_ROWS = (72, 448)
# A story slide's times: from its start to "phase" 1, and from the player's
# "continue" to "swap" and to "phase" 3.
SLIDE_IN_MS, SLIDE_SWAP_MS, SLIDE_OUT_MS = 600, 300, 500


class ContentError(Exception):
    pass


# Per kind: key -> (accepted python types, default or REQUIRED). Every record
# may also carry "area" and "note".
SCHEMA = {
    "speaker": {"name": (str, REQUIRED), "color": (str, None), "align": (str, "left"), "look": (str, None)},
    "talk": {"speaker": (str, "none"), "context": (str, REQUIRED), "pages": (int, 1),
             "once": (bool, False), "complete": (bool, False), "sound": (str, ""),
             "replies": (list, []), "words": (list, REQUIRED), "vars": (list, []), "y": (int, TALK_Y)},
    "thing": {"name": (str, REQUIRED), "desc": (str, REQUIRED), "components": (int, 0),
              "selectable": (bool, True), "symbol": (str, None), "color": (str, None)},
    "task": {"text": (str, REQUIRED)},
    "sound": {"file": (str, None), "volume": ((int, float), 1.0), "synth": (str, "blip"),
              "pitch": (int, None), "ms": (int, 150)},
    "music": {"file": (str, None), "mood": (str, "calm"), "seconds": (int, 8)},
    "room": {"name": (str, REQUIRED), "level": (int, REQUIRED), "location": (bool, False),
             "ambient": (str, ""), "ambient_mutable": (bool, False), "music": (str, ""),
             "links": (list, []), "sign": (str, "pillar")},
    "link": {"rooms": (list, REQUIRED), "tag": (str, REQUIRED)},
    "location": {"zones": (dict, {}), "vars": (dict, {}), "texts": (list, []), "zooms": (dict, {}),
                 "place": (str, None), "look": (dict, {})},
    "mapflag": {"room": (int, REQUIRED), "states": (int, 2), "looks": (list, REQUIRED)},
    "mission": {"talk": (str, ""), "rlx_bonus": (int, 0), "factors": (dict, {}),
                "music": (str, "match"), "rules": (str, "normal"), "prizes": (list, []),
                "desc": (str, None)},
    "map": {"size": (list, REQUIRED), "time": (int, 240), "kinds": (int, 5),
            "tokens": (list, []), "powerups": (dict, {}),
            **{k: (list, []) for k in MAP_MASKS + MAP_CELLS}},
    "fight": {"talk": (str, ""), "rlx_bonus": (int, 0), "factors": (dict, {}),
              "music": (str, "fight"), "rules": (str, "fight"), "prizes": (list, []),
              "desc": (str, None)},
    "powerup": {"hint": (str, ""), "levels": (list, REQUIRED), "name": (str, None),
                "effect": (str, "")},
    "spell": {"mana": (int, REQUIRED), "param1": (int, REQUIRED)},
    "kind": dict({"order": (int, REQUIRED)}, **{k: (int, REQUIRED) for k in KIND_KEYS}),
    "cargo": {"type": (str, REQUIRED), "count": (int, 1), "color": (int, 0),
              "name": (str, REQUIRED), "desc": (str, REQUIRED), "sprite": (str, None)},
    "scene": {"order": (int, REQUIRED), "music": (str, ""), "slides": (list, REQUIRED)},
    "word": {"text": (str, REQUIRED)},
    "picture": {"size": (list, REQUIRED), "style": (str, REQUIRED), "label": (str, ""),
                "color": (str, None), "symbol": (str, None), "kind": (int, None),
                "variants": (int, None), "states": (int, None), "pattern": (str, None),
                "index": (int, None), "shape": (str, None), "sign": (str, None), "sprite": (bool, False),
                "logic": (dict, {})},
    "tree": {"size": (list, REQUIRED), "texture": (str, ""), "pivot": (list, None),
             "position": (list, None), "inherit": (int, None), "base_bit": (int, None),
             "vars": (list, []), "parts": (list, []), "events": (list, [])},
    "font": {"size": (int, REQUIRED), "face": (str, "DejaVuSans.ttf")},
    "config": {"lines": (list, REQUIRED)},
    "skin": None,  # free trees
}
COMMON_KEYS = {"area": (str, None), "note": (str, None)}

# The player's actions through the story, read apart from the records.
WALKTHROUGH = "walkthrough.toml"
STEP_KEYS = {"name": str, "action": str, "room": int, "zone": str, "thing": str, "thing2": str,
             "goods": str, "reply": int}
# The keys each action needs besides the optional room and name.
STEP_NEEDS = {"open": ["room"], "click": ["zone"], "take": ["zone"], "use": ["zone", "thing"],
              "combine": ["thing", "thing2"], "buy": ["goods"], "reply": ["reply"], "leave": []}
STORE_ROOM = "91"


def fail(message):
    raise ContentError(message)


# ---------------------------------------------------------------- reading

class Record:
    def __init__(self, kind, rid, values, origin):
        self.kind, self.id, self.origin = kind, rid, origin
        self.v = values

    def __getitem__(self, key):
        return self.v[key]


def load_description(folder):
    """Every TOML file under folder, in path order, merged by kind."""
    records = {kind: {} for kind in SCHEMA}
    skins = []
    files = sorted(p for p in folder.rglob("*.toml") if p.name != WALKTHROUGH)
    if not files:
        fail(f"{folder}: no description files")
    for path in files:
        rel = (path.relative_to(ROOT) if path.is_relative_to(ROOT) else path.relative_to(folder)).as_posix()
        try:
            with open(path, "rb") as f:
                data = tomllib.load(f)
        except tomllib.TOMLDecodeError as e:
            fail(f"{rel}: {e}")
        for kind, table in data.items():
            if kind not in SCHEMA:
                fail(f"{rel}: unknown record kind [{kind}]")
            if not isinstance(table, dict):
                fail(f"{rel}: [{kind}] must hold records")
            if kind == "skin":
                for document, tree in table.items():
                    skins.append((document, tree, rel))
                continue
            for rid, values in table.items():
                where = f"{rel}: [{kind}.{rid}]"
                if not isinstance(values, dict):
                    fail(f"{where} is not a table")
                if rid in records[kind]:
                    fail(f"{where} already written in {records[kind][rid].origin}")
                records[kind][rid] = Record(kind, rid, check_keys(kind, values, where), rel)
    return records, skins


def check_keys(kind, values, where):
    schema = dict(SCHEMA[kind], **COMMON_KEYS)
    out = {}
    for key in values:
        if key not in schema:
            fail(f"{where}: unknown key '{key}'")
    for key, (types, default) in schema.items():
        if key in values:
            value = values[key]
            # TOML's booleans are ints to Python: keep them apart.
            if isinstance(value, bool) and bool not in (types if isinstance(types, tuple) else (types,)):
                fail(f"{where}: '{key}' must be {type_names(types)}")
            if not isinstance(value, types):
                fail(f"{where}: '{key}' must be {type_names(types)}")
            out[key] = value
        elif default is REQUIRED:
            fail(f"{where}: '{key}' is missing")
        else:
            out[key] = default
    if out.get("area") is not None and out["area"] not in AREAS:
        fail(f"{where}: area '{out['area']}' is none of {sorted(AREAS)}")
    return out


def type_names(types):
    types = types if isinstance(types, tuple) else (types,)
    return " or ".join(t.__name__ for t in types)


# ---------------------------------------------------------------- skin trees

class Node:
    def __init__(self, name, origin=""):
        self.name = name
        self.mark = None
        self.value = None          # text as written: already quoted or bare
        self.bases = []
        self.comment = None
        self.children = {}
        self.origin = origin

    def child(self, name, origin=""):
        node = self.children.get(name)
        if node is None:
            node = self.children[name] = Node(name, origin)
        return node

    def leaf(self, name, value, origin=""):
        text = skin_value(value)
        node = self.children.get(name)
        if node is not None:
            if node.children or node.value != text:
                fail(f"{origin}: node '{name}' written twice ({node.origin or 'generated'})")
            return node
        node = self.child(name, origin)
        node.value = text
        return node

    def write(self, out, indent):
        pad = "  " * indent
        if self.comment:
            for line in self.comment.splitlines():
                out.append(f"{pad}// {line}".rstrip())
        head = pad + self.name
        if self.mark:
            head += f" <{self.mark}>"
        if self.value is not None:
            head += " " + self.value
        for base in self.bases:
            head += f" : {base}"
        out.append(head)
        # A bare name would take the next line's name as its value.
        if self.children or self.value is None:
            out.append(pad + "{")
            for child in self.children.values():
                child.write(out, indent + 1)
            out.append(pad + "}")


def quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def number(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


def skin_value(value):
    if isinstance(value, (bool, int, float)):
        return number(value)
    if isinstance(value, str):
        return value if BARE.match(value) else quote(value)
    if isinstance(value, list) and 2 <= len(value) <= 4 and all(
            isinstance(v, (int, float)) and not isinstance(v, bool) for v in value):
        return quote("(" + ", ".join(number(v) for v in value) + ")")
    fail(f"value {value!r} has no skin form")


def merge_skin_tree(node, tree, where):
    for key, value in tree.items():
        if key == "_base":
            node.bases.extend([value] if isinstance(value, str) else value)
        elif key == "_mark":
            node.mark = value
        elif key == "_value":
            text = skin_value(value)
            if node.value is not None and node.value != text:
                fail(f"{where}: the node's value is written twice ({node.value} and {text})")
            node.value = text
        elif key == "_comment":
            node.comment = value
        elif key.startswith("_"):
            fail(f"{where}: unknown shaping key '{key}'")
        elif isinstance(value, dict):
            merge_skin_tree(node.child(key, where), value, f"{where}.{key}")
        else:
            node.leaf(key, value, where)


def leaf_forms(node, path, out):
    """The form of each leaf, for the manifest: what the skin must read back."""
    for child in node.children.values():
        cpath = f"{path}.{child.name}" if path else child.name
        if child.children:
            out.append(("node", cpath, ""))
            leaf_forms(child, cpath, out)
        elif child.value is not None:
            out.append(("key", cpath, value_form(child.value)))


def value_form(text):
    if text in ("true", "false"):
        return "bool"
    if re.fullmatch(r"-?\d+", text):
        return "int"
    if re.fullmatch(r"-?\d+\.\d*(e-?\d+)?", text):
        return "float"
    # Two numbers are a point or a size; three or four a colour.
    numbers = re.fullmatch(r'"\(([-\d., e]+)\)"', text)
    if numbers:
        return "vector" if numbers.group(1).count(",") == 1 else "colour"
    return "string"


# ---------------------------------------------------------------- content

def colour_of(rid, given=None):
    if given:
        if not re.fullmatch(r"#[0-9a-fA-F]{6}", given):
            fail(f"colour {given!r} is not #rrggbb")
        return given.lower()
    hue = (zlib.crc32(rid.encode()) % 360) / 360.0
    r, g, b = colorsys.hsv_to_rgb(hue, 0.55, 0.8)
    return "#%02x%02x%02x" % (round(r * 255), round(g * 255), round(b * 255))


def shade(color, step, steps):
    """The colour from dark (step 0) to light (the last step)."""
    r, g, b = (int(color[i:i + 2], 16) / 255.0 for i in (1, 3, 5))
    h, s_, _ = colorsys.rgb_to_hsv(r, g, b)
    r, g, b = colorsys.hsv_to_rgb(h, s_, 0.3 + 0.65 * step / (steps - 1))
    return "#%02x%02x%02x" % (round(r * 255), round(g * 255), round(b * 255))


def seed_of(rid):
    return zlib.crc32(rid.encode()) % 100000


class Generator:
    def __init__(self, records, skins):
        self.r = records
        self.skins = skins
        self.docs = {name: Node("") for name in GAME_DOCUMENTS}
        self.words = {}          # key -> (text, origin)
        self.pictures = {}       # data path -> bake entry
        self.sprites = {}        # data path -> bake entry
        self.scenes = {}         # data path -> bake entry
        self.trees = {}          # data path -> bake entry
        self.sounds = {}         # data path -> (bake entry, number)
        self.fonts = {}
        self.manifest = []

    # -- helpers

    def word(self, key, text, origin):
        if not WORD_KEY.match(key):
            fail(f"{origin}: word key '{key}' is not a dotted name")
        if key in self.words and self.words[key][0] != text:
            fail(f"{origin}: word '{key}' already written in {self.words[key][1]}")
        self.words[key] = (text, origin)
        return "{#" + key + "}"

    def picture(self, path, origin, **keys):
        if not RES_NAME.match(path) or not path.endswith((".png", ".jpg")):
            fail(f"{origin}: picture '{path}' is not a .png or .jpg resource name")
        entry = self.pictures.get(path)
        if entry is not None and entry[1] != keys:
            fail(f"{origin}: picture '{path}' already made by {entry[0]}")
        self.pictures[path] = (origin, keys)

    def sprite_of(self, picture, origin, logic=None):
        """The sprite file showing a picture, made beside it; `logic` adds
        the baker's sprite keys vars, base_bit and events."""
        keys = self.pictures[picture][1]
        size = keys["size"]
        spr = picture[:-4] + ".spr"
        pivot = [size[0] // 2, size[1] // 2]
        more = dict(logic or {})
        # A backdrop is drawn where its sprite stands, untransformed: it
        # stands at its pivot, so that it covers the screen from its corner.
        if keys.get("style") == "backdrop":
            more["position"] = pivot
        self.sprites[spr] = (origin, {"texture": picture, "size": size, "pivot": pivot, **more})
        return spr

    def icon(self, path, origin, size, style, label, color, **more):
        self.picture(path, origin, style=style, size=list(size), label=label, color=color, **more)
        return self.sprite_of(path, origin)

    def sound_file(self, kind, rid):
        rec = self.r[kind][rid]
        if rec["file"]:
            return rec["file"]
        if kind == "music":
            return f"music/{rid}.ogg"
        return f"sound/{rec['area'] or 'common'}/{rid}.ogg"

    def music_name(self, rid, where):
        if rid == "":
            return ""
        if rid not in self.r["music"]:
            fail(f"{where}: music '{rid}' has no [music] record")
        return self.sound_file("music", rid)

    def skin_top(self, document, name):
        """Whether a skin tree of the description writes a top node; the
        trees are merged after the records, so the description is asked."""
        return any(doc in (document, f"game/{document}.sdt") and name in tree
                   for doc, tree, _ in self.skins)

    def need(self, kind, rid, where):
        if rid and rid not in self.r[kind]:
            fail(f"{where}: {kind} '{rid}' has no [{kind}] record")

    # -- sections

    def build(self):
        self.build_words()
        self.build_sounds()
        self.build_speakers_and_talks()
        self.build_things()
        self.build_tasks()
        self.build_map()
        self.build_map_picture()
        self.build_boards()
        self.build_powerups()
        self.build_spells()
        self.build_kinds()
        self.build_cargo()
        self.build_scenes()
        self.build_pictures_and_fonts()
        self.build_trees()
        self.build_skins()
        self.check_cargo_sprites()
        self.check_text_references()
        self.link_sprite_names()

    def build_words(self):
        for rid, rec in sorted(self.r["word"].items()):
            self.word(rid, rec["text"], rec.origin)

    def build_sounds(self):
        node = self.docs["sounds"].child("sounds")
        node.comment = "The named sounds: the sample, loaded whole, and its volume."
        for rid, rec in sorted(self.r["sound"].items()):
            check_id(rid, rec)
            if rec["synth"] not in SYNTHS:
                fail(f"{rec.origin}: [sound.{rid}] synth '{rec['synth']}' is none of {sorted(SYNTHS)}")
            name = self.sound_file("sound", rid)
            pitch = rec["pitch"] or 220 + seed_of(rid) % 660
            self.sounds[name] = (rec.origin, {"synth": rec["synth"], "pitch": pitch,
                                              "ms": rec["ms"], "seed": seed_of(rid)}, 0, "sound")
            s = node.child(rid)
            s.leaf("sample", name)
            s.leaf("volume", float(rec["volume"]))
        for rid, rec in sorted(self.r["music"].items()):
            check_id(rid, rec)
            if rec["mood"] not in MOODS:
                fail(f"{rec.origin}: [music.{rid}] mood '{rec['mood']}' is none of {sorted(MOODS)}")
            self.sounds[self.sound_file("music", rid)] = (
                rec.origin, {"mood": rec["mood"], "seconds": rec["seconds"], "seed": seed_of(rid)},
                1, "music")

    def build_speakers_and_talks(self):
        speakers = dict(self.r["speaker"])
        portraits = {}
        for sid, rec in sorted(speakers.items()):
            check_id(sid, rec)
            if rec["align"] not in ALIGNS:
                fail(f"{rec.origin}: [speaker.{sid}] align '{rec['align']}' is none of {sorted(ALIGNS)}")
            self.word(f"speakers.{sid}", rec["name"], rec.origin)
            # The balloon starts at the face's pivot: on the face's inner
            # edge, at its top, so that face and balloon stand side by side.
            picture = f"talks/{sid}.png"
            self.picture(picture, rec.origin, style="portrait", size=[160, 200], label=rec["name"],
                         **self.portrait_look(sid, rec))
            portraits[sid] = self.sprite_of(picture, rec.origin,
                                            {"pivot": [160 if rec["align"] == "left" else 0, 0]})
        node = self.docs["talks"].child("talks")
        node.comment = ("The talks: each page's text is left empty, so the game names the\n"
                        "dictionary's words talks.<id>, talks.<id>.p1 ...")
        for tid, rec in sorted(self.r["talk"].items()):
            check_id(tid, rec)
            where = f"{rec.origin}: [talk.{tid}]"
            speaker = rec["speaker"]
            if speaker != "none" and speaker not in speakers:
                fail(f"{where}: speaker '{speaker}' has no [speaker] record")
            self.need("sound", rec["sound"], where)
            pages = rec["pages"]
            if pages < 1:
                fail(f"{where}: a talk has at least one page")
            texts = rec["words"]
            if len(texts) != pages:
                fail(f"{where}: {len(texts)} words for {pages} pages")
            # A page said twice reads as a fault of the game.
            if len(set(texts)) != len(texts):
                fail(f"{where}: two pages say the same")
            names = set()
            for text in texts:
                names |= set(re.findall(r"\{&([^}]*)\}", text))
            if names != set(rec["vars"]):
                fail(f"{where}: the words name the variables {sorted(names)}, vars says {sorted(rec['vars'])}")
            # In the lower half the dialog hangs the balloon above y and the
            # face below it.
            if not 0 <= rec["y"] < 768 // 2:
                fail(f"{where}: y {rec['y']} is not in the screen's upper half, 0 to {768 // 2 - 1}")
            for name in rec["vars"]:
                self.manifest.append(("talkvar", tid, name))
            t = node.child(tid)
            t.leaf("once", rec["once"])
            t.leaf("sound", rec["sound"])
            t.leaf("complete", rec["complete"])
            for n in range(pages):
                key = f"talks.{tid}" + (f".p{n}" if n else "")
                self.word(key, texts[n], rec.origin)
                p = t.child(f"p{n}")
                p.mark = "phrase"
                p.leaf("text", "")
                # The portrait is the face beside the balloon; a picture in
                # the balloon is the scripts' to give.
                p.leaf("picture", "")
                p.leaf("sprite", portraits.get(speaker, ""))
                p.leaf("focus", "")
                p.leaf("align", speakers[speaker]["align"] if speaker in speakers else "center")
                p.leaf("y", rec["y"])
                p.leaf("sound", "")
                p.leaf("mouseprompt", False)
            for n, reply in enumerate(rec["replies"]):
                if not isinstance(reply, dict) or set(reply) != {"id", "text"}:
                    fail(f"{where}: a reply is {{ id = ..., text = ... }}")
                r = t.child(f"r{n}")
                r.mark = "reply"
                r.leaf("id", reply["id"])
                self.manifest.append(("reply", tid, reply["id"]))
                r.leaf("text", self.word(f"talks.{tid}.r{n}", reply["text"], rec.origin))
            self.manifest.append(("talk", tid, str(pages)))

    def portrait_look(self, sid, rec):
        """A speaker with a look ("<room>.<part>") is portrayed as that part of
        the location's scene draws them: its shape, in its colour."""
        if rec["look"] is None:
            return {"color": colour_of(sid, rec["color"])}
        room, _, part = rec["look"].partition(".")
        location = self.r["location"].get(room)
        shown = location["look"].get(part) if location is not None else None
        if not isinstance(shown, dict) or shown.get("shape") not in SHAPES:
            fail(f"{rec.origin}: [speaker.{sid}] look '{rec['look']}' is no drawn part of a location's scene")
        if rec["color"] is not None:
            fail(f"{rec.origin}: [speaker.{sid}] takes its colour from its look; color is not written")
        keys = {"shape": shown["shape"]}
        if "color" in shown:
            keys["color"] = shown["color"]
        return keys

    def build_things(self):
        node = self.docs["things"].child("things")
        node.comment = "The quest things: icon, description, pieces to hold, whether the cursor takes it."
        for rid, rec in sorted(self.r["thing"].items()):
            check_id(rid, rec)
            self.word(f"things.{rid}", rec["name"], rec.origin)
            t = node.child(rid)
            t.leaf("sprite", self.icon(f"things/{rid}.png", rec.origin, (64, 64), "icon",
                                       rec["name"], colour_of(rid, rec["color"]),
                                       symbol=rec["symbol"] or rec["name"][:1].upper()))
            t.leaf("desc", self.word(f"things.{rid}.desc", rec["desc"], rec.origin))
            t.leaf("components", rec["components"])
            t.leaf("selectable", rec["selectable"])

    def build_tasks(self):
        node = self.docs["tasks"].child("tasks")
        node.comment = "The notepad's tasks."
        for rid, rec in sorted(self.r["task"].items()):
            check_id(rid, rec)
            node.child(rid).leaf("text", self.word(f"tasks.{rid}", rec["text"], rec.origin))

    def mission_node(self, node, mid, rec, kind):
        where = f"{rec.origin}: [{kind}.{mid}]"
        self.need("talk", rec["talk"], where)
        if rec["rules"] not in ("normal", "trail", "fight"):
            fail(f"{where}: rules '{rec['rules']}' is none of normal, trail, fight")
        # The field's settings every mission shares; a fight's own, if any.
        base = "fight_defaults" if rec["rules"] == "fight" and self.skin_top("missions", "fight_defaults") \
            else "mission_defaults"
        if self.skin_top("missions", base):
            node.bases.append(base)
        desc = rec["desc"] or f"{'Fight' if kind == 'fight' else 'Mission'} {mid}"
        node.leaf("desc", self.word(f"missions.{kind[0]}{mid}", desc, rec.origin))
        node.leaf("talk", rec["talk"])
        entries = []
        for name, value in rec["factors"].items():
            if not BARE.match(name) or not isinstance(value, int) or isinstance(value, bool):
                fail(f"{where}: factor {name} = {value!r} is not a name and an int")
            entries.append(f"{name} , {value}")
        node.leaf("factors", "{ " + " ".join(entries) + (" }" if entries else "}"))
        node.leaf("music", self.music_name(rec["music"], where))
        node.leaf("rlx_bonus", rec["rlx_bonus"])
        for n, prize in enumerate(rec["prizes"]):
            if not isinstance(prize, dict) or not set(prize) <= {"event", "label"}:
                fail(f"{where}: a prize is {{ event = ..., label = ... }}")
            p = node.child(f"prize{n}")
            p.mark = "prize"
            # Unnamed, a prize is its mark alone: "Prize 1" would only name the picture.
            label = prize.get("label", "")
            p.leaf("sprite", self.icon(f"field/prizes/{kind[0]}{mid}_{n}.png", rec.origin,
                                       (48, 48), "icon", label, colour_of(f"{mid}_{n}"),
                                       symbol="P"))
            p.leaf("event", prize.get("event", ""))

    def build_map(self):
        root = self.docs["missions"].child("map")
        root.comment = ("The map: rooms with their missions, the links between rooms that are\n"
                        "always open, and the fights.")
        rooms = {}
        for key, rec in self.r["room"].items():
            rooms[int_id(key, rec)] = rec
        for key, rec in self.r["location"].items():
            if int_id(key, rec) not in rooms:
                fail(f"{rec.origin}: [location.{key}] has no [room] record")
        missions = {}
        for key, rec in self.r["mission"].items():
            mid = int_id(key, rec)
            room = mid if mid < 100 else mid // 100
            if room not in rooms:
                fail(f"{rec.origin}: [mission.{key}] belongs to room {room}, which has no [room] record")
            missions.setdefault(room, []).append((mid, rec))
        for rid in sorted(rooms):
            rec = rooms[rid]
            where = f"{rec.origin}: [room.{rid}]"
            node = root.child(f"room{rid}")
            node.mark = "room"
            node.leaf("id", rid)
            for mid, mrec in sorted(missions.get(rid, [])):
                if mid < 100:
                    self.mission_node(node.child("mission"), mid, mrec, "mission")
                else:
                    m = node.child(str(mid % 100))
                    m.mark = "mission"
                    self.mission_node(m, mid, mrec, "mission")
                self.manifest.append(("mission", str(mid), ""))
            if str(rid) in self.r["location"]:
                sprite = self.location_scene(rid, rec, self.r["location"][str(rid)])
            elif rec["location"]:
                # A stand-in picture until the location's zones are described.
                sprite = self.icon(f"locations/loc{rid}/scene.png", rec.origin, (1024, 768),
                                   "scene", rec["name"], colour_of(f"room{rid}"))
            else:
                sprite = ""
            node.leaf("sprite", sprite)
            node.leaf("desc", self.word(f"rooms.r{rid}", rec["name"], rec.origin))
            node.leaf("ambient", self.music_name(rec["ambient"], where))
            node.leaf("ambient_mutable", rec["ambient_mutable"])
            node.leaf("music", self.music_name(rec["music"], where))
            node.leaf("level", rec["level"])
            self.manifest.append(("room", str(rid), ""))
        pairs = []
        for rid in sorted(rooms):
            for other in rooms[rid]["links"]:
                if other not in rooms:
                    fail(f"{rooms[rid].origin}: [room.{rid}] links to room {other}, which has no [room] record")
                pairs.append(tuple(sorted((rid, other))))
        tagged = {}
        for key, rec in sorted(self.r["link"].items()):
            check_id(key, rec)
            pair = rec["rooms"]
            if len(pair) != 2 or any(r not in rooms for r in pair):
                fail(f"{rec.origin}: [link.{key}] rooms must be two rooms with [room] records")
            if tuple(sorted(pair)) in tagged:
                fail(f"{rec.origin}: [link.{key}] the rooms {pair} are linked by [link.{tagged[tuple(sorted(pair))]}] already")
            tagged[tuple(sorted(pair))] = key
            pairs.append(tuple(sorted(pair)))
            self.manifest.append(("taglink", f"{pair[0]}-{pair[1]}", rec["tag"]))
        # The data lists every link; the quest's tags close those it gates.
        for n, (a, b) in enumerate(sorted(set(pairs))):
            link = root.child(f"link{n}")
            link.mark = "link"
            link.value = quote(f"({a}, {b})")
        for key, rec in sorted(self.r["fight"].items(), key=lambda kv: int_id(kv[0], kv[1])):
            fid = int_id(key, rec)
            f = root.child(f"fight{fid}")
            f.mark = "fight"
            f.leaf("id", fid)
            self.mission_node(f.child("mission"), fid, rec, "fight")
            self.manifest.append(("fight", str(fid), ""))

    def tree(self, path, origin, **keys):
        """A sprite file of the baker's kind "tree"; `parts` is a list of
        (name, picture, (x, y), (w, h), when)."""
        if "parts" in keys:
            keys["parts"] = " ".join(f"{name}:{pic}:{x}:{y}:{w}:{h}:{when}"
                                     for name, pic, (x, y), (w, h), when in keys["parts"])
        self.trees[path] = (origin, keys)
        return path

    def build_map_picture(self):
        """The map screen's picture map/map.spr: a band per column of areas
        (left to right), a picture room<id> per room down its band (its sign
        and name) and beside a room the pictures of its map flags, one per
        state of the logic's variable of the flag's name, drawn as what the
        state stands for. Beside it the mark laid over a room and the
        screen's own sprite with the completion badge."""
        origin = "map picture"
        rooms = {}
        for key, rec in self.r["room"].items():
            rid = int_id(key, rec)
            rooms[rid] = rec
            if rec["sign"] not in SHAPES:
                fail(f"{rec.origin}: [room.{key}] sign '{rec['sign']}' is no shape of the baker")
        flags = {}
        for name, rec in sorted(self.r["mapflag"].items()):
            check_id(name, rec)
            where = f"{rec.origin}: [mapflag.{name}]"
            if rec["room"] not in rooms:
                fail(f"{where} stands by room {rec['room']}, which has no [room] record")
            if not 2 <= rec["states"] <= 256:
                fail(f"{where} has {rec['states']} states, not 2..256")
            looks = rec["looks"]
            if len(looks) != rec["states"]:
                fail(f"{where} has {len(looks)} looks for its {rec['states']} states")
            for look in looks:
                if not isinstance(look, str) or look not in SHAPES:
                    fail(f"{where}: look {look!r} is no shape of the baker")
            flags.setdefault(rec["room"], []).append((name, looks))
            self.manifest.append(("mapflag", name, str(rec["room"])))
        width, height = MAP_PICTURE_SIZE
        columns = [[] for _ in MAP_COLUMNS]
        for rid in sorted(rooms):
            area = rooms[rid]["area"]
            # A room of an area no column names stands in the first.
            n = next((i for i, (_, areas) in enumerate(MAP_COLUMNS) if area in areas), 0)
            columns[n].append(rid)
        bands = [map_band(ids, flags) for ids in columns]
        # Each band as wide as its rooms and flags need and its name, the
        # rest shared out.
        needs = [max(140, right - left + 12) for _, _, left, right in bands]
        spare = width - sum(needs)
        if spare < 0:
            fail(f"{origin}: the bands need {sum(needs)} px of the picture's {width}")
        widths = [need + spare // len(needs) for need in needs]
        widths[-1] += width - sum(widths)
        parts, vars_, boxes, drawn_bands = [], [], [], []
        band_left = 0
        for n, ((label, _), band_width, (placed, marks, left, right)) in enumerate(
                zip(MAP_COLUMNS, widths, bands)):
            cx = band_left + band_width // 2 - (left + right) // 2
            # Drawn into the map's own picture: one layer of pixels, not two.
            drawn_bands.append(f"{band_left + 4},{band_width - 8},{colour_of(f'column{n}')},{label}")
            for rid, x, y in placed:
                picture = f"map/rooms/room{rid}.png"
                self.picture(picture, origin, style="thing", size=[MAP_ROOM, MAP_ROOM],
                             shape=rooms[rid]["sign"], label=rooms[rid]["name"])
                parts.append((f"room{rid}", picture, (cx + x, y), (MAP_ROOM, MAP_ROOM), "-"))
                boxes.append((f"room {rid}", cx + x, y, MAP_ROOM, band_left, band_width))
            for flag, looks, x, y, rid in marks:
                for v, look in enumerate(looks):
                    picture = f"map/flags/{flag}_{v}.png"
                    self.picture(picture, origin, style="thing", size=[MAP_FLAG, MAP_FLAG], shape=look)
                    # Under its room: a room not yet found hides its flags too.
                    parts.append((f"room{rid}/{flag}_{v}", picture, (cx + x, y), (MAP_FLAG, MAP_FLAG),
                                  f"{flag}={v}"))
                boxes.append((f"map flag {flag}", cx + x, y, MAP_FLAG, band_left, band_width))
                vars_.append(f"{flag}:{len(looks)}")
                self.manifest.append(("mapvar", flag, str(len(looks))))
            band_left += band_width
        check_map_boxes(origin, boxes, height)
        self.picture("map/back.png", origin, style="backdrop", size=[width, height], label="",
                     color="#3c5a3a", bands=";".join(drawn_bands))
        self.tree("map/map.spr", origin, texture="map/back.png", size=[width, height],
                  position=list(MAP_PICTURE_AT), vars=" ".join(vars_), parts=parts)
        self.build_map_mark(origin)
        self.build_map_badge(origin)

    def build_map_mark(self, origin):
        """The mark over a room, as large as the room's picture: a ring per
        kind of room (reachable, pointed, done or current) with its word on a
        tag, the sign of a room not yet visited, the player's figure with its
        count and the sign of a hint. The ring and the signs keep to its
        upper part and rim, so that the room's sign and name show through."""
        size = MAP_ROOM
        parts = []
        rings = [("Go", "#f0e080", "#8a7420"), ("Here", "#ffffff", "#3a5a9a"), ("Done", "#808080", "#505050")]
        # The room's name lies on a plate low on its picture, below the ring.
        ring = size * 7 // 10
        for v, (word, color, tag) in enumerate(rings):
            picture = f"map/mark/circle_{v}.png"
            self.picture(picture, origin, style="ring", size=[ring, ring], label="", color=color)
            parts.append((f"circle_{v}", picture, (size // 2, ring // 2), (ring, ring), f"circle={v}"))
            picture = f"map/mark/word_{v}.png"
            self.picture(picture, origin, style="icon", size=[36, 16], symbol=word, label="", color=tag)
            parts.append((f"word_{v}", picture, (18, 8), (36, 16), f"circle={v}"))
        for name, symbol, color, at, side, when in [
                ("center_1", "+", "#e0c040", (10, 46), 18, "center=1"),
                ("fish_1", "P", "#4080e0", (64, 12), 24, "fish=1"),
                ("fish_count_0", "1", "#2060c0", (73, 29), 14, "fish=1,fish_count=0"),
                ("fish_count_1", "2", "#2060c0", (73, 29), 14, "fish=1,fish_count=1"),
                ("intrest_1", "!", "#e04040", (70, 46), 20, "intrest=1")]:
            picture = f"map/mark/{name}.png"
            self.picture(picture, origin, style="icon", size=[side, side], symbol=symbol, label="",
                         color=color)
            parts.append((name, picture, at, (side, side), when))
        self.tree("map/mark.spr", origin, size=[size, size], pivot=[size // 2, size // 2],
                  vars="center:2 circle:3 fish:2 fish_count:2:one,two intrest:2", parts=parts)

    def build_map_badge(self, origin):
        """The map screen's own sprite: the completion badge "progress" and,
        once the screen is up (progress 1), below it the stage reached."""
        parts = [("progress", "iface/map/progress.png", (84, 40), (144, 56), "-")]
        for v in range(11):
            picture = f"map/stage/stage_{v}.png"
            self.picture(picture, origin, style="plate", size=[144, 22], label=f"Stage {v} of 10",
                         color=shade("#4a5a7a", v, 11))
            parts.append((f"stage_{v}", picture, (84, 81), (144, 22), f"progress=1,stage={v}"))
        self.tree("map/frame.spr", origin, size=[1024, 768], inherit=40, vars="progress:2 stage:11",
                  parts=parts, clickable="progress")

    def build_boards(self):
        """The board records of the missions, for tools/mapbake."""
        missions = {int_id(k, r): r for k, r in self.r["mission"].items()}
        lines = ["// Generated by tools/gen_content.py from tools/content: edit those.",
                 "// The mission boards tools/mapbake builds, by mission id."]
        for key, rec in sorted(self.r["map"].items(), key=lambda kv: int_id(kv[0], kv[1])):
            mid = int_id(key, rec)
            where = f"{rec.origin}: [map.{key}]"
            if mid not in missions:
                fail(f"{where} has no [mission.{key}] record")
            mission = missions[mid]
            size = rec["size"]
            if not (len(size) == 2 and all(isinstance(n, int) and 1 <= n <= 64 for n in size)):
                fail(f"{where}: size is [width, height], each 1 to 64")
            lines += [f"map {mid}", f"rules {mission['rules']}", f"size {size[0]} {size[1]}",
                      f"time {rec['time'] * 1000}", f"kinds {rec['kinds']}"]
            for name in MAP_MASKS:
                rows = rec[name]
                if not rows:
                    continue
                if len(rows) != size[1] or any(not isinstance(r, str) or len(r) != size[0]
                                               or not re.fullmatch(r"[!-~]+", r) for r in rows):
                    fail(f"{where}: {name} is {size[1]} rows of {size[0]} characters")
                lines.append(f"{name} " + " ".join(rows))
            for name in MAP_CELLS:
                cells = rec[name]
                if any(not (isinstance(c, list) and len(c) == 2 and all(isinstance(n, int) for n in c))
                       for c in cells):
                    fail(f"{where}: {name} is a list of [x, y]")
                if cells:
                    lines.append(f"{name} " + " ".join(f"{x} {y}" for x, y in cells))
            # What the story has given by then, for the bot that plays the board.
            for kind in rec["tokens"]:
                self.need("cargo", kind, where)
            if rec["tokens"]:
                lines.append("tokens " + " ".join(rec["tokens"]))
            for name, level in rec["powerups"].items():
                self.need("powerup", name, where)
                if name == "relax_clock" or not isinstance(level, int) or isinstance(level, bool) or \
                        not 1 <= level <= min(3, len(self.r["powerup"][name]["levels"])):
                    fail(f"{where}: power-up {name} at level {level!r}, which the player cannot hold")
            if rec["powerups"]:
                lines.append("powerups " + " ".join(f"{n} {v}" for n, v in rec["powerups"].items()))
            if len(rec["prizes"]) != len(mission["prizes"]):
                fail(f"{where}: {len(rec['prizes'])} prize boxes for the mission's "
                     f"{len(mission['prizes'])} prizes")
            lines.append("end")
            self.manifest.append(("map", str(mid), mission["rules"]))
        self.boards = "\n".join(lines) + "\n"

    def location_scene(self, rid, room, rec):
        """The scene of a location: a drawn place with its things standing
        where the description puts them (its "look"), a picture per state of
        each variable the scripts bind, which the baker lays out. A scene
        without looks is a grid of labelled stand-ins."""
        where = f"{rec.origin}: [location.{rid}]"
        if not room["location"]:
            fail(f"{where} describes room {rid}, which is no location")
        folder = f"locations/loc{rid}"
        place = rec["place"] or AREA_PLACES.get(room["area"], "snow")
        if place not in PLACES:
            fail(f"{where} place '{place}' is none of {sorted(PLACES)}")
        looks = self.location_looks(rid, rec, where)
        if looks:
            self.picture(f"{folder}/back.png", rec.origin, style="place", size=[1024, 768], place=place,
                         seed=rid)
        else:
            self.picture(f"{folder}/back.png", rec.origin, style="backdrop", size=[1024, 768],
                         label=room["name"], color=colour_of(f"room{rid}"))

        def part(name, size, label, color):
            look = looks.get(name)
            if look is None:
                self.picture(f"{folder}/parts/{name}.png", rec.origin, style="panel", size=size,
                             label=label, color=color)
                return
            keys = {"shape": look["shape"]}
            keys.update({k: look[k] for k in ("color", "label") if k in look})
            self.picture(f"{folder}/parts/{name}.png", rec.origin, style="thing", size=look["size"], **keys)

        names = set()
        # Smaller silhouettes where a scene has many zones, so that all fit.
        zone_size = [150, 84] if len(rec["zones"]) <= 24 else [110, 60]
        for zone, state in rec["zones"].items():
            names.add(zone)
            part(zone, zone_size, zone, colour_of(f"{rid}.{zone}"))
            self.manifest.append(("zone", f"{rid}.{zone}", str(state)))
        vars_ = []
        for var, states in rec["vars"].items():
            for v in range(states):
                # Each state its own shade, so that a change shows.
                part(f"{var}_{v}", [150, 36], f"{var} {v}", shade(colour_of(f"{rid}.{var}"), v, states))
            vars_.append(f"{var}:{states}")
            self.manifest.append(("scenevar", f"{rid}.{var}", str(states)))
        for text in rec["texts"]:
            self.manifest.append(("scenetext", f"{rid}.{text}", ""))
        zooms = []
        for var, members in rec["zooms"].items():
            self.manifest.extend(("closeup", f"{rid}.{m}", var) for m in members)
            part(f"{var}_view", ZOOM_SIZE, f"Close-up ({var})", shade(colour_of(f"{rid}.{var}"), 0, 3))
            zooms.append(f"{var}:{','.join(members)}")
        path = f"{folder}/scene.spr"
        keys = {"backdrop": f"{folder}/back.png", "size": [1024, 768], "parts": f"{folder}/parts",
                "zones": " ".join(rec["zones"]), "vars": " ".join(vars_), "zone_size": zone_size,
                "state_size": [150, 36]}
        if zooms:
            keys.update(zooms=" ".join(zooms), zoom_size=ZOOM_SIZE)
        if rec["texts"]:
            keys.update(texts=" ".join(rec["texts"]), font="fonts/sans20.fnb")
            self.need("font", "sans20", where)
        if looks:
            keys["places"] = " ".join(f"{name}:{x}:{y}:{w}:{h}"
                                      for name, look in looks.items()
                                      for (x, y), (w, h) in [(look["at"], look["size"])])
        self.scenes[path] = (rec.origin, keys)
        return path

    def location_looks(self, rid, rec, where):
        """Checks a location's parts and its looks; gives every part's look
        with its place resolved, or {} for a scene without looks."""
        parts, zones = [], set()
        for zone, state in rec["zones"].items():
            if not ID.match(zone):
                fail(f"{where} zone '{zone}': a name is letters, digits and '_'")
            if not isinstance(state, int) or isinstance(state, bool) or state not in (0, 1, 2):
                fail(f"{where} zone '{zone}' has the default state {state!r}, not 0, 1 or 2")
            zones.add(zone)
            parts.append(zone)
        for var, states in rec["vars"].items():
            if not ID.match(var):
                fail(f"{where} variable '{var}': a name is letters, digits and '_'")
            if not isinstance(states, int) or isinstance(states, bool) or not 2 <= states <= 256:
                fail(f"{where} variable '{var}' has {states!r} states, not 2..256")
            for v in range(states):
                if f"{var}_{v}" in zones:
                    fail(f"{where} variable '{var}' draws its state {v} as '{var}_{v}', a zone's name")
                parts.append(f"{var}_{v}")
        texts = set()
        for text in rec["texts"]:
            if not isinstance(text, str) or not ID.match(text) or text in zones:
                fail(f"{where} text {text!r}: a name of letters, digits and '_' that no zone has")
            texts.add(text)
            parts.append(text)
        zoomed = set()
        for var, members in rec["zooms"].items():
            if var not in rec["vars"]:
                fail(f"{where} close-up '{var}': a variable of the scene shows it")
            if not isinstance(members, list) or not members or any(
                    m not in zones or m in zoomed for m in members):
                fail(f"{where} close-up '{var}': a list of the scene's zones, each in one close-up")
            zoomed.update(members)
            parts.append(f"{var}_view")
        looks = rec["look"]
        if not looks:
            return {}
        for name in looks:
            if name not in parts:
                fail(f"{where} look '{name}' is none of the scene's parts")
        resolved = {}
        for name in parts:
            look = looks.get(name)
            if not isinstance(look, dict):
                fail(f"{where} part '{name}' has no look: {{ shape = ..., at = [x, y], size = [w, h] }}")
            if not set(look) <= LOOK_KEYS:
                fail(f"{where} look '{name}' has keys {sorted(set(look) - LOOK_KEYS)} none of {sorted(LOOK_KEYS)}")
            look = dict(look)
            if "zone" in look:
                other = looks.get(look.pop("zone"))
                if look.keys() & {"at", "size"} or not isinstance(other, dict) or "at" not in other:
                    fail(f"{where} look '{name}': zone names a zone placed by at and size, instead of them")
                look.update(at=other["at"], size=other["size"])
            if name in texts:
                if look.keys() - {"at", "size"}:
                    fail(f"{where} text '{name}' takes a place only: at and size")
            elif look.get("shape") not in SHAPES:
                fail(f"{where} look '{name}' shape {look.get('shape')!r} is none of the baker's shapes")
            at, size = look.get("at"), look.get("size")
            if not (isinstance(at, list) and isinstance(size, list) and len(at) == 2 and len(size) == 2
                    and all(isinstance(n, int) and not isinstance(n, bool) for n in at + size)
                    and size[0] >= 8 and size[1] >= 8
                    and at[0] - size[0] // 2 >= 0 and at[1] - size[1] // 2 >= 0
                    and at[0] + (size[0] + 1) // 2 <= 1024 and at[1] + (size[1] + 1) // 2 <= 768):
                fail(f"{where} look '{name}': at [x, y] and size [w, h] in whole pixels, on the scene")
            if "label" in look and not isinstance(look["label"], str):
                fail(f"{where} look '{name}': a label is a text")
            if "color" in look and not re.fullmatch(r"#[0-9a-fA-F]{6}", str(look["color"])):
                fail(f"{where} look '{name}': a colour is #rrggbb")
            resolved[name] = look
        return resolved

    def build_powerups(self):
        node = self.docs["game"].child("powerups")
        node.comment = ("The power-ups: the charge each level needs (param1), their other\n"
                        "numbers, the panel's pictures and the talk shown when one is charged.")
        # The panel adds a level's pictures as children of an indicator's
        # sprite, so they follow their parent (inherit 33), which the stock
        # flags of a sprite file do not: they are written out as sprites.
        pictures = self.docs["game"].child("powerup_pictures")
        pictures.comment = "The power-up panel's pictures: a level's backdrop, and its picture's keys."
        icon = pictures.child("icon")
        icon.value = quote("class vek::ImageSprite")
        for key, value in [("state_mask", 0), ("state_value", 0), ("position", [0, 0]), ("pivot", [32, 32]),
                           ("size", [64, 64]), ("rotation", 0), ("scale", [1, 1]), ("depth", 0),
                           ("color", [1, 1, 1]), ("shape", "rectangle"), ("clickability", "none"),
                           ("blend_type", 0), ("tex_adress", 0), ("inherit", 33), ("texture", ""),
                           ("placement", "full"), ("tbegin", [0, 0]), ("tsize", [0, 0]),
                           ("secondary_texture", ""), ("secondary_placement", "full"),
                           ("secondary_tbegin", [0, 0]), ("secondary_tsize", [0, 0])]:
            icon.leaf(key, value)
        self.picture("iface/powerups/back.png", "generated", style="panel", size=[64, 64], label="",
                     color="#30304a")
        back = pictures.child("back")
        back.value = quote("class vek::ImageSprite")
        back.bases = ["powerup_pictures.icon"]
        back.leaf("texture", "iface/powerups/back.png")
        for name in POWERUPS:
            rec = self.r["powerup"].get(name)
            if rec is None:
                fail(f"power-up '{name}' has no [powerup] record")
            where = f"{rec.origin}: [powerup.{name}]"
            self.need("talk", rec["hint"], where)
            p = node.child(name)
            p.leaf("hint", rec["hint"])
            label = rec["name"] or name.replace("_", " ").title()
            self.word(f"powerups.{name}", label, rec.origin)
            for n, level in enumerate(rec["levels"]):
                if not isinstance(level, dict) or not set(level) <= {"param1", "param2", "param3"}:
                    fail(f"{where}: a level is {{ param1 = ..., param2 = ..., param3 = ... }}")
                lv = p.child(f"level{n}")
                lv.mark = "level"
                for k in ("param1", "param2", "param3"):
                    lv.leaf(k, level.get(k, 0))
                picture = f"iface/powerups/{name}{n}.png"
                self.picture(picture, rec.origin, style="icon", size=[64, 64], label=f"{label} {n + 1}",
                             color=colour_of(name), symbol=label[:1])
                sprite = lv.child("sprite")
                sprite.value = quote("class vek::ImageSprite")
                sprite.bases = ["powerup_pictures.icon"]
                sprite.leaf("texture", picture)
                if rec["effect"]:
                    # The field shows the level's effect at the token: a timed
                    # sprite of the skins, which ends itself.
                    effect = lv.child("effect")
                    effect.value = quote("class vek::Sprite")
                    effect.bases = [rec["effect"]]
                else:
                    lv.leaf("effect", "")
                back_node = lv.child("back")
                back_node.value = quote("class vek::ImageSprite")
                back_node.bases = ["powerup_pictures.back"]
        extra = set(self.r["powerup"]) - set(POWERUPS)
        if extra:
            fail(f"[powerup] records {sorted(extra)} name no power-up")

    def build_spells(self):
        node = self.docs["game"].child("spells")
        for name, rec in sorted(self.r["spell"].items()):
            if name not in SPELLS:
                fail(f"{rec.origin}: [spell.{name}] is no spell ({SPELLS})")
            s = node.child(name)
            s.leaf("mana", rec["mana"])
            s.leaf("param1", rec["param1"])

    def build_kinds(self):
        node = self.docs["game"].child("kinds")
        node.comment = "The game kinds' numbers: the relaxed kind first, then the normal one."
        kinds = sorted(self.r["kind"].items(), key=lambda kv: kv[1]["order"])
        if [k for k, _ in kinds] != ["relaxed", "normal"]:
            fail("[kind] records must be relaxed (order 0) and normal (order 1)")
        for name, rec in kinds:
            k = node.child(name)
            for key in KIND_KEYS:
                k.leaf(key, rec[key])

    def build_cargo(self):
        node = self.docs["items"].child("items")
        for rid, rec in sorted(self.r["cargo"].items()):
            check_id(rid, rec)
            if rec["type"] not in CARGO_TYPES:
                fail(f"{rec.origin}: [cargo.{rid}] type '{rec['type']}' is none of {CARGO_TYPES}")
            c = node.child(rid)
            c.mark = "cargo"
            c.leaf("type", rec["type"])
            c.leaf("count", rec["count"])
            c.leaf("color", rec["color"])
            c.leaf("name", self.word(f"cargo.{rid}", rec["name"], rec.origin))
            c.leaf("desc", self.word(f"cargo.{rid}.desc", rec["desc"], rec.origin))
            # Without a sprite of its own, the token kind's node in the skins
            # gives it (checked once the skins are in).
            if rec["sprite"]:
                c.leaf("sprite", rec["sprite"])
            self.manifest.append(("cargo", rid, ""))

    def build_scenes(self):
        node = self.docs["game"].child("scenes")
        node.comment = "The story scenes, in order: their slides and music."
        scenes = sorted(self.r["scene"].items(), key=lambda kv: kv[1]["order"])
        for n, (sid, rec) in enumerate(scenes):
            if rec["order"] != n:
                fail(f"{rec.origin}: [scene.{sid}] order {rec['order']}: scenes number 0, 1, ...")
            s = node.child(sid)
            for i, slide in enumerate(rec["slides"]):
                if not isinstance(slide, dict) or not set(slide) <= {"caption", "text", "place"}:
                    fail(f"{rec.origin}: [scene.{sid}] a slide is {{ caption = ..., text = ..., place = ... }}")
                if slide.get("place", "snow") not in PLACES:
                    fail(f"{rec.origin}: [scene.{sid}] slide {i} place '{slide['place']}' is none of {sorted(PLACES)}")
                sl = s.child(f"slide{i}")
                sl.mark = "slide"
                sl.leaf("order", i)
                caption = slide.get("caption", f"Scene {n + 1}, slide {i + 1}")
                sprite, cap = self.story_slide(n, i, caption, slide.get("place", "snow"), rec.origin)
                sl.leaf("sprite", sprite)
                sl.leaf("cap", cap)
                sl.leaf("text", self.word(f"scenes.{sid}.s{i}", slide.get("text", caption),
                                          rec.origin))
            s.leaf("music", self.music_name(rec["music"], f"{rec.origin}: [scene.{sid}]"))

    def story_slide(self, scene, index, caption, place, origin):
        """A slide's picture and its cap, each a sprite with the variable
        "state" the scene screen sets. The slide reports "phase" 1 a while
        after it starts (state 0) and, once the player moves on (state 1),
        "swap" and then "phase" 3; the cap shows its caption strip from its
        state 1 on."""
        folder = f"story/{scene}"
        # The slide shows where the story is; its caption is the cap's to say.
        self.picture(f"{folder}/slide{index}.png", origin, style="place", size=[1024, 640], place=place,
                     seed=100 * (scene + 1) + index)
        slide = self.tree(f"{folder}/slide{index}.spr", origin, texture=f"{folder}/slide{index}.png",
                          size=[1024, 640], vars="state:3",
                          events=f"state=0:phase:1:{SLIDE_IN_MS} state=1:swap:0:{SLIDE_SWAP_MS} "
                                 f"state=1:phase:3:{SLIDE_OUT_MS}")
        self.picture(f"{folder}/cap{index}.png", origin, style="panel", size=[1024, 80], label=caption,
                     color="#202030")
        # The strip lies along the picture's foot, right above the scene
        # screen's text panel on the black band below.
        cap = self.tree(f"{folder}/cap{index}.spr", origin, size=[1024, 80], position=[0, 560],
                        vars="state:3", parts=[("strip", f"{folder}/cap{index}.png", (512, 40), (1024, 80),
                                                "state=1")])
        return slide, cap

    def build_pictures_and_fonts(self):
        for path, rec in sorted(self.r["picture"].items()):
            where = f"{rec.origin}: [picture.\"{path}\"]"
            if rec["style"] not in PICTURE_STYLES:
                fail(f"{where}: style '{rec['style']}' is none of {sorted(PICTURE_STYLES)}")
            size = rec["size"]
            if len(size) != 2 or not all(isinstance(v, int) and 0 < v <= 4096 for v in size):
                fail(f"{where}: size is [width, height] in pixels")
            keys = {k: rec[k] for k in ("style", "size", "label", "symbol", "kind", "variants",
                                         "states", "pattern", "index", "shape", "sign")
                    if rec[k] is not None}
            # An icon writes its label small under its symbol (by default the
            # label's first letter): a label that is the symbol shows twice.
            symbol = rec["symbol"] if rec["symbol"] is not None else rec["label"][:1]
            if rec["style"] == "icon" and rec["label"] and rec["label"] == symbol:
                fail(f"{where}: label {rec['label']!r} is drawn twice, as the symbol and under it; "
                     f"write it as symbol, with label = \"\"")
            keys["size"] = list(size)
            keys["color"] = colour_of(path, rec["color"])
            self.picture(path, rec.origin, **keys)
            unknown = set(rec["logic"]) - {"vars", "base_bit", "events"}
            if unknown:
                fail(f"{where}: logic has no key {sorted(unknown)[0]!r}; it takes vars, base_bit, events")
            if rec["logic"] and not rec["sprite"]:
                fail(f"{where}: logic is its sprite's: set sprite = true")
            # Pictures the code names as sprite files, not a skin.
            if rec["sprite"]:
                self.sprite_of(path, rec.origin, rec["logic"])
        for name, rec in sorted(self.r["font"].items()):
            check_id(name, rec)
            self.fonts[f"fonts/{name}.fnb"] = (rec.origin, {"size": rec["size"],
                                                            "face": rec["face"]})

    def build_trees(self):
        """Sprite files whose logic the code sets by name: each variable's
        states show or hide pictures laid on the sprite."""
        for path, rec in sorted(self.r["tree"].items()):
            where = f"{rec.origin}: [tree.\"{path}\"]"
            if not RES_NAME.match(path) or not path.endswith(".spr"):
                fail(f"{where}: a tree is a .spr resource name")
            keys = {"size": rec["size"]}
            if rec["texture"]:
                if rec["texture"] not in self.pictures:
                    fail(f"{where}: texture '{rec['texture']}' is no picture of the description")
                keys["texture"] = rec["texture"]
            keys["pivot"] = rec["pivot"] if rec["pivot"] is not None else [rec["size"][0] // 2, rec["size"][1] // 2]
            for key in ("position", "inherit", "base_bit"):
                if rec[key] is not None:
                    keys[key] = rec[key]
            states = {}
            for var in rec["vars"]:
                fields = var.split(":") if isinstance(var, str) else []
                if len(fields) not in (2, 3) or not BARE.match(fields[0]) or not fields[1].isdigit():
                    fail(f"{where}: variable {var!r} is no \"name:states\" or \"name:states:first,second,...\"")
                states[fields[0]] = int(fields[1])
            keys["vars"] = " ".join(rec["vars"])
            parts = []
            for part in rec["parts"]:
                if not isinstance(part, dict) or not {"name", "picture", "at", "size"} <= set(part) or \
                        not set(part) <= {"name", "picture", "at", "size", "when"}:
                    fail(f"{where}: a part is {{ name, picture, at = [x, y], size = [w, h], when }}")
                if part["picture"] not in self.pictures:
                    fail(f"{where} part '{part['name']}': picture '{part['picture']}' is no picture of the description")
                when = part.get("when", "-")
                for term in ([] if when == "-" else when.split(",")):
                    name, _, value = term.partition("=")
                    if name not in states or not value.isdigit() or int(value) >= states[name]:
                        fail(f"{where} part '{part['name']}': '{term}' is no state of its variables")
                parts.append((part["name"], part["picture"], tuple(part["at"]), tuple(part["size"]), when))
            if parts:
                keys["parts"] = parts
            if rec["events"]:
                keys["events"] = " ".join(rec["events"])
            self.tree(path, rec.origin, **keys)

    def build_skins(self):
        for document, tree, origin in self.skins:
            name = document
            if name.startswith("game/") and name.endswith(".sdt"):
                name = name[len("game/"):-len(".sdt")]
            if name not in self.docs:
                fail(f"{origin}: [skin.\"{document}\"] is none of the game's documents")
            merge_skin_tree(self.docs[name], tree, f"{origin}: [skin.\"{document}\"]")

    def check_cargo_sprites(self):
        items = self.docs["items"].children.get("items")
        for rid, rec in sorted(self.r["cargo"].items()):
            if "sprite" not in items.children[rid].children:
                fail(f"{rec.origin}: [cargo.{rid}] has no sprite, nor does the skin's items.{rid}")

    def check_text_references(self):
        """A child sprite's "{&name}" is asked of the control above it only
        through the sprites whose state it shares: an inherit without the
        state bit (32) leaves it unresolved on screen."""
        for name, doc in sorted(self.docs.items()):
            for node, path in all_nodes(doc, ""):
                text, inherit = node.children.get("text"), node.children.get("inherit")
                if node.mark != "child" or text is None or inherit is None or "{&" not in (text.value or ""):
                    continue
                if NUMBER.fullmatch(inherit.value or "") and not int(float(inherit.value)) & 32:
                    fail(f"{text.origin}: game/{name}.sdt {path} names data but its inherit "
                         f"{inherit.value} does not share the state with its control")

    def link_sprite_names(self):
        """A skin naming "x.spr" where a picture "x.png" is made gets that
        sprite file; any other resource name must be made here."""
        made = (set(self.pictures) | set(self.sprites) | set(self.scenes) | set(self.trees) | set(self.sounds) |
                set(self.fonts))
        for name, doc in self.docs.items():
            for text in all_values(doc):
                if NUMBER.fullmatch(text):
                    continue
                value = text[1:-1] if text.startswith('"') else text
                if not RES_NAME.match(value) or value.startswith("class "):
                    continue
                if value.endswith(".spr") and value[:-4] + ".png" in self.pictures:
                    if value not in self.sprites and value not in self.trees:
                        self.sprite_of(value[:-4] + ".png", f"game/{name}.sdt")
                    continue
                if value not in made and not value.endswith((".cur", ".sdt", ".map")):
                    fail(f"game/{name}.sdt names '{value}', which nothing makes")

    # -- output

    def documents(self):
        files = {}
        for name in GAME_DOCUMENTS:
            lines = [f"// Generated by tools/gen_content.py from tools/content: edit those.", ""]
            for child in self.docs[name].children.values():
                child.write(lines, 0)
                lines.append("")
            files[f"resources/files_mac/data/skin/game/{name}.sdt"] = "\n".join(lines)
            leaf_forms(self.docs[name], "", self.manifest)
        files["resources/files_mac/data/skin/game/field.sdt"] = (
            "// The match-3 field's own document: its settings live with the missions\n"
            "// and the pieces, so this one holds nothing yet.\n")
        return files

    def dictionary(self):
        tree = {}
        for key, (text, _) in self.words.items():
            node = tree
            for part in key.split("."):
                node = node.setdefault(part, {})
            node[""] = text
        lines = ['<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>',
                 "<!-- Generated by tools/gen_content.py from tools/content: edit those. -->",
                 "<Dictionary>"]

        def emit(name, node, indent):
            pad = "    " * indent
            kids = sorted((k, v) for k, v in node.items() if k)
            text = xml_text(node.get("", ""))
            if not kids:
                lines.append(f"{pad}<{name}>{text}</{name}>")
                return
            lines.append(f"{pad}<{name}>{text}")
            for k, v in kids:
                emit(k, v, indent + 1)
            lines.append(f"{pad}</{name}>")

        for k, v in sorted(tree.items()):
            emit(k, v, 1)
        lines.append("</Dictionary>")
        return "\n".join(lines) + "\n"

    def register(self):
        # The logo pictures are loaded and dropped by the start's own
        # sequence: listed, the start-up preload would load them again.
        by_type = {"vek::Texture": [(p, 0) for p in self.pictures if not p.startswith(LOGO_FOLDER)],
                   "vek::Sprite": [(p, 0) for p in list(self.sprites) + list(self.scenes) + list(self.trees)],
                   "vek::Sample": [(p, entry[2]) for p, entry in self.sounds.items()],
                   "vek::Font": [(p, 0) for p in self.fonts]}
        lines = ["// Generated by tools/gen_content.py from tools/content: edit those.",
                 "// The resources the game uses, by type: TYPE \"type name\", then one",
                 "// RES \"file name\" number line for each of them.", ""]
        for type_name in sorted(by_type):
            lines.append(f"TYPE {quote(type_name)}")
            for name, number_ in sorted(by_type[type_name]):
                lines.append(f"RES {quote('data/' + name)} {number_}")
            lines.append("")
        return "\n".join(lines)

    def config(self):
        lines = ["// Generated by tools/gen_content.py from tools/content: edit those."]
        for _, rec in sorted(self.r["config"].items()):
            for line in rec["lines"]:
                if not isinstance(line, str) or not re.match(r"^(SET|SELECT|//) ", line):
                    fail(f"{rec.origin}: configuration line {line!r} is no SET, SELECT or comment")
                lines.append(line)
        return "\n".join(lines) + "\n"

    def bake(self):
        lines = ["// Generated by tools/gen_content.py from tools/content: edit those.",
                 "// What tools/bake makes: a kind, the file under data/, its settings."]
        for path, (_, keys) in sorted(self.fonts.items()):
            lines.append(bake_line("font", path, keys))
        for path, (_, keys) in sorted(self.pictures.items()):
            lines.append(bake_line("picture", path, keys))
        for path, (_, keys) in sorted(self.sprites.items()):
            lines.append(bake_line("sprite", path, keys))
        for path, (_, keys) in sorted(self.scenes.items()):
            lines.append(bake_line("scene", path, keys))
        for path, (_, keys) in sorted(self.trees.items()):
            lines.append(bake_line("tree", path, keys))
        for path, (_, keys, _, kind) in sorted(self.sounds.items()):
            lines.append(bake_line(kind, path, keys))
        return "\n".join(lines) + "\n"

    def manifest_text(self):
        lines = ["# Generated by tools/gen_content.py: what the coverage test checks.",
                 "# kind id detail"]
        rows = list(self.manifest)
        rows += [("word", k, "") for k in self.words]
        rows += [("file", "data/" + p, "") for p in
                 list(self.pictures) + list(self.sprites) + list(self.scenes) + list(self.trees) +
                 list(self.sounds) +
                 list(self.fonts)]
        rows += [("document", f"skin/game/{d}.sdt", "") for d in GAME_DOCUMENTS]
        # Every id the description writes, so that a text can be told from one.
        rows += [("record", rid, kind) for kind, records in self.r.items() if kind != "skin"
                 for rid in records]
        for kind, rid, detail in sorted(set(rows)):
            lines.append(f"{kind} {rid} {detail}".rstrip())
        return "\n".join(lines) + "\n"


def all_values(node):
    for child in node.children.values():
        if child.value is not None:
            yield child.value
        yield from all_values(child)


def all_nodes(node, path):
    for child in node.children.values():
        cpath = f"{path}.{child.name}" if path else child.name
        yield child, cpath
        yield from all_nodes(child, cpath)


def bake_line(kind, path, keys):
    parts = [kind, quote(path)]
    for key, value in keys.items():
        if isinstance(value, list):
            parts += [key, quote("(" + ", ".join(number(v) for v in value) + ")")]
        elif isinstance(value, str):
            parts += [key, value if BARE.match(value) else quote(value)]
        else:
            parts += [key, number(value)]
    return " ".join(parts)


def xml_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def check_id(rid, rec):
    if not ID.match(rid):
        fail(f"{rec.origin}: [{rec.kind}.{rid}] an id is letters, digits and '_'")


def int_id(key, rec):
    if not re.fullmatch(r"[1-9][0-9]*", key):
        fail(f"{rec.origin}: [{rec.kind}.{key}] the id is a number")
    return int(key)


def location_zones(records, room):
    rec = records["location"].get(str(room))
    return set(rec["zones"]) if rec else set()


def map_band(ids, flags):
    """A band's rooms and map flags about its middle x = 0: the rooms down
    the band, in single file where they fit, else turning about left and
    right of the middle; a room's flags beside it, in turn outward and
    inward (left and right in single file), further out when more come.
    Gives (rooms [(id, x, y)], flags [(name, looks, x, y, room)], left, right)."""
    top, bottom = MAP_ROWS
    count = len(ids)
    pitch = min(110, (bottom - top) // max(1, count - 1))
    single = pitch >= MAP_ROOM + MAP_GAP
    near = MAP_ROOM // 2 + MAP_GAP + MAP_FLAG // 2
    rooms, marks = [], []
    for row, rid in enumerate(ids):
        y = top + row * pitch
        outward = -1 if single or row % 2 == 0 else 1
        x = 0 if single else outward * (MAP_ROOM + MAP_GAP) // 2
        rooms.append((rid, x, y))
        for k, (name, looks) in enumerate(flags.get(rid, [])):
            side = outward if k % 2 == 0 else -outward
            marks.append((name, looks, x + side * (near + (k // 2) * (MAP_FLAG + MAP_GAP)), y, rid))
    edges = [(x, MAP_ROOM) for _, x, _ in rooms] + [(x, MAP_FLAG) for _, _, x, _, _ in marks]
    left = min((x - side // 2 for x, side in edges), default=0)
    right = max((x + side // 2 for x, side in edges), default=0)
    return rooms, marks, left, right


def check_map_boxes(origin, boxes, height):
    """Every room (its picture and the mark over it) and every map flag
    stands apart from the others, inside its band: (what, x, y, side,
    band left, band width), centred squares."""
    for n, (what, x, y, side, band_left, band_width) in enumerate(boxes):
        half = side // 2
        if x - half < band_left or x + half > band_left + band_width or y - half < 0 or y + half > height:
            fail(f"{origin}: {what} at ({x}, {y}) leaves its band")
        for other, ox, oy, oside, _, _ in boxes[:n]:
            reach = (side + oside) // 2
            if abs(x - ox) < reach and abs(y - oy) < reach:
                fail(f"{origin}: {what} at ({x}, {y}) overlaps {other} at ({ox}, {oy})")


def walkthrough_text(records, path):
    """The steps as lines of nine '|'-separated fields: action, room (0 for
    none), zone, thing, thing2, goods, reply (0 for none), name, and the
    area of the room (empty without one), by which the test knows where
    the story leaves an area."""
    if not path.exists():
        return ""
    try:
        with open(path, "rb") as f:
            data = tomllib.load(f)
    except tomllib.TOMLDecodeError as e:
        fail(f"{WALKTHROUGH}: {e}")
    unknown = set(data) - {"step"}
    if unknown:
        fail(f"{WALKTHROUGH}: unknown table {sorted(unknown)[0]}")
    every_zone = set()
    for rid in records["location"]:
        every_zone |= location_zones(records, rid)
    lines = []
    for n, step in enumerate(data.get("step", []), 1):
        name = step.get("name", f"step {n}")
        where = f"{WALKTHROUGH}: {name}"
        for key, value in step.items():
            if key not in STEP_KEYS:
                fail(f"{where}: unknown key {key}")
            if not isinstance(value, STEP_KEYS[key]) or isinstance(value, bool):
                fail(f"{where}: {key} has the wrong type")
        action = step.get("action")
        if action not in STEP_NEEDS:
            fail(f"{where}: unknown action {action!r}")
        for key in STEP_NEEDS[action]:
            if key not in step:
                fail(f"{where}: {action} needs {key}")
        if "|" in name or "\n" in name:
            fail(f"{where}: a name holds no '|' or line break")
        room = step.get("room", 0)
        if room and str(room) not in records["room"]:
            fail(f"{where}: unknown room {room}")
        zone = step.get("zone", "")
        if zone:
            known = location_zones(records, room) if room else every_zone
            if zone not in known:
                fail(f"{where}: unknown zone {zone}" + (f" of room {room}" if room else ""))
        for key in ("thing", "thing2"):
            if key in step and step[key] not in records["thing"]:
                fail(f"{where}: unknown thing {step[key]}")
        goods = step.get("goods", "")
        if goods and goods not in location_zones(records, STORE_ROOM):
            fail(f"{where}: unknown goods {goods}")
        fields = [action, str(room), zone, step.get("thing", ""), step.get("thing2", ""), goods,
                  str(step.get("reply", 0)), name,
                  (records["room"][str(room)].v.get("area") or "") if room else ""]
        lines.append("|".join(fields) + "\n")
    return "".join(lines)


def generate(content=CONTENT):
    records, skins = load_description(content)
    gen = Generator(records, skins)
    gen.build()
    files = gen.documents()
    files["resources/files_mac/skin/main/dic.xml"] = gen.dictionary()
    files["resources/files_mac/default.reg"] = gen.register()
    files["resources/files_mac/default.cfg"] = gen.config()
    files["resources/bake/content.bake"] = gen.bake()
    files["resources/bake/maps.txt"] = gen.boards
    files["tests/data/content/manifest.txt"] = gen.manifest_text()
    walk = walkthrough_text(records, content / WALKTHROUGH)
    if walk:
        files["tests/data/story/walkthrough.txt"] = walk
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="fail when a written file differs from what the description gives")
    parser.add_argument("--root", type=pathlib.Path, default=ROOT,
                        help="the tree the files are written to or checked in")
    args = parser.parse_args()
    try:
        files = generate()
    except ContentError as e:
        print(f"gen_content: {e}", file=sys.stderr)
        return 1
    stale = []
    for rel, text in sorted(files.items()):
        path = args.root / rel
        data = text.encode("utf-8")
        if path.exists() and path.read_bytes() == data:
            continue
        if args.check:
            stale.append(rel)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    if stale:
        print("gen_content: these files differ from the description; run "
              "python3 tools/gen_content.py and commit them:", file=sys.stderr)
        for rel in stale:
            print(f"  {rel}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
