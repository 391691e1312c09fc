"""The built viewer on a pack's zip, as packs are downloaded: a scripted tour
of all 26 slots on a zip of the demo pack (lower-case names inside a folder
at its top) snaps exactly what the same tour on the folder snaps; the zip
given as the one operand in a real terminal (tmux) shows the pieces the folder
shows; a damaged archive is one line with status 2 and nothing run.

Usage: zip_pack_e2e_test.py ZELKVIEW PACK_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import TmuxTestCase  # noqa: E402

ZELKVIEW, PACK = (os.path.abspath(a) for a in sys.argv[1:3])
del sys.argv[1:3]

TIMEOUT = 120  # seconds: a fail-safe against a hang, on a loaded machine under the sanitizers


def demo_zip(path, top="zelk1995"):
    """The demo pack zipped as packs often are: lower-case names in one folder."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(top + "/", "")
        for name in sorted(os.listdir(PACK)):
            if name.endswith(".ANS"):
                z.write(os.path.join(PACK, name), f"{top}/{name.lower()}")


def tour_script():
    """Every slot in turn, as a person walks the menu: Enter, a look at the
    piece as a picture and as text, a key back, on to the next slot."""
    lines = ["wait 0.5", "snap title.png", "key Space", "wait 0.45", "snap menu.png", "snap menu.txt"]
    for i in range(26):
        lines += ["key Enter", "wait 0.3", f"snap piece{i}.png", f"snap piece{i}.txt", "key Space", "wait 0.2"]
        move = "Down" if i < 12 else "Right" if i == 12 else "Up" if i < 25 else None
        if move:
            lines += [f"key {move}", "wait 0.1"]
    return "\n".join(lines + ["key q", "wait 0.5"]) + "\n"


def run_script(folder, *where):
    """The tour run from `folder` on the pack named by `where`; the snaps by name."""
    with open(os.path.join(folder, "tour.script"), "w") as f:
        f.write(tour_script())
    done = subprocess.run([ZELKVIEW, *where, "--script", "tour.script"], cwd=folder, capture_output=True,
                          timeout=TIMEOUT)
    snaps = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith((".png", ".txt")):
            with open(os.path.join(folder, name), "rb") as f:
                snaps[name] = f.read()
    return done, snaps


class ScriptedTour(unittest.TestCase):
    def test_every_slot_of_the_zip_snaps_as_the_folder_does(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            from_folder, folder_snaps = run_script(a, "-C", PACK)
            demo_zip(os.path.join(b, "zelk1995.zip"))
            from_zip, zip_snaps = run_script(b, "zelk1995.zip")
            self.assertEqual((from_folder.returncode, from_folder.stderr), (0, b""))
            self.assertEqual((from_zip.returncode, from_zip.stderr), (0, b""))
            self.assertEqual(len(folder_snaps), 2 * 26 + 3)
            self.assertEqual(sorted(zip_snaps), sorted(folder_snaps))
            for name, snap in folder_snaps.items():
                self.assertEqual(zip_snaps[name], snap, name)
            self.assertNotIn(b"File not found", b"".join(zip_snaps.values()))


class DamagedArchive(unittest.TestCase):
    def test_one_line_naming_it_status_2_and_nothing_run(self):
        with tempfile.TemporaryDirectory() as tmp:
            demo_zip(os.path.join(tmp, "good.zip"))
            with open(os.path.join(tmp, "good.zip"), "rb") as f:
                good = f.read()
            with open(os.path.join(tmp, "tour.script"), "w") as f:
                f.write(tour_script())
            # Cut anywhere in its last 22 bytes (its end record) or before.
            cases = [(f"cut by {n}", good[:-n], "a zip archive cut short") for n in range(1, 23)]
            cases += [("cut in half", good[: len(good) // 2], "a zip archive cut short"),
                      ("not a zip", b"PK" + b"\0" * 100, "not a zip archive"),
                      ("no file in it", b"PK\5\6" + b"\0" * 18, "a zip archive with no file in it"),
                      ("a part of a split one", good[:-22] + b"PK\5\6\1\0\1\0" + good[-14:],
                       "one part of a zip archive split across disks")]
            for what, data, why in cases:
                with self.subTest(what):
                    with open(os.path.join(tmp, "pack.zip"), "wb") as f:
                        f.write(data)
                    done = subprocess.run([ZELKVIEW, "pack.zip", "--script", "tour.script"], cwd=tmp,
                                          capture_output=True, timeout=TIMEOUT)
                    self.assertEqual(done.returncode, 2)
                    self.assertEqual(done.stderr.decode(), f"zelkview: cannot read the pack 'pack.zip': {why}\n")
                    self.assertEqual(done.stdout, b"")
                    self.assertEqual(sorted(os.listdir(tmp)), ["good.zip", "pack.zip", "tour.script"])


class InATerminal(TmuxTestCase):
    def piece_after_enter(self, command, cwd):
        """The screen of the second slot's piece, the pack named by `command`."""
        self.t.start(command, cwd=cwd)
        self.t.wait_for_text("Press ENTER To Continue")
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("Down", "Enter")
        self.t.wait_for(lambda: "KA-01.ANS" not in self.t.text() and "Press ENTER To Continue" in self.t.text(),
                        "the piece and its prompt")
        shown = self.t.text()
        self.t.send_keys("Space")
        self.t.wait_for_text("KA-01.ANS")
        self.t.send_keys("q")
        self.assertEqual(self.t.wait_exit(), 0)
        return shown

    def test_the_zip_as_the_one_operand_shows_the_folders_piece(self):
        demo_zip(self.path("zelk1995.zip"))
        from_zip = self.piece_after_enter(f"{ZELKVIEW} zelk1995.zip", self.tmp.name)
        from_folder = self.piece_after_enter(ZELKVIEW, PACK)
        self.assertNotIn("File not found", from_zip)
        self.assertEqual(from_zip, from_folder)


if __name__ == "__main__":
    unittest.main()
