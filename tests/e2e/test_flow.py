"""A user's whole round in the real window: choose an image in the GTK file chooser, see its
preview, get its text, copy it, and see the error banner for a file that is no image."""

import os
import tempfile
import time
import unittest

from harness import Desktop, Session, render_line, wait_for

JAPANESE = "画像の文字を読み取ります"

BUTTON = "//button[contains(., '{}')]"



class FlowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixtures = tempfile.mkdtemp(prefix="scribolt-fixtures-")
        cls.image = os.path.join(cls.fixtures, "japanese.png")
        render_line(cls.image, JAPANESE)
        cls.not_image = os.path.join(cls.fixtures, "notes.png")
        with open(cls.not_image, "w") as f:
            f.write("this is a text file, not a picture\n")

    def setUp(self):
        self.desktop = Desktop()
        self.session = Session(self.desktop,
                               extra_env={"LANG": "C.UTF-8", "LANGUAGE": "ja:en"})
        self.session.wait_for_script(
            "return !!document.evaluate(\"//button[contains(., 'ファイル選択')]\", document, null,"
            " XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue", what="the page")

    def tearDown(self):
        self.session.close()
        self.desktop.close()

    def choose(self, path):
        self.session.click(BUTTON.format("ファイル選択"), using="xpath")
        self.session.answer_file_dialog(path)

    def text_area(self):
        return self.session.execute("return document.querySelector('textarea').value")

    def banner(self):
        return self.session.execute(
            "const p = document.querySelector('main p'); return p ? p.textContent : null")

    def test_choose_extract_copy_and_a_bad_file(self):
        s = self.session
        s.screenshot("flow-empty.png")
        self.choose(self.image)
        s.wait_for_script("const img = document.querySelector('img[alt=\"Selected source\"]');"
                          " return !!img && img.complete && img.naturalWidth > 0",
                          what="the preview")
        text = wait_for(lambda: self.text_area(), 120, "the recognised text")
        self.assertIn("画像", text)
        self.assertIn("読み取", text)
        s.screenshot("flow-showing.png")

        s.click(BUTTON.format("コピー"), using="xpath")
        s.wait_for_script("return document.body.textContent.includes('コピーしました')",
                          what="the copied state")
        copied = wait_for(lambda: self.desktop.run("xclip", "-o", "-selection", "clipboard",
                                                   check=False).stdout, 10, "the clipboard")
        self.assertEqual(copied, text)

        self.choose(self.not_image)
        banner = wait_for(lambda: self.banner(), 60, "the error banner")
        self.assertTrue(banner.startswith("テキスト抽出に失敗しました: Failed to extract text: "),
                        banner)
        # The earlier text stays.
        self.assertEqual(self.text_area(), text)
        s.screenshot("flow-error.png")


if __name__ == "__main__":
    unittest.main()
