"""What a hostile page script, a hostile file or another process can do to the real window:
files that are no picture, a picked name swapped for something else, navigation away from the
application's page, files dropped on the window. The window stays on its page and answers."""

import http.server
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

from harness import Desktop, Session, call_result, invoke_in_background, wait_for

APP_PAGE = "scribolt://localhost/"
DRAG_SOURCE = os.environ.get("SCRIBOLT_DRAG_SOURCE", "")


class HostileTest(unittest.TestCase):
    def setUp(self):
        self.files = tempfile.mkdtemp(prefix="scribolt-hostile-")
        self.addCleanup(shutil.rmtree, self.files, True)
        self.desktop = Desktop()
        self.session = Session(self.desktop)
        self.session.wait_for_script("return !!window.__MIREL_INTERNALS__", what="the bridge")

    def tearDown(self):
        self.session.close()
        self.desktop.close()

    def pick(self, name, path):
        """Picks a file in the real file dialog, as the page's choice button does."""
        invoke_in_background(self.session, name, "plugin:dialog|open", {})
        self.session.answer_file_dialog(path)
        picked = wait_for(lambda: call_result(self.session, name), 30, "the dialog's answer")
        self.assertEqual(picked.get("ok"), path)

    def assert_still_on_the_app_page(self):
        s = self.session
        self.assertEqual(s.execute("return location.href"), APP_PAGE)
        self.assertEqual(s.execute("return document.title"), "Scribolt")
        # The bridge answers: the page is the application's, not a copy of it.
        self.assertEqual(s.invoke("extract_Text", {}), {"err": "Command extract_Text not found"})

    def test_a_picked_pipe_is_refused_at_once_and_a_large_read_holds_up_no_call(self):
        s = self.session
        pipe = os.path.join(self.files, "pipe.png")
        os.mkfifo(pipe)
        self.pick("pick-pipe", pipe)
        # Nobody ever writes to the pipe: a read that waited for a writer would never end.
        invoke_in_background(s, "read-pipe", "plugin:fs|read_file", {"path": pipe})
        invoke_in_background(s, "other", "extract_Text", {})
        result = wait_for(lambda: call_result(s, "read-pipe"), 10, "the pipe's refusal")
        self.assertEqual(result["err"], "not a regular file: " + pipe)
        self.assertEqual(wait_for(lambda: call_result(s, "other"), 10, "the other call")["err"],
                         "Command extract_Text not found")

        # A picked picture swapped for a pipe after the pick is refused the same way.
        picture = os.path.join(self.files, "picture.png")
        with open(picture, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
        self.pick("pick-picture", picture)
        os.unlink(picture)
        os.mkfifo(picture)
        self.assertEqual(s.invoke("plugin:fs|read_file", {"path": picture}),
                         {"err": "not a regular file: " + picture})

        # A large file is read off the main thread: a call made after the read started is
        # answered before it.
        large = os.path.join(self.files, "large.bmp")
        with open(large, "wb") as f:
            f.truncate(200 << 20)
        self.pick("pick-large", large)
        invoke_in_background(s, "read-large", "plugin:fs|read_file", {"path": large})
        invoke_in_background(s, "during", "extract_Text", {})
        during = wait_for(lambda: call_result(s, "during"), 30, "the call made during the read")
        read = wait_for(lambda: call_result(s, "read-large"), 120, "the large read")
        self.assertEqual(read.get("bytes"), 200 << 20, read)
        self.assertLess(during["order"], read["order"])

        too_large = os.path.join(self.files, "too-large.bmp")
        with open(too_large, "wb") as f:
            f.truncate((256 << 20) + 1)
        self.pick("pick-too-large", too_large)
        self.assertEqual(s.invoke("plugin:fs|read_file", {"path": too_large}),
                         {"err": "file too large to read (over 256 MiB): " + too_large})
        self.assert_still_on_the_app_page()

    def test_the_bridge_refuses_what_the_page_cannot_mean(self):
        s = self.session
        refusals = s.execute_async(
            "const done = arguments[arguments.length - 1];"
            "const url = (cmd, kind = 'json') => 'scribolt-ipc://localhost/' + cmd + '?kind=' + kind;"
            "const text = async (r) => r.json();"
            "const calls = ["
            " fetch(url('extract_text'), {method: 'POST', body: '{\"filePath\":'}),"
            " fetch(url('extract_text'), {method: 'PUT', body: '{}'}),"
            " fetch(url('extract_text%00'), {method: 'POST', body: '{}'}),"
            " fetch(url('extract_text'), {method: 'POST', body: '[' + '0,'.repeat(600000) + '0]'}),"
            "];"
            "Promise.all(calls.map(p => p.then(text, e => 'failed: ' + e))).then(done);")
        self.assertTrue(refusals[0].startswith(
            "invalid args for command `extract_text`: parse error at "), refusals[0])
        self.assertEqual(refusals[1],
                         "the bridge runs commands only for POST requests, not for PUT")
        self.assertEqual(refusals[2], "Command extract_text\u0000 not found")
        self.assertEqual(refusals[3],
                         "invalid args for command `extract_text`: the body is larger than 1 MiB")
        self.assert_still_on_the_app_page()

    def serve_a_foreign_page(self):
        class Page(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                body = b"<!doctype html><title>foreign</title><p>foreign page</p>"
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        server = http.server.HTTPServer(("127.0.0.1", 0), Page)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.shutdown)
        return f"http://127.0.0.1:{server.server_port}/"

    def test_the_page_cannot_navigate_its_window_away(self):
        s = self.session
        targets = [self.serve_a_foreign_page(), "data:text/html,<title>foreign</title>",
                   "file:///etc/passwd", "about:blank", "scribolt://elsewhere/"]
        for target in targets:
            with self.subTest(target=target):
                s.execute("location.href = arguments[0]", target)
                time.sleep(1)
                self.assert_still_on_the_app_page()
        # window.open gets no window of its own.
        s.execute("window.open('data:text/html,<title>popup</title>'); "
                  "const a = document.createElement('a'); a.href = 'https://example.invalid/';"
                  " a.target = '_blank'; document.body.append(a); a.click(); a.remove();")
        time.sleep(1)
        windows = self.desktop.run("xdotool", "search", "--onlyvisible", "--class", "scribolt",
                                   check=False).stdout.split()
        self.assertEqual(len(windows), 1)
        self.assert_still_on_the_app_page()
        s.screenshot("hostile-after-navigation.png")

    def window_geometry(self, name):
        window = self.desktop.run("xdotool", "search", "--sync", "--onlyvisible", "--name",
                                  name, timeout=30).stdout.split()[0]
        shape = self.desktop.run("xdotool", "getwindowgeometry", "--shell", window).stdout
        g = dict(line.split("=", 1) for line in shape.split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def test_a_file_dropped_on_the_window_changes_nothing(self):
        s = self.session
        picture = os.path.join(self.files, "dropped.png")
        with open(picture, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
        source = subprocess.Popen([DRAG_SOURCE, "file://" + picture], env=self.desktop.env,
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (source.kill(), source.wait()))
        self.assertEqual(source.stdout.readline().strip(), "ready")
        sx, sy, sw, sh = self.window_geometry("^scribolt-drag-source$")
        wx, wy, _, _ = self.window_geometry("^Scribolt$")
        # The drop lands on the result box, where a path dropped as text would be typed in.
        box = s.execute("const r = document.querySelector('textarea').getBoundingClientRect();"
                        " return [r.x + r.width / 2, r.y + r.height / 2];")
        tx, ty = wx + int(box[0]), wy + int(box[1])

        d = self.desktop
        d.run("xdotool", "mousemove", "--sync", str(sx + sw // 2), str(sy + sh // 2))
        d.run("xdotool", "mousedown", "1")
        for step in range(1, 21):
            x = sx + sw // 2 + (tx - sx - sw // 2) * step // 20
            y = sy + sh // 2 + (ty - sy - sh // 2) * step // 20
            d.run("xdotool", "mousemove", str(x), str(y))
            time.sleep(0.05)
        time.sleep(0.5)
        d.run("xdotool", "mousemove", str(tx + 3), str(ty + 3))
        time.sleep(0.5)
        d.run("xdotool", "mouseup", "1")
        # The drag really happened: the other program saw it begin and end.
        self.assertEqual(source.stdout.readline().strip(), "begin")
        self.assertEqual(source.stdout.readline().strip(), "end")
        time.sleep(1)
        self.assertEqual(s.execute("return document.querySelector('textarea').value"), "")
        self.assert_still_on_the_app_page()
        s.screenshot("hostile-after-drop.png")


if __name__ == "__main__":
    unittest.main()
