"""The real program in a real window: title, size, page served, clean exit."""

import unittest

from harness import Desktop, Session


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.session = Session(self.desktop)

    def tearDown(self):
        self.session.close()
        self.desktop.close()

    def test_one_window_with_the_page_and_a_clean_exit(self):
        s = self.session
        s.wait_for_script("return document.readyState === 'complete'", what="the entry document")
        windows = self.desktop.run("xdotool", "search", "--sync", "--onlyvisible", "--name",
                                   "^Scribolt$").stdout.split()
        self.assertEqual(len(windows), 1)
        geometry = self.desktop.run("xdotool", "getwindowgeometry", windows[0]).stdout
        self.assertIn("Geometry: 800x600", geometry)

        # The entry document came from the embedded files: its mount point is in the DOM.
        self.assertTrue(s.execute(
            "return document.querySelector('body > div[style=\"display: contents\"]') !== null"))
        # The page mounts into it.
        s.wait_for_script("return document.body.textContent.includes('ファイル選択')",
                          what="the page to mount")
        s.screenshot("window.png")

        s.close_window()
        self.assertEqual(s.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
