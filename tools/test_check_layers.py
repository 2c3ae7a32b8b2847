"""The layer check on small trees: what it lets through, what it stops, and
the order files it refuses."""
import pathlib
import tempfile
import textwrap
import unittest

import check_layers

ORDER = textwrap.dedent("""
    # lowest first
    model: data quest
    board: field
    flow: service
    except:
""")


class Tree:
    """A Game folder in a temporary directory: the order and a few files."""

    def __init__(self, order, files):
        self.folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.folder.name)
        (self.root / "layers.txt").write_text(order)
        for name, text in files.items():
            path = self.root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(textwrap.dedent(text))

    def found(self):
        layers, exceptions = check_layers.read_order((self.root / "layers.txt").read_text())
        return [(source, included, message) for source, _, included, message in
                check_layers.violations(self.root, layers, exceptions)]

    def close(self):
        self.folder.cleanup()


def check(files, order=ORDER):
    tree = Tree(order, files)
    try:
        return tree.found()
    finally:
        tree.close()


class Includes(unittest.TestCase):
    def test_what_passes_and_what_is_stopped(self):
        cases = [
            ("down and sideways pass", {
                "field/a.cpp": '#include "Game/data/x.h"\n#include "Game/field/b.h"\n',
                "data/x.h": '#include "Game/quest/q.h"\n',
                "service/s.cpp": '#include "Game/field/b.h"\n'}, []),
            ("up is stopped", {"data/x.h": '#include "Game/field/b.h"\n'},
             [("data/x.h", "field/b.h", "data includes field, a higher layer")]),
            ("spaced and nested", {"field/deep/a.cpp": '  #  include "Game/service/game.h"\n'},
             [("field/deep/a.cpp", "service/game.h", "field includes service, a higher layer")]),
            ("commented or angled lines are not includes", {
                "data/x.h": '// #include "Game/service/game.h"\n#include <Game/service/game.h>\n'}, []),
            ("a folder in no layer", {"extra/a.cpp": "", "data/b.cpp": '#include "Game/extra/a.h"\n'},
             [("extra/a.cpp", "", "folder extra is in no layer"),
              ("data/b.cpp", "extra/a.h", "folder extra is in no layer")]),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                self.assertEqual(sorted(check(files)), sorted(expected))

    def test_an_exception_lets_its_include_pass_and_must_stay_needed(self):
        order = ORDER + "data/x.h -> field/b.h: the reason\nquest/q.cpp -> service/s.h: gone\n"
        found = check({"data/x.h": '#include "Game/field/b.h"\n'}, order)
        self.assertEqual(found, [("quest/q.cpp", "service/s.h", "exception no longer needed")])


class OrderFile(unittest.TestCase):
    def test_bad_order_files_are_refused(self):
        for name, text in [
            ("a folder twice", "model: data\nboard: data\n"),
            ("a layer without folders", "model:\n"),
            ("an exception without a reason", "model: data\nexcept:\ndata/x.h -> field/b.h\n"),
            ("an exception without an arrow", "model: data\nexcept:\ndata/x.h: why\n"),
        ]:
            with self.subTest(name), self.assertRaises(check_layers.OrderError):
                check_layers.read_order(text)


if __name__ == "__main__":
    unittest.main()
