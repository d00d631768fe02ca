"""The access check deciding the calls of the real window, and the services' scopes."""

import os
import shutil
import tempfile
import time
import unittest

from harness import FILE_DIALOG, Desktop, Session, wait_for


class AccessTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        # The program sees the system's shared data without its desktop programs, so the
        # opener has nothing to start when a test hands it an address.
        self.share = tempfile.mkdtemp(prefix="scribolt-share-")
        self.addCleanup(shutil.rmtree, self.share, True)
        for entry in os.listdir("/usr/share"):
            if entry != "applications":
                os.symlink(os.path.join("/usr/share", entry), os.path.join(self.share, entry))
        self.session = Session(self.desktop, extra_env={"XDG_DATA_DIRS": self.share})
        self.session.wait_for_script("return !!window.__MIREL_INTERNALS__", what="the bridge")

    def tearDown(self):
        self.session.close()
        self.desktop.close()

    def test_calls_of_the_applications_own_page(self):
        secret = tempfile.NamedTemporaryFile(suffix=".png", delete=False)
        secret.write(b"not picked")
        secret.close()
        self.addCleanup(os.unlink, secret.name)
        cases = [
            ("plugin:fs|write_file", {"path": "/tmp/x", "data": []},
             {"err": "Command plugin:fs|write_file not allowed by ACL"}),
            ("plugin:fs|scope-app-index", {}, {"err": "Command scope-app-index not found"}),
            ("plugin:fs|read_file", {"path": secret.name},
             {"err": "forbidden path: " + secret.name}),
            ("plugin:opener|open_url", {"url": "javascript:alert(1)"},
             {"err": "Not allowed to open url javascript:alert(1)"}),
            ("plugin:opener|open_url", {"url": "file:///etc/passwd"},
             {"err": "Not allowed to open url file:///etc/passwd"}),
            ("extract_text", {},
             {"err": "invalid args `filePath` for command `extract_text`: command extract_text "
                     "missing required key filePath"}),
            ("extract_Text", {}, {"err": "Command extract_Text not found"}),
        ]
        for command, args, expected in cases:
            with self.subTest(command=command, args=args):
                self.assertEqual(self.session.invoke(command, args), expected)

    def test_the_services_page_scripts_are_in_effect(self):
        # window.alert goes to the dialog service's message box, a window of its own, instead
        # of the web view's prompt inside the page.
        self.session.execute("window.alert('hello from the page')")
        wait_for(lambda: len(self.desktop.run("xdotool", "search", "--onlyvisible", "--class",
                                              "scribolt", check=False).stdout.split()) == 2,
                 10, "the message box")
        self.assertTrue(self.session.execute("return document.readyState === 'complete'"))

    def test_a_link_opened_with_ctrl_goes_to_the_opener(self):
        s = self.session
        before = s.execute("return location.href")
        prevented = s.execute(
            "const a = document.createElement('a');"
            "a.href = 'https://example.invalid/'; a.textContent = 'out';"
            "document.body.append(a);"
            "const click = new MouseEvent('click', {bubbles: true, cancelable: true,"
            " ctrlKey: true, button: 0});"
            "a.dispatchEvent(click); a.remove(); return click.defaultPrevented;")
        self.assertTrue(prevented)
        time.sleep(1)
        self.assertEqual(s.execute("return location.href"), before)

    def test_a_remote_page_reaches_no_command(self):
        # The window never leaves the application's page, so the page of another origin is a
        # frame: the application's own document, sandboxed, whose origin is opaque.
        s = self.session
        s.execute("const f = document.createElement('iframe'); f.sandbox = 'allow-scripts';"
                  " f.src = 'scribolt://localhost/index.html'; document.body.append(f);")
        s.cmd("POST", "/frame", {"id": 0})
        s.wait_for_script("return document.readyState === 'complete'", what="the frame")
        # The bridge is not injected into it.
        self.assertFalse(s.execute("return '__MIREL_INTERNALS__' in window"))
        # Posting to the bridge by hand reaches no service: no file dialog opens. (The frame
        # cannot read the answer either way, so only the dialog tells.)
        s.execute("fetch('scribolt-ipc://localhost/plugin%3Adialog%7Copen?kind=json', "
                  "{method: 'POST', body: '{}'}).catch(() => {});")
        with self.assertRaises(TimeoutError):
            wait_for(lambda: self.desktop.run("xdotool", "search", "--onlyvisible", "--name",
                                              FILE_DIALOG, check=False).stdout.strip(),
                     10, "a file dialog")


if __name__ == "__main__":
    unittest.main()
