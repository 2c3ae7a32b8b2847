"""The content generator on small descriptions: what it makes of records,
and the mistakes in a description it stops on."""
import pathlib
import tempfile
import textwrap
import unittest

import gen_content

# The sections every description needs.
BASE = textwrap.dedent("""
    [powerup.hammer]
    levels = [ { param1 = 10 } ]
    [powerup.clock]
    levels = [ { param1 = 10 } ]
    [powerup.bomb]
    levels = [ { param1 = 10 }, { param1 = 20 } ]
    [powerup.nippers]
    levels = [ { param1 = 10 } ]
    [powerup.shocker]
    levels = [ { param1 = 10 } ]
    [powerup.frog]
    levels = [ { param1 = 10 } ]
    [powerup.relax_clock]
    levels = [ { param1 = 10 } ]
""") + "".join(
    f"[kind.{name}]\norder = {order}\n" + "".join(f"{key} = {n}\n" for n, key in enumerate(gen_content.KIND_KEYS))
    for order, name in enumerate(["relaxed", "normal"]))


def generate(*files, base=BASE):
    """The generated files of a description made of the base and the texts."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "base.toml").write_text(base)
        for n, text in enumerate(files):
            (root / f"f{n}.toml").write_text(textwrap.dedent(text))
        return gen_content.generate(root)


def document(files, name):
    return files[f"resources/files_mac/data/skin/game/{name}.sdt"]


class Records(unittest.TestCase):
    def test_a_talk_leaves_its_texts_to_the_pages_words(self):
        files = generate("""
            [speaker.shaman]
            name = "Shaman"
            align = "right"
            [talk.hello]
            speaker = "shaman"
            context = "The shaman says hello."
            pages = 3
            words = ["Hello.", "Welcome to my hut.", "Sit by the fire."]
        """)
        talks = document(files, "talks")
        self.assertEqual(talks.count("<phrase>"), 3)
        self.assertIn('text ""', talks)
        self.assertIn('sprite "talks/shaman.spr"', talks)
        self.assertIn('picture ""', talks)
        self.assertIn("align right", talks)
        dic = files["resources/files_mac/skin/main/dic.xml"]
        # The first page's word holds the later pages' words.
        self.assertIn("<hello>Hello.", dic)
        self.assertIn("<p1>Welcome to my hut.</p1>", dic)
        self.assertIn("<p2>Sit by the fire.</p2>", dic)
        bake = files["resources/bake/content.bake"]
        self.assertIn('picture "talks/shaman.png" style portrait', bake)
        # Right-aligned, the face's pivot is its left edge, where the balloon ends.
        self.assertIn('sprite "talks/shaman.spr" texture "talks/shaman.png" size "(160, 200)" pivot "(0, 0)"', bake)
        self.assertIn("y 136", talks)

    def test_a_talk_placed_lower_stands_there_on_every_page(self):
        talks = document(generate("""
            [talk.low]
            context = "Something said below the board's top rows."
            pages = 2
            words = ["One.", "Two."]
            y = 300
        """), "talks")
        self.assertEqual(talks.count("y 300"), 2)
        self.assertNotIn("y 136", talks)

    def test_a_speaker_with_a_look_is_portrayed_as_the_scene_draws_them(self):
        files = generate("""
            [room.90]
            name = "Hut"
            level = 0
            area = "shaman"
            location = true
            [location.90.zones]
            shaman = 1
            [location.90.look]
            shaman = { shape = "figure", at = [520, 470], size = [130, 230], color = "#6a4a8a" }
            [speaker.shaman]
            name = "Shaman"
            look = "90.shaman"
        """)
        bake = files["resources/bake/content.bake"]
        self.assertIn('picture "talks/shaman.png" style portrait size "(160, 200)" label Shaman shape figure '
                      'color "#6a4a8a"', bake)
        self.assertIn('picture "locations/loc90/parts/shaman.png" style thing size "(130, 230)" shape figure '
                      'color "#6a4a8a"', bake)

    def test_missions_go_under_their_rooms(self):
        files = generate("""
            [music.match]
            [room.2]
            name = "Forest"
            level = 1
            links = [3]
            [room.3]
            name = "River"
            level = 1
            [room.5]
            name = "Cave"
            level = 2
            [link.gate]
            rooms = [5, 2]
            tag = "gate_open"
            [mission.2]
            factors = { gold = 5, gems = 16 }
            [mission.203]
        """)
        missions = document(files, "missions")
        room2 = missions[missions.index("room2 <room>"):missions.index("room3 <room>")]
        self.assertIn("\n    mission\n", room2)
        self.assertIn("3 <mission>", room2)
        self.assertIn('factors "{ gold , 5 gems , 16 }"', room2)
        self.assertIn('factors "{ }"', room2)
        self.assertIn('link0 <link> "(2, 3)"', missions)
        self.assertIn('link1 <link> "(2, 5)"', missions)
        # A room's place is its picture on the map picture, not a key of its own.
        self.assertNotIn("position", room2)
        self.assertIn(" room5:map/rooms/room5.png:", files["resources/bake/content.bake"])
        manifest = files["tests/data/content/manifest.txt"]
        self.assertIn("taglink 5-2 gate_open", manifest)

    def test_the_map_picture_lays_rooms_in_their_areas_band_with_their_flags_beside(self):
        files = generate("""
            [room.1]
            name = "Pass"
            level = 1
            area = "outside"
            sign = "heap"
            [room.2]
            name = "Stone"
            level = 1
            area = "outside"
            [room.8]
            name = "Crossroads"
            level = 0
            area = "common"
            [room.10]
            name = "Catacombs"
            level = 2
            area = "caves"
            [room.20]
            name = "Nowhere"
            level = 2
            [mapflag.stone_2_f]
            room = 2
            looks = ["stone", "glow"]
            [mapflag.gate_2_f]
            room = 2
            states = 3
            looks = ["gate", "gate_open", "none"]
        """)
        bake = files["resources/bake/content.bake"]
        line = next(l for l in bake.splitlines() if l.startswith('tree "map/map.spr"'))
        parts = {}
        for word in line.split(' parts "')[1].split('"')[0].split():
            name, picture, x, y, w, h, when = word.split(":")
            parent, _, name = name.rpartition("/")
            parts[name] = (int(x), int(y), when, int(w), parent)
        # The village's band first, then the outside's, the caves'; a room of
        # no band's area stands in the first.
        self.assertLess(parts["room8"][0], parts["room1"][0])
        self.assertLess(parts["room1"][0], parts["room10"][0])
        self.assertLess(parts["room20"][0], parts["room1"][0])
        # Down the band.
        self.assertGreater(parts["room2"][1], parts["room1"][1])
        # A state picture per state of each flag, level with its room, the
        # two flags on either side of it, clear of the room's picture.
        self.assertEqual(parts["gate_2_f_2"][2], "gate_2_f=2")
        room_x, room_y, _, room_side, _ = parts["room2"]
        for flag in ("stone_2_f", "gate_2_f"):
            for v in range(2):
                x, y, _, side, parent = parts[f"{flag}_{v}"]
                # Hung under its room, so that a room not yet found hides them.
                self.assertEqual(parent, "room2")
                self.assertEqual(y, room_y)
                self.assertGreaterEqual(abs(x - room_x), (room_side + side) // 2)
        self.assertLess((parts["gate_2_f_0"][0] - room_x) * (parts["stone_2_f_0"][0] - room_x), 0)
        self.assertIn('vars "gate_2_f:3 stone_2_f:2"', line)
        # Each state drawn as its look, the room as its sign with its name.
        self.assertIn('picture "map/flags/gate_2_f_1.png" style thing size "(40, 40)" shape gate_open', bake)
        self.assertIn('picture "map/flags/gate_2_f_2.png" style thing size "(40, 40)" shape none', bake)
        self.assertIn('picture "map/rooms/room1.png" style thing size "(80, 80)" shape heap label Pass', bake)
        self.assertIn('picture "map/rooms/room2.png" style thing size "(80, 80)" shape pillar label Stone', bake)
        manifest = files["tests/data/content/manifest.txt"]
        self.assertIn("mapvar gate_2_f 3", manifest)
        self.assertIn("file data/map/map.spr", manifest)
        self.assertIn('RES "data/map/mark.spr" 0', files["resources/files_mac/default.reg"])

    def test_a_story_slide_is_a_picture_with_its_phases_and_a_cap_with_its_caption(self):
        files = generate("""
            [scene.opening]
            order = 0
            slides = [ { caption = "Long ago", text = "A village." }, { caption = "Storm", place = "hut" } ]
        """)
        bake = files["resources/bake/content.bake"]
        for text in ['tree "story/0/slide1.spr" texture "story/0/slide1.png" size "(1024, 640)" vars "state:3"'
                     ' events "state=0:phase:1:',
                     " state=1:swap:0:",
                     'tree "story/0/cap0.spr" size "(1024, 80)"',
                     'parts "strip:story/0/cap0.png:512:40:1024:80:state=1"',
                     'picture "story/0/cap0.png" style panel size "(1024, 80)" label "Long ago"',
                     # The slide is a place, the caption left to its cap.
                     'picture "story/0/slide0.png" style place size "(1024, 640)" place snow seed 100\n',
                     'picture "story/0/slide1.png" style place size "(1024, 640)" place hut seed 101\n']:
            self.assertIn(text, bake)
        # The slide and its cap are the trees, not plain pictures' sprites.
        self.assertNotIn('sprite "story/0/', bake)
        game = document(files, "game")
        self.assertIn('sprite "story/0/slide0.spr"', game)
        self.assertIn('cap "story/0/cap1.spr"', game)
        self.assertIn('text "{#scenes.opening.s1}"', game)
        self.assertIn("<s1>Storm</s1>", files["resources/files_mac/skin/main/dic.xml"])

    def test_a_board_takes_its_missions_rules_and_keeps_its_order(self):
        files = generate("""
            [music.match]
            [music.fight]
            [room.1]
            name = "Hall"
            level = 1
            [mission.100]
            rules = "fight"
            [mission.1]
            rules = "trail"
            prizes = [ { event = "e" } ]
            [map.100]
            size = [3, 3]
            [map.1]
            size = [3, 2]
            time = 90
            kinds = 6
            holes = ["#..", "..."]
            plates = ["...", "12."]
            prizes = [[2, 0]]
            road = [[0, 1], [1, 1]]
        """)
        self.assertEqual(files["resources/bake/maps.txt"].splitlines()[2:], [
            "map 1", "rules trail", "size 3 2", "time 90000", "kinds 6",
            "holes #.. ...", "plates ... 12.", "prizes 2 0", "road 0 1 1 1", "end",
            "map 100", "rules fight", "size 3 3", "time 240000", "kinds 5", "end"])
        self.assertIn("map 1 trail", files["tests/data/content/manifest.txt"])

    def test_a_described_location_gets_its_scene_in_place_of_the_stand_in(self):
        files = generate("""
            [room.1]
            name = "Snowy pass"
            level = 1
            location = true
            [room.2]
            name = "Forest"
            level = 1
            location = true
            [location.1]
            zones = { troll = 2, pass10 = 1 }
            vars = { troll = 2, snow = 3 }
            texts = [ "cost_p1" ]
            [font.sans20]
            size = 20
        """)
        bake = files["resources/bake/content.bake"]
        self.assertIn('scene "locations/loc1/scene.spr" backdrop "locations/loc1/back.png" size "(1024, 768)"'
                      ' parts "locations/loc1/parts" zones "troll pass10" vars "troll:2 snow:3"', bake)
        self.assertIn('texts cost_p1 font "fonts/sans20.fnb"', bake)
        self.assertIn('picture "locations/loc1/back.png" style backdrop size "(1024, 768)" label "Snowy pass"', bake)
        self.assertIn('picture "locations/loc1/parts/pass10.png" style panel', bake)
        # Each state of a variable is drawn in its own colour.
        shades = {line.split(" color ")[1] for line in bake.splitlines() if "parts/snow_" in line}
        self.assertEqual(len(shades), 3)
        self.assertNotIn("locations/loc1/scene.png", bake)
        # The room without a description keeps its stand-in.
        self.assertIn('picture "locations/loc2/scene.png" style scene', bake)
        self.assertIn('sprite "locations/loc1/scene.spr"', document(files, "missions"))
        self.assertIn('RES "data/locations/loc1/scene.spr" 0', files["resources/files_mac/default.reg"])
        manifest = files["tests/data/content/manifest.txt"]
        for row in ["zone 1.troll 2", "zone 1.pass10 1", "scenevar 1.troll 2", "scenevar 1.snow 3", "scenetext 1.cost_p1",
                    "file data/locations/loc1/scene.spr"]:
            self.assertIn(row + "\n", manifest)

    LOOKED = """
        [room.1]
        name = "Snowy pass"
        level = 1
        location = true
        area = "caves"
        [location.1]
        zones = { troll = 2, bag = 1 }
        vars = { troll = 2, zoom = 2 }
        zooms = { zoom = ["bag"] }
        [location.1.look]
        troll = { shape = "spirit", at = [600, 400], size = [120, 200] }
        troll_0 = { shape = "glow", zone = "troll", color = "#ff4020" }
        troll_1 = { shape = "none", zone = "troll" }
        zoom_0 = { shape = "none", at = [20, 20], size = [8, 8] }
        zoom_1 = { shape = "none", at = [20, 20], size = [8, 8] }
        zoom_view = { shape = "panel", at = [512, 380], size = [900, 400] }
        bag = { shape = "basket", at = [300, 380], size = [80, 60], label = "Bag" }
    """

    def test_a_location_with_looks_is_a_drawn_place_with_its_things_in_place(self):
        bake = generate(self.LOOKED)["resources/bake/content.bake"]
        # The caves' place, by the room's area, varied by the room.
        self.assertIn('picture "locations/loc1/back.png" style place size "(1024, 768)" place cave seed 1', bake)
        self.assertIn('picture "locations/loc1/parts/troll.png" style thing size "(120, 200)" shape spirit', bake)
        self.assertIn('picture "locations/loc1/parts/bag.png" style thing size "(80, 60)" shape basket label Bag',
                      bake)
        # A state about a zone takes the zone's place.
        self.assertIn('picture "locations/loc1/parts/troll_0.png" style thing size "(120, 200)" shape glow'
                      ' color "#ff4020"', bake)
        self.assertIn('places "troll:600:400:120:200 bag:300:380:80:60 troll_0:600:400:120:200'
                      ' troll_1:600:400:120:200 zoom_0:20:20:8:8 zoom_1:20:20:8:8 zoom_view:512:380:900:400"', bake)
        self.assertNotIn("label \"troll", bake)

    def test_a_location_s_looks_must_be_whole_and_on_the_scene(self):
        cases = [
            ("a part without its look", ("bag = { shape",), "part 'bag' has no look"),
            ("an unknown shape", ('shape = "basket"', 'shape = "sack"'), "none of the baker's shapes"),
            ("off the scene", ("at = [300, 380]", "at = [1000, 380]"), "on the scene"),
            ("a look of no part", ("zoom_view = {", "zoom_vue = {"), "look 'zoom_vue' is none of the scene's parts"),
            ("a zone and a place", ('zone = "troll", color', 'zone = "troll", at = [1, 1], color'),
             "zone names a zone"),
            ("an unknown key", ('label = "Bag"', 'caption = "Bag"'), "has keys ['caption']"),
            ("an unknown place", ("zones = { troll", 'place = "moon"\n        zones = { troll'), "place 'moon'"),
            ("a room of no area", ('area = "caves"', 'area = "ui"'), None),
        ]
        for name, (old, *new), message in cases:
            with self.subTest(name):
                text = self.LOOKED
                if new:
                    text = text.replace(old, new[0])
                else:
                    text = "\n".join(line for line in text.splitlines() if old not in line)
                if message is None:
                    # An area without a place of its own stands in the snow.
                    self.assertIn("place snow", generate(text)["resources/bake/content.bake"])
                    continue
                with self.assertRaises(gen_content.ContentError) as caught:
                    generate(text)
                self.assertIn(message, str(caught.exception))

    def test_an_empty_section_keeps_its_braces(self):
        # A bare name would read the next line's name as its value.
        game = document(generate(), "game")
        self.assertIn("spells\n{\n}", game)

    def test_skin_trees_take_their_shape_from_underscored_keys(self):
        files = generate("""
            [picture."iface/ok.png"]
            size = [64, 32]
            style = "button"
            [skin."game/dialogs.sdt".dialogs.ok]
            _base = "button"
            _mark = "button"
            _comment = "The OK button."
            sprite = "iface/ok.spr"
            size = [64, 32]
            caption = "{#ui.ok}"
            hidden = false
            tint = [1, 0.5, 0.25]
            alpha = 0.5
            [skin."game/dialogs.sdt".dialogs.ok.label]
            _value = "class vek::TextSprite"
            x = 3
        """)
        dialogs = document(files, "dialogs")
        self.assertIn("  // The OK button.\n  ok <button> : button\n", dialogs)
        self.assertIn('    size "(64, 32)"\n', dialogs)
        self.assertIn("    hidden false\n", dialogs)
        self.assertIn('    label "class vek::TextSprite"\n    {\n      x 3\n', dialogs)
        self.assertIn('sprite "iface/ok.spr" texture "iface/ok.png"',
                      files["resources/bake/content.bake"])
        manifest = files["tests/data/content/manifest.txt"]
        self.assertIn("key dialogs.ok.size vector", manifest)
        self.assertIn("key dialogs.ok.hidden bool", manifest)
        self.assertIn("key dialogs.ok.tint colour", manifest)
        self.assertIn("key dialogs.ok.alpha float", manifest)
        self.assertIn("key dialogs.ok.label.x int", manifest)

    def test_a_power_up_effect_is_a_sprite_on_its_skin_node(self):
        base = BASE.replace("[powerup.bomb]\n", '[powerup.bomb]\neffect = "effects.blast"\n')
        game = document(generate(base=base), "game")
        bomb = game[game.index("  bomb\n"):game.index("  nippers\n")]
        self.assertEqual(bomb.count('effect "class vek::Sprite" : effects.blast'), 2)
        self.assertIn('effect ""', game[game.index("  hammer\n"):game.index("  clock\n")])

    def test_a_pictures_logic_goes_to_its_sprite(self):
        bake = generate("""
            [picture."field/box.png"]
            size = [48, 48]
            style = "icon"
            sprite = true
            logic = { vars = "state:2", base_bit = 8, events = "open:state=1:600" }
        """)["resources/bake/content.bake"]
        self.assertIn('sprite "field/box.spr" texture "field/box.png" size "(48, 48)" pivot "(24, 24)" '
                      'vars "state:2" base_bit 8 events "open:state=1:600"', bake)

    def test_a_tree_is_a_sprite_file_with_its_variables_parts_and_events(self):
        bake = generate("""
            [picture."f/a.png"]
            size = [20, 20]
            style = "ring"
            [picture."f/b.png"]
            size = [10, 10]
            style = "ring"
            [tree."f/t.spr"]
            size = [40, 20]
            texture = "f/a.png"
            position = [5, 6]
            base_bit = 8
            vars = ["shield:3:off,idle,up", "aura:2"]
            parts = [ { name = "ring", picture = "f/b.png", at = [10, 12], size = [10, 10], when = "shield=1,aura=1" },
                      { name = "back", picture = "f/b.png", at = [1, 2], size = [3, 4] } ]
            events = ["shield=2:shield:1:300"]
        """)["resources/bake/content.bake"]
        self.assertIn('tree "f/t.spr" size "(40, 20)" texture "f/a.png" pivot "(20, 10)" position "(5, 6)" '
                      'base_bit 8 vars "shield:3:off,idle,up aura:2" '
                      'parts "ring:f/b.png:10:12:10:10:shield=1,aura=1 back:f/b.png:1:2:3:4:-" '
                      'events "shield=2:shield:1:300"', bake)

    def test_a_logo_picture_is_baked_and_listed_but_left_out_of_the_register(self):
        files = generate("""
            [picture."iface/logo/logo1.jpg"]
            size = [1024, 768]
            style = "logo"
            label = "Quorvale"
            [picture."iface/title/logo.png"]
            size = [64, 64]
            style = "icon"
        """)
        self.assertIn('picture "iface/logo/logo1.jpg" style logo', files["resources/bake/content.bake"])
        self.assertIn("file data/iface/logo/logo1.jpg", files["tests/data/content/manifest.txt"])
        register = files["resources/files_mac/default.reg"]
        self.assertNotIn("iface/logo/", register)
        self.assertIn('RES "data/iface/title/logo.png" 0', register)

    def test_the_manifest_names_every_record_and_reply_by_its_id(self):
        files = generate("""
            [thing.knife]
            name = "Knife"
            desc = "Sharp."
            [talk.ask]
            context = "The game asks."
            words = ["Shall we?"]
            replies = [ { id = "go_on", text = "Go on" } ]
            [link.gate_open]
            rooms = [3, 5]
            tag = "quest3_gate_open"
            [room.3]
            name = "Gate"
            level = 1
            [room.5]
            name = "Yard"
            level = 1
        """)
        manifest = files["tests/data/content/manifest.txt"]
        for row in ["record knife thing", "record ask talk", "record gate_open link", "record 3 room",
                    "record hammer powerup", "reply ask go_on"]:
            self.assertIn(row + "\n", manifest)

    def test_the_same_description_gives_the_same_bytes(self):
        text = """
            [thing.knife]
            name = "Knife"
            desc = "Sharp."
            [sound.click]
            area = "ui"
            [task.find]
            text = "Find it."
        """
        self.assertEqual(generate(text), generate(text))


class Mistakes(unittest.TestCase):
    CASES = [
        ("a tree's unknown picture", ["[tree.\"t.spr\"]\nsize = [4, 4]\ntexture = 'x.png'\n"],
         "texture 'x.png' is no picture"),
        ("a tree's bad variable", ["[tree.\"t.spr\"]\nsize = [4, 4]\nvars = ['a']\n"],
         "variable 'a' is no"),
        ("a tree part's missing state",
         ["[picture.\"p.png\"]\nsize = [4, 4]\nstyle = 'ring'\n"
          "[tree.\"t.spr\"]\nsize = [4, 4]\nvars = ['a:2']\n"
          "parts = [ { name = 'p', picture = 'p.png', at = [1, 1], size = [2, 2], when = 'a=2' } ]\n"],
         "'a=2' is no state"),
        ("an id twice", ["[task.a]\ntext = 'x'\n", "[task.a]\ntext = 'y'\n"], "already written"),
        ("an unknown key", ["[task.a]\ntext = 'x'\ncolour = 1\n"], "unknown key 'colour'"),
        ("an unknown kind", ["[tasks.a]\ntext = 'x'\n"], "unknown record kind"),
        ("a missing key", ["[thing.a]\nname = 'x'\n"], "'desc' is missing"),
        ("a wrong type", ["[thing.a]\nname = 'x'\ndesc = 'y'\ncomponents = 'two'\n"],
         "'components' must be int"),
        ("a bool for an int", ["[thing.a]\nname = 'x'\ndesc = 'y'\ncomponents = true\n"],
         "'components' must be int"),
        ("a talk's missing speaker", ["[talk.a]\ncontext = 'x'\nwords = ['x']\nspeaker = 'nobody'\n"],
         "speaker 'nobody'"),
        ("a talk's missing sound", ["[talk.a]\ncontext = 'x'\nwords = ['x']\nsound = 'bang'\n"],
         "sound 'bang'"),
        ("a speaker's look of no scene", ["[speaker.a]\nname = 'A'\nlook = '90.a'\n"],
         "look '90.a' is no drawn part"),
        ("a slide's unknown place", ["[scene.a]\norder = 0\nslides = [ { caption = 'x', place = 'moon' } ]\n"],
         "place 'moon'"),
        ("a talk without its words", ["[talk.a]\ncontext = 'x'\n"], "'words' is missing"),
        ("a talk saying a page twice",
         ["[talk.a]\ncontext = 'x'\npages = 2\nwords = ['Hello.', 'Hello.']\n"], "say the same"),
        ("words for other pages", ["[talk.a]\ncontext = 'x'\npages = 2\nwords = ['one']\n"],
         "1 words for 2 pages"),
        ("a talk in the screen's lower half", ["[talk.a]\ncontext = 'x'\nwords = ['x']\ny = 384\n"],
         "y 384 is not in the screen's upper half"),
        ("a mission without its room", ["[mission.502]\n"], "room 5"),
        ("a link to no room", ["[room.1]\nname = 'x'\nlevel = 1\nlinks = [9]\n"], "room 9"),
        ("a room's missing music", ["[room.1]\nname = 'x'\nlevel = 1\nmusic = 'song'\n"],
         "music 'song'"),
        ("a skin naming nothing made",
         ["[skin.\"game/frames.sdt\".frames.title]\nsprite = 'iface/none.spr'\n"],
         "nothing makes"),
        ("a document the game lacks", ["[skin.\"game/extra.sdt\".x]\ny = 1\n"],
         "none of the game's documents"),
        ("a word written twice apart", ["[word.'a.b']\ntext = 'x'\n",
                                        "[thing.b]\nname = 'y'\ndesc = 'z'\n[word.'things.b']\ntext = 'q'\n"],
         "already written"),
        ("a talk variable not declared",
         ["[talk.a]\ncontext = 'x'\nwords = ['It costs {&cost}.']\n"], "vars says []"),
        ("a declared variable no word names",
         ["[talk.a]\ncontext = 'x'\nwords = ['x']\nvars = ['cost']\n"], "vars says ['cost']"),
        ("a cargo kind without a sprite anywhere",
         ["[cargo.coin]\ntype = 'gold'\nname = 'Coin'\ndesc = 'x'\n"], "has no sprite"),
        ("a node's value written twice",
         ["[cargo.coin]\ntype = 'gold'\nname = 'Coin'\ndesc = 'x'\nsprite = 'a.spr'\n"
          "[skin.\"game/items.sdt\".items.coin.sprite]\n_value = 'class vek::Sprite'\n"],
         "value is written twice"),
        ("a pair of rooms gated twice",
         ["[room.1]\nname = 'x'\nlevel = 1\n[room.2]\nname = 'y'\nlevel = 1\n"
          "[link.a]\nrooms = [1, 2]\ntag = 't'\n[link.b]\nrooms = [2, 1]\ntag = 't'\n"],
         "linked by [link.a] already"),
        ("an id with a dot", ["[task.'a.b']\ntext = 'x'\n"], "letters, digits"),
        ("a child's data text that cannot reach its control",
         ["[skin.\"game/frames.sdt\".frames.title.sprite.count]\n_mark = 'child'\ninherit = 16\n"
          "text = '{&count}'\n"], "does not share the state"),
        ("a board without its mission", ["[map.3]\nsize = [4, 4]\n"], "no [mission.3]"),
        ("a board's box missing", ["[music.match]\n[room.2]\nname = 'x'\nlevel = 1\n[mission.2]\nprizes = [{ event = 'e' }]\n[map.2]\nsize = [4, 4]\n"], "0 prize boxes for the mission's 1"),
        ("a mask row too short", ["[music.match]\n[room.2]\nname = 'x'\nlevel = 1\n[mission.2]\nprizes = [{ event = 'e' }]\n[map.2]\nsize = [2, 2]\nprizes = [[0, 0]]\nplates = ['..', '.']\n"],
         "plates is 2 rows of 2"),
        ("a blank in a mask", ["[music.match]\n[room.2]\nname = 'x'\nlevel = 1\n[mission.2]\nprizes = [{ event = 'e' }]\n[map.2]\nsize = [2, 1]\nprizes = [[0, 0]]\ngloom = ['. ']\n"],
         "gloom is 1 rows of 2"),
        ("a cell that is no pair", ["[music.match]\n[room.2]\nname = 'x'\nlevel = 1\n[mission.2]\nprizes = [{ event = 'e' }]\n[map.2]\nsize = [2, 2]\nprizes = [[0, 0, 1]]\n"],
         "prizes is a list of [x, y]"),
        ("a board's token kind unknown", ["[music.match]\n[room.2]\nname = 'x'\nlevel = 1\n[mission.2]\n[map.2]\nsize = [2, 2]\ntokens = ['nothing']\n"],
         "cargo 'nothing' has no [cargo] record"),
        ("a board's power-up level out of reach", ["[music.match]\n[room.2]\nname = 'x'\nlevel = 1\n[mission.2]\n[map.2]\nsize = [2, 2]\npowerups = { bomb = 3 }\n"],
         "power-up bomb at level 3"),
        ("a board too large", ["[music.match]\n[room.2]\nname = 'x'\nlevel = 1\n[mission.2]\nprizes = [{ event = 'e' }]\n[map.2]\nsize = [65, 2]\n"], "each 1 to 64"),
        ("a map flag by no room", ["[mapflag.a_f]\nroom = 3\nlooks = ['rocks', 'arch']\n"], "stands by room 3"),
        ("a map flag of one state",
         ["[room.3]\nname = 'x'\nlevel = 1\n[mapflag.a_f]\nroom = 3\nstates = 1\nlooks = ['rocks']\n"],
         "has 1 states"),
        ("a map flag without its looks", ["[room.3]\nname = 'x'\nlevel = 1\n[mapflag.a_f]\nroom = 3\n"],
         "'looks' is missing"),
        ("a map flag's looks fewer than its states",
         ["[room.3]\nname = 'x'\nlevel = 1\n[mapflag.a_f]\nroom = 3\nstates = 3\nlooks = ['rocks', 'arch']\n"],
         "has 2 looks for its 3 states"),
        ("a map flag's looks more than its states",
         ["[room.3]\nname = 'x'\nlevel = 1\n[mapflag.a_f]\nroom = 3\nlooks = ['rocks', 'arch', 'none']\n"],
         "has 3 looks for its 2 states"),
        ("a map flag's look no shape",
         ["[room.3]\nname = 'x'\nlevel = 1\n[mapflag.a_f]\nroom = 3\nlooks = ['rocks', 'bridge']\n"],
         "look 'bridge' is no shape"),
        ("a map flag's look no name",
         ["[room.3]\nname = 'x'\nlevel = 1\n[mapflag.a_f]\nroom = 3\nlooks = ['rocks', 2]\n"],
         "look 2 is no shape"),
        ("a room's sign no shape", ["[room.3]\nname = 'x'\nlevel = 1\nsign = 'castle'\n"],
         "sign 'castle' is no shape"),
        ("map flags crowding their neighbours",
         ["".join(f"[room.{n}]\nname = 'x'\nlevel = 1\narea = 'caves'\n" for n in range(1, 9)) +
          "[mapflag.a_f]\nroom = 2\nlooks = ['rocks', 'arch']\n"
          "[mapflag.b_f]\nroom = 2\nlooks = ['rocks', 'arch']\n"],
         "overlaps room 1"),
        ("a picture's logic key unknown",
         ["[picture.'a.png']\nsize = [4, 4]\nstyle = 'icon'\nsprite = true\nlogic = { var = 'a:2' }\n"],
         "logic has no key 'var'"),
        ("an icon's one-letter label", ["[picture.'a.png']\nsize = [4, 4]\nstyle = 'icon'\nlabel = 'V'\n"],
         "drawn twice"),
        ("an icon's label that is its symbol",
         ["[picture.'a.png']\nsize = [4, 4]\nstyle = 'icon'\nlabel = '...'\nsymbol = '...'\n"], "drawn twice"),
        ("a picture's logic without its sprite",
         ["[picture.'a.png']\nsize = [4, 4]\nstyle = 'icon'\nlogic = { vars = 'a:2' }\n"], "set sprite = true"),
        ("a location without its room", ["[location.4]\nzones = { a = 1 }\n"], "[location.4] has no [room]"),
        ("a location of a room that is none",
         ["[room.1]\nname = 'x'\nlevel = 1\n[location.1]\n"], "which is no location"),
    ] + [
        (what, ["[room.1]\nname = 'x'\nlevel = 1\nlocation = true\n[location.1]\n" + text], message)
        for what, text, message in [
            ("a zone state out of range", "zones = { a = 3 }\n", "default state 3"),
            ("a zone state not a number", "zones = { a = true }\n", "default state True"),
            ("a zone name with a dot", "zones = { 'a.b' = 1 }\n", "zone 'a.b': a name"),
            ("a variable of one state", "vars = { a = 1 }\n", "has 1 states"),
            ("a variable name with a dot", "vars = { 'a.b' = 2 }\n", "variable 'a.b': a name"),
            ("a text named as a zone", "zones = { a = 1 }\ntexts = ['a']\n", "text 'a'"),
            ("a state drawn under a zone's name", "zones = { a_1 = 1 }\nvars = { a = 2 }\n",
             "as 'a_1', a zone's name"),
            ("a close-up no variable shows", "zones = { a = 1 }\nzooms = { z = ['a'] }\n",
             "a variable of the scene shows it"),
            ("a close-up of no zone", "zones = { a = 1 }\nvars = { z = 2 }\nzooms = { z = ['b'] }\n",
             "each in one close-up"),
            ("a zone in two close-ups", "zones = { a = 1 }\nvars = { y = 2, z = 2 }\n"
             "zooms = { y = ['a'], z = ['a'] }\n", "each in one close-up"),
        ]
    ]

    def test_each_mistake_stops_the_generator_naming_it(self):
        for name, files, message in self.CASES:
            with self.subTest(name):
                with self.assertRaises(gen_content.ContentError) as caught:
                    generate(*files)
                self.assertIn(message, str(caught.exception))


WALK_BASE = """
[room.1]
name = "Pass"
level = 1
area = "outside"
location = true
[location.1.zones]
snowheap = 2
[room.91]
name = "Store"
level = 1
area = "store"
location = true
[location.91.zones]
powerup1 = 0
[thing.pick]
name = "Pick"
desc = "A pick."
"""


def generate_walk(walk):
    """The generated files of a description with the walkthrough."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "base.toml").write_text(BASE)
        (root / "rooms.toml").write_text(WALK_BASE)
        (root / gen_content.WALKTHROUGH).write_text(textwrap.dedent(walk))
        return gen_content.generate(root)


