#!/usr/bin/python3
"""The viewer as a screen reader sees it through AT-SPI.

Starts qb6viewer with a report file on its own X server (Xvfb) with Qt's AT-SPI bridge on, inside
a D-Bus session of its own (dbus-run-session), and checks with pyatspi: every object
a user can act on has a German name and a role; the page view's text is the shown report's text
(compared word by word with the text of the same report rendered to PDF by qb6); stepping to the
next report changes the text and is announced by the view's new name; the caret follows the
keyboard.

Usage: accessibility_test.py QB6VIEWER QB6 REPORTFILE. Exits 77 (skipped) only when a tool it
needs is missing.
"""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import warnings
from collections import Counter

SKIP = 77
# pyatspi calls functions of libatspi that newer versions call deprecated.
warnings.filterwarnings("ignore", category=DeprecationWarning)
TIMEOUT = 60.0

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as error:
    print(f"übersprungen: pyatspi fehlt ({error})")
    sys.exit(SKIP)

for tool in ("Xvfb", "xdotool", "pdftotext", "dbus-run-session"):
    if shutil.which(tool) is None:
        print(f"übersprungen: {tool} fehlt")
        sys.exit(SKIP)
# Always in a D-Bus session of its own: the accessibility bus and its registry start there and
# end with it, whatever desktop session the caller has.
if os.environ.get("QB6_PRIVATE_BUS") != "1":
    os.environ["QB6_PRIVATE_BUS"] = "1"
    os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])

VIEWER, TOOL, REPORT_FILE = sys.argv[1:4]
del sys.argv[1:4]


def wait_for(what, condition, timeout=TIMEOUT):
    """Polls `condition` (dispatching AT-SPI events meanwhile) until it returns a true value."""
    deadline = time.monotonic() + timeout
    while True:
        while GLib.MainContext.default().iteration(False):
            pass
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"Zeitüberschreitung: {what}")
        time.sleep(0.05)


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def action_count(node):
    try:
        return node.queryAction().nActions
    except NotImplementedError:
        return 0


def words(text):
    """The words of a text, without hyphens (the PDF's lines break at them), for comparing."""
    text = text.replace("\u00ad", "").replace("-\n", "").replace("-", "")
    return re.findall(r"\w+", text)


class Viewer:
    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="qb6-a11y-")
        self.xvfb, display = self.start_x_server()
        self.env = dict(os.environ, DISPLAY=":" + display, QT_QPA_PLATFORM="xcb",
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", HOME=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_RUNTIME_DIR=self.home, TMPDIR=self.home)
        self.env.pop("QT_SCALE_FACTOR", None)
        pyatspi.Registry.getDesktop(0)  # the accessibility bus is up before the viewer starts
        self.log = open(os.path.join(self.home, "viewer.log"), "w+")
        self.process = subprocess.Popen([VIEWER, REPORT_FILE], env=self.env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        try:
            self.app = wait_for("qb6viewer im AT-SPI-Baum", self.find_app)
            self.window = wait_for(
                "Hauptfenster mit Zeugnis",
                lambda: next((w for w in self.app
                              if w is not None and w.getRoleName() == "frame"
                              and w.name.startswith("QB6 Viewer - [")), None))
            self.page = wait_for("Seitenansicht mit dem ersten Zeugnis", self.find_page)
        except BaseException:
            self.close()
            raise

    @staticmethod
    def start_x_server():
        """Xvfb on a free display; another one is tried when some other server takes it first."""
        errors = ""
        for display in random.sample(range(100, 1000), 10):
            if os.path.exists(f"/tmp/.X{display}-lock"):
                continue
            with tempfile.TemporaryFile("w+") as log:
                xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x1024x24",
                                         "-nolisten", "tcp"], stderr=log)
                env = dict(os.environ, DISPLAY=f":{display}")
                deadline = time.monotonic() + 10
                while xvfb.poll() is None and time.monotonic() < deadline:
                    if subprocess.run(["xdotool", "getdisplaygeometry"], env=env,
                                      capture_output=True).returncode == 0 \
                            and xvfb.poll() is None:
                        return xvfb, str(display)
                    time.sleep(0.1)
                xvfb.kill()
                xvfb.wait()
                log.seek(0)
                errors += log.read()
        raise AssertionError("Xvfb startet nicht:\n" + errors)

    def find_app(self):
        if self.process.poll() is not None:
            self.log.seek(0)
            raise AssertionError(
                f"qb6viewer endete mit {self.process.returncode}:\n{self.log.read()}")
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "qb6viewer":
                return app
        return None

    def find_page(self):
        for node in descendants(self.window):
            if node.getRoleName() == "text" and node.name.startswith("Zeugnis 1 von"):
                return node
        return None

    def window_id(self):
        return subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--name", "QB6 Viewer - "],
            env=self.env, capture_output=True, text=True, check=True).stdout.split()[0]

    def focus(self, node):
        """Gives `node` the keyboard focus, its window first (there is no window manager)."""
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window_id()], env=self.env,
                       check=True)
        node.queryComponent().grabFocus()
        wait_for(f"Fokus auf {node.name}",
                 lambda: node.getState().contains(pyatspi.STATE_FOCUSED))

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "20", *keys], env=self.env, check=True)

    def close(self):
        for process in (self.process, self.xvfb):
            process.terminate()
            try:
                process.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def rendered_text(report):
    with tempfile.TemporaryDirectory() as folder:
        pdf = os.path.join(folder, "zeugnis.pdf")
        subprocess.run([TOOL, "render", "--report", str(report), "-o", pdf, REPORT_FILE],
                       check=True, capture_output=True)
        return subprocess.run(["pdftotext", pdf, "-"], check=True, capture_output=True,
                              text=True).stdout


class AccessibilityTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.viewer = Viewer()

    @classmethod
    def tearDownClass(cls):
        cls.viewer.close()

    def test_1_every_actionable_object_has_a_german_name_and_a_role(self):
        english = re.compile(r"\b(Close|Float|Clear|Open|Print|Next|Previous|Zoom In|Zoom Out|"
                             r"Page|Line|Scroll|Menu|Status)\b")
        checked = []
        for node in descendants(self.viewer.window):
            state = node.getState()
            actionable = (action_count(node) > 0 or state.contains(pyatspi.STATE_FOCUSABLE))
            if not actionable:
                continue
            role = node.getRoleName()
            with self.subTest(role=role, name=node.name, parent=node.parent.name):
                self.assertNotIn(role, ("unknown", "invalid", "filler"))
                self.assertTrue(node.name.strip(), f"ein {role} ohne Namen")
                self.assertIsNone(english.search(node.name), f"englischer Name: {node.name}")
            checked.append(role)
        # The controls of every kind are there, not only a few.
        for role in ("push button", "check box", "menu item", "text", "tree", "scroll bar"):
            self.assertIn(role, checked)

    def test_2_the_page_text_is_the_reports_text(self):
        text = self.viewer.page.queryText()
        shown = text.getText(0, -1)
        self.assertEqual(text.characterCount, len(shown))
        self.assertIn("Jonas Albrecht", shown)
        rendered = words(rendered_text(1))
        # The body's words come in the order the page shows them; the PDF has the headers and
        # footers around them, and table cells may be read in another order, so each word of the
        # view must be found in the PDF as often as the view has it.
        missing = Counter(words(shown)) - Counter(rendered)
        self.assertFalse(missing, f"nicht auf der gedruckten Seite: {dict(missing)}")
        self.assertGreater(len(words(shown)), 0.6 * len(rendered))

    def test_3_the_caret_follows_the_keyboard(self):
        page = self.viewer.page
        self.viewer.focus(page)
        text = page.queryText()
        self.assertTrue(text.setCaretOffset(0))
        wait_for("Schreibmarke am Anfang", lambda: text.caretOffset == 0)
        self.viewer.key("Right", "Right", "Right")
        wait_for("Schreibmarke drei Zeichen weiter", lambda: text.caretOffset == 3)
        self.viewer.key("End")
        line, start, end = text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)
        self.assertEqual(start, 0)
        wait_for("Schreibmarke am Zeilenende",
                 lambda: text.caretOffset == len(line.rstrip("\n ")))
        self.viewer.key("Down")
        wait_for(f"Schreibmarke in der nächsten Zeile (nach {line!r})",
                 lambda: text.caretOffset >= end)
        word, start, end = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_WORD_START)
        self.assertTrue(start <= text.caretOffset <= end)
        extents = text.getCharacterExtents(text.caretOffset, pyatspi.DESKTOP_COORDS)
        self.assertGreater(extents[2], 0)
        self.assertGreater(extents[3], 0)
        self.assertEqual(text.getOffsetAtPoint(extents[0] + 1, extents[1] + extents[3] // 2,
                                               pyatspi.DESKTOP_COORDS), text.caretOffset)

    def test_4_the_next_report_changes_the_text_and_is_announced(self):
        names = []
        listener = lambda event: names.append(event.source.name)  # noqa: E731
        pyatspi.Registry.registerEventListener(listener,
                                               "object:property-change:accessible-name")
        try:
            page = self.viewer.page
            first = page.queryText().getText(0, -1)
            self.viewer.focus(page)
            self.viewer.key("Next")  # Page Down
            wait_for("Ansage des nächsten Zeugnisses",
                     lambda: any(re.fullmatch(r"Zeugnis 2 von \d+, Lea Bauer", name)
                                 for name in names))
            second = wait_for("Text des zweiten Zeugnisses",
                              lambda: page.queryText().getText(0, -1) != first
                              and page.queryText().getText(0, -1))
            self.assertIn("Lea Bauer", second)
            self.assertNotIn("Jonas Albrecht", second)
        finally:
            pyatspi.Registry.deregisterEventListener(listener,
                                                     "object:property-change:accessible-name")

    def test_5_typing_and_undo_are_told(self):
        changes = []
        listener = lambda event: changes.append((event.type, event.any_data))  # noqa: E731
        pyatspi.Registry.registerEventListener(listener, "object:text-changed")
        try:
            page = self.viewer.page
            self.viewer.focus(page)
            text = page.queryText()
            self.assertTrue(text.setCaretOffset(0))
            wait_for("Schreibmarke am Anfang", lambda: text.caretOffset == 0)
            before = text.getText(0, -1)
            self.viewer.key("x")
            wait_for("Ansage des getippten Zeichens",
                     lambda: ("object:text-changed:insert", "x") in changes)
            self.assertEqual(text.getText(0, -1), "x" + before)
            self.viewer.key("ctrl+z")
            wait_for("Ansage des Rückgängigmachens",
                     lambda: ("object:text-changed:delete", "x") in changes)
            self.assertEqual(text.getText(0, -1), before)
        finally:
            pyatspi.Registry.deregisterEventListener(listener, "object:text-changed")


if __name__ == "__main__":
    unittest.main(verbosity=2)
