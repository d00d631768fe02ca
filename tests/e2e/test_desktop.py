"""The window as a Japanese desktop user meets it: the file dialog and the context menus in the
user's language, undo and redo in the text box, every image format and a non-ASCII path, the
busy overlay, focus kept across an extraction, long texts wrapped, and the copied text kept
on the clipboard by a clipboard manager after the window has closed."""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import ARTIFACTS, Desktop, Session, render_line, wait_for

LINE = "画像の文字を読み取ります"
FILE_BUTTON = "//button[contains(., 'ファイル選択')]"
COPY_BUTTON = "//button[contains(., 'コピー')]"
# GTK's title for choosing a file, in Japanese.
DIALOG = "^ファイルを選択$"
FORMATS = ["png", "jpg", "bmp", "gif", "webp"]


def make_japanese_locale(folder):
    """Compiles ja_JP.UTF-8 into `folder`, for LOCPATH: the machine may not have it."""
    os.makedirs(folder, exist_ok=True)
    subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", os.path.join(folder, "ja_JP.UTF-8")],
                   check=True, capture_output=True)



class DesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="scribolt-desktop-")
        cls.locales = os.path.join(cls.root, "locales")
        make_japanese_locale(cls.locales)
        cls.images = {}
        for ext in FORMATS:
            cls.images[ext] = os.path.join(cls.root, f"line.{ext}")
            render_line(cls.images[ext], LINE)
        folder = os.path.join(cls.root, "写真フォルダ")
        os.mkdir(folder)
        cls.non_ascii = os.path.join(folder, "日本語の名前.png")
        shutil.copy(cls.images["png"], cls.non_ascii)
        # A path that is long, has no place to break a line, and names nothing: the dialog
        # returns it, the read fails, and the banner quotes it.
        cls.missing = os.path.join(cls.root, "x" * 200 + ".png")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def start(self):
        self.session = Session(self.desktop, extra_env={
            "LANG": "ja_JP.UTF-8", "LANGUAGE": "ja", "LOCPATH": self.locales})
        self.addCleanup(self.session.close)
        self.session.wait_for_script(
            "return document.body.textContent.includes('ファイル選択')", what="the page")
        self.window = self.desktop.run("xdotool", "search", "--onlyvisible", "--name",
                                       "^Scribolt$").stdout.split()[0]
        return self.session

    # What the user does, with the keyboard and the mouse of the X server.
    def keys(self, *keys):
        self.desktop.run("xdotool", "windowfocus", "--sync", self.window, check=False)
        for key in keys:
            self.desktop.run("xdotool", "key", "--clearmodifiers", key)
            time.sleep(0.2)

    def point_at(self, script, button=None):
        """Moves the pointer to the middle of the element that `script` returns; clicks."""
        r = self.session.execute(f"const r = ({script}).getBoundingClientRect();"
                                 " return [r.x + r.width / 2, r.y + r.height / 2];")
        shape = self.desktop.run("xdotool", "getwindowgeometry", "--shell", self.window).stdout
        g = dict(line.split("=", 1) for line in shape.split())
        self.desktop.run("xdotool", "mousemove", str(int(g["X"]) + int(r[0])),
                         str(int(g["Y"]) + int(r[1])))
        if button:
            # Without a window manager nothing gives the window the focus on a click.
            self.desktop.run("xdotool", "windowfocus", "--sync", self.window, check=False)
            self.desktop.run("xdotool", "click", str(button))

    def popup_menus(self):
        """The geometry (width, height) of every context menu on the screen."""
        menus = []
        for w in self.desktop.run("xdotool", "search", "--onlyvisible", "--class", "scribolt",
                                  check=False).stdout.split():
            kind = self.desktop.run("xprop", "-id", w, "_NET_WM_WINDOW_TYPE", check=False).stdout
            if "POPUP_MENU" in kind:
                shape = self.desktop.run("xdotool", "getwindowgeometry", "--shell", w).stdout
                g = dict(line.split("=", 1) for line in shape.split())
                menus.append((int(g["WIDTH"]), int(g["HEIGHT"])))
        return menus

    def open_menu(self, script, name):
        self.point_at(script, button=3)
        menus = wait_for(self.popup_menus, 5, "the context menu")
        time.sleep(0.5)  # the entries' states follow the web view's answers
        self.screen(name)
        return menus[0]

    def screen(self, name):
        os.makedirs(ARTIFACTS, exist_ok=True)
        self.desktop.run("import", "-window", "root", "-crop", "1200x820+0+0",
                         os.path.join(ARTIFACTS, name))

    def text(self):
        return self.session.execute("return document.querySelector('textarea').value")

    def settled_text(self, expected, timeout=5):
        """The text box's text once it equals `expected`, or when `timeout` has passed."""
        deadline = time.monotonic() + timeout
        while (text := self.text()) != expected and time.monotonic() < deadline:
            time.sleep(0.1)
        return text

    def banner(self):
        return self.session.execute(
            "const p = document.querySelector('main p.text-red-700'); return p && p.textContent")

    def preview(self):
        return self.session.execute(
            "const img = document.querySelector('img[alt=\"Selected source\"]');"
            " return img && img.complete && img.naturalWidth > 0 ? img.src : null")

    def watch_busy(self):
        """Records, from now on, each moment the overlay was shown with the controls
        disabled."""
        self.session.execute(
            "window.__busy = [];"
            "new MutationObserver(() => {"
            "  const overlay = document.querySelector('textarea').nextElementSibling;"
            "  if (overlay && overlay.textContent.includes('処理中...'))"
            "    window.__busy.push([...document.querySelectorAll('button, textarea')]"
            "      .map((e) => e.disabled));"
            "}).observe(document.querySelector('main'), {childList: true, subtree: true});")

    def extracted(self, previous_preview):
        """Waits for the preview of a new choice and the end of its extraction."""
        s = self.session
        s.wait_for_script("const img = document.querySelector('img[alt=\"Selected source\"]');"
                          " return !!img && img.complete && img.naturalWidth > 0"
                          f" && img.src !== {json.dumps(previous_preview)}", what="the new preview")
        s.wait_for_script("return !document.querySelector('textarea').disabled", timeout=120,
                          what="the extraction to end")
        return self.preview()

    def test_dialog_formats_focus_menus_and_long_texts(self):
        s = self.start()
        d = self.desktop
        # The dialog comes in Japanese, with GTK's own labels; its cancel button's mnemonic
        # cancels it and the page stays as it was.
        s.click(FILE_BUTTON, using="xpath")
        d.run("xdotool", "search", "--sync", "--onlyvisible", "--name", DIALOG, timeout=30)
        time.sleep(1)
        self.screen("desktop-dialog.png")
        dialog = d.run("xdotool", "search", "--onlyvisible", "--name", DIALOG).stdout.split()[0]
        d.run("xdotool", "windowfocus", "--sync", dialog, check=False)
        d.run("xdotool", "key", "--window", dialog, "alt+c")
        wait_for(lambda: not d.run("xdotool", "search", "--onlyvisible", "--name", DIALOG,
                                   check=False).stdout.strip(), 10, "the dialog to close")
        time.sleep(0.5)
        self.assertEqual(self.preview(), None)
        self.assertEqual(self.banner(), None)
        self.assertFalse(s.execute("return document.querySelector('button').disabled"))

        # Every format, and a path in Japanese; each choice replaces the one before and
        # releases its preview's address. One choice is made from the keyboard: the focus is
        # on the file button again when the extraction ends.
        self.watch_busy()
        previous = None
        choices = [(ext, self.images[ext]) for ext in FORMATS] + [("non-ASCII", self.non_ascii)]
        for name, path in choices:
            with self.subTest(name):
                if name == "bmp":
                    s.execute("document.querySelector('button').focus()")
                    self.keys("Return")
                else:
                    s.click(FILE_BUTTON, using="xpath")
                if path.isascii():
                    s.answer_file_dialog(path, title=DIALOG)
                else:
                    self.session.answer_file_dialog(path, title=DIALOG, paste=True)
                preview = self.extracted(previous)
                self.assertIn("読み取", self.text())
                if previous:
                    self.assertEqual(s.execute_async(
                        "const done = arguments[arguments.length - 1];"
                        "fetch(arguments[0]).then(() => done('alive'), () => done('revoked'));",
                        previous), "revoked")
                if name == "bmp":
                    self.assertEqual(s.execute(
                        "return document.activeElement.textContent"), "ファイル選択")
                previous = preview
        # The overlay showed over every extraction, with every control disabled.
        busy = s.execute("return window.__busy")
        self.assertTrue(busy, "the overlay was never seen")
        self.assertTrue(all(all(state) for state in busy), busy)
        s.screenshot("desktop-showing.png")

        # The page's background offers nothing; the preview only what can happen: copying
        # the picture.
        self.point_at("document.querySelector('h2')", button=3)
        time.sleep(1)
        self.assertEqual(self.popup_menus(), [], "the page's background has a menu")
        _, height = self.open_menu("document.querySelector('main img')", "desktop-menu-image.png")
        self.assertLess(height, 50, "the preview's menu has more than one entry")
        self.keys("Down", "Return")
        targets = wait_for(lambda: d.run("xclip", "-o", "-selection", "clipboard", "-t", "TARGETS",
                                         check=False).stdout, 10, "the copied picture")
        self.assertIn("image/png", targets)

        # A long path in the error banner wraps inside the window, at its opening size and
        # made narrower.
        s.click(FILE_BUTTON, using="xpath")
        self.session.answer_file_dialog(self.missing, title=DIALOG, paste=True)
        banner = wait_for(self.banner, 30, "the error banner")
        self.assertTrue(banner.startswith("画像選択に失敗しました: "), banner)
        self.assertIn(os.path.basename(self.missing), banner)
        for width, height in [(800, 600), (500, 400)]:
            d.run("xdotool", "windowsize", "--sync", self.window, str(width), str(height))
            s.wait_for_script(f"return window.innerWidth === {width}", what="the new size")
            fits = s.execute(
                "const r = document.querySelector('main p.text-red-700').getBoundingClientRect();"
                " return [document.documentElement.scrollWidth <= window.innerWidth,"
                " r.right <= window.innerWidth]")
            self.assertEqual(fits, [True, True], f"at {width} x {height}")
            s.screenshot(f"desktop-long-banner-{width}.png")

    def test_undo_copy_and_the_clipboard_after_closing(self):
        # A clipboard manager keeps what was copied once the window that copied it is gone.
        d = self.desktop
        os.makedirs(ARTIFACTS, exist_ok=True)
        log = open(os.path.join(ARTIFACTS, "desktop-clipboard-manager.log"), "w")
        self.addCleanup(log.close)
        manager = subprocess.Popen(["parcellite", "-n"], env=dict(d.env, HOME=self.root),
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(lambda: (manager.terminate(), manager.wait(10)))
        s = self.start()
        s.click(FILE_BUTTON, using="xpath")
        s.answer_file_dialog(self.images["png"], title=DIALOG)
        self.extracted(None)
        recognised = self.text()
        self.assertIn("読み取", recognised)

        # An edit at the end of the text, undone and redone with the keys.
        textarea = "document.querySelector('textarea')"
        self.point_at(textarea, button=1)
        s.wait_for_script(f"return document.activeElement === {textarea}", what="the text box's focus")
        time.sleep(0.5)
        self.keys("ctrl+End")
        d.run("xdotool", "type", "--delay", "40", " edited")
        edited = recognised + " edited"
        self.assertEqual(self.settled_text(edited), edited, "the typed text")
        for key, expected in [("ctrl+z", recognised), ("ctrl+shift+z", edited),
                              ("ctrl+z", recognised), ("ctrl+y", edited)]:
            self.keys(key)
            self.assertEqual(self.settled_text(expected), expected, key)

        # The same through the text box's menu: Undo and Redo come first.
        self.open_menu(textarea, "desktop-menu-text.png")
        self.keys("Down", "Return")  # the first entry: Undo
        self.assertEqual(self.settled_text(recognised), recognised, "Undo in the menu")
        self.open_menu(textarea, "desktop-menu-text-after-undo.png")
        # Nothing is left to undo, so the first entry that can be chosen is Redo.
        self.keys("Down", "Return")
        self.assertEqual(self.settled_text(edited), edited, "Redo in the menu")

        # Copying copies the edited text and shows the copied state for two seconds.
        s.click(COPY_BUTTON, using="xpath")
        s.wait_for_script("return document.body.textContent.includes('コピーしました')",
                          what="the copied state")
        started = time.monotonic()
        self.assertEqual(wait_for(lambda: d.run("xclip", "-o", "-selection", "clipboard",
                                                check=False).stdout == edited, 10,
                                  "the clipboard"), True)
        s.wait_for_script("return !document.body.textContent.includes('コピーしました')",
                          what="the copied state to end")
        self.assertGreater(time.monotonic() - started, 1.0)

        # The manager reads the clipboard on its own schedule: it is given time to take the text
        # before the window closes.
        time.sleep(2)
        s.close_window()
        self.assertEqual(s.exit_code(), 0)
        # A read of the manager's that is under way as the window closes goes unanswered, and
        # GTK gives up on such a read only after 30 s; then the manager puts the text back.
        deadline = time.monotonic() + 40
        while not (kept := d.run("xclip", "-o", "-selection", "clipboard", check=False).stdout):
            if time.monotonic() > deadline:
                break
            time.sleep(0.2)
        self.assertEqual(kept, edited,
                         f"the clipboard manager {'ended' if manager.poll() is not None else 'runs'}")


if __name__ == "__main__":
    unittest.main()