class Walkthrough(unittest.TestCase):
    def test_steps_become_lines_with_the_rooms_area_and_a_name_for_each(self):
        files = generate_walk("""
            [[step]]
            action = "open"
            room = 1
            [[step]]
            name = "dig"
            action = "use"
            room = 1
            zone = "snowheap"
            thing = "pick"
            [[step]]
            action = "buy"
            goods = "powerup1"
            [[step]]
            action = "reply"
            reply = 2
            """)
        self.assertEqual(files["tests/data/story/walkthrough.txt"].splitlines(), [
            "open|1|||||0|step 1|outside",
            "use|1|snowheap|pick|||0|dig|outside",
            "buy|0||||powerup1|0|step 3|",
            "reply|0|||||2|step 4|",
        ])

    CASES = [
        ("an unknown room", 'action = "open"\nroom = 5\n', "unknown room 5"),
        ("a zone of another room", 'action = "click"\nroom = 91\nzone = "snowheap"\n',
         "unknown zone snowheap of room 91"),
        ("a zone of no room", 'action = "click"\nzone = "altar"\n', "unknown zone altar"),
        ("an unknown thing", 'action = "use"\nzone = "snowheap"\nthing = "axe"\n', "unknown thing axe"),
        ("unknown goods", 'action = "buy"\ngoods = "snowheap"\n', "unknown goods snowheap"),
        ("an unknown action", 'action = "jump"\n', "unknown action 'jump'"),
        ("a missing key", 'action = "combine"\nthing = "pick"\n', "combine needs thing2"),
        ("an unknown key", 'action = "leave"\nroute = 1\n', "unknown key route"),
    ]

    def test_a_wrong_step_stops_the_generator_naming_the_step(self):
        for name, step, message in self.CASES:
            with self.subTest(name):
                with self.assertRaises(gen_content.ContentError) as caught:
                    generate_walk('[[step]]\nname = "the step"\n' + step)
                self.assertIn("the step: " + message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
