"""Drives the real program under Xvfb through WebKitWebDriver.

Each test gets a fresh X server on a free display, a WebKitWebDriver on a free port, and a
WebDriver session whose browser is the program itself (started through record-exit.sh, which
writes the program's exit code to a file). Every WebDriver request has a time limit, and the
driver and the X server are stopped by process id.
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
BINARY = os.environ.get("SCRIBOLT_BINARY", "")
ARTIFACTS = os.environ.get("SCRIBOLT_ARTIFACTS", os.path.join(tempfile.gettempdir(), "scribolt-e2e"))
REQUEST_TIMEOUT = 60
# The file dialog's title: GTK's own title for choosing a file, in English or in Japanese as the
# program's locale has it (an xdotool name pattern).
FILE_DIALOG = "^(Select a File|ファイルを選択)$"


class WebDriverError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise TimeoutError(f"timed out waiting for {what}")


def stop(process):
    if process and process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Desktop:
    """An X server with the environment the program runs in."""

    def __init__(self):
        # The server picks a free display itself and writes its number to the pipe, so tests
        # running side by side never race for one.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = int(number)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("GTK_USE_PORTAL", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY")}
        self.env.update(DISPLAY=f":{self.display}", GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")

    def run(self, *args, check=True, timeout=30, input=None):
        return subprocess.run(list(args), env=self.env, check=check, timeout=timeout,
                              capture_output=True, text=True, input=input)

    def close(self):
        stop(self.xvfb)


class Session:
    """A WebDriver session whose browser is the program."""

    def __init__(self, desktop, extra_env=None):
        self.desktop = desktop
        self.port = free_port()
        self.workdir = tempfile.mkdtemp(prefix="scribolt-e2e-")
        self.exit_file = os.path.join(self.workdir, "exit-code")
        env = dict(desktop.env)
        env.update(SCRIBOLT_BINARY=BINARY, SCRIBOLT_EXIT_FILE=self.exit_file,
                   HOME=self.workdir, XDG_DATA_HOME=os.path.join(self.workdir, "data"),
                   XDG_CACHE_HOME=os.path.join(self.workdir, "cache"))
        env.update(extra_env or {})
        self.driver_log = open(os.path.join(self.workdir, "driver.log"), "w")
        self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=env,
                                       stdout=self.driver_log, stderr=subprocess.STDOUT)
        self.base = f"http://127.0.0.1:{self.port}"
        wait_for(self._ready, 20, "WebKitWebDriver")
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": os.path.join(HERE, "record-exit.sh"), "args": []}}}}
        self.id = self._request("POST", "/session", caps)["sessionId"]

    def _ready(self):
        try:
            return self._request("GET", "/status", timeout=2)["ready"]
        except (OSError, WebDriverError):
            return False

    def _request(self, method, path, body=None, timeout=REQUEST_TIMEOUT):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise WebDriverError(e.read().decode(errors="replace")) from None

    def cmd(self, method, path, body=None, timeout=REQUEST_TIMEOUT):
        return self._request(method, f"/session/{self.id}{path}", body, timeout)

    # Page access.
    def execute(self, script, *args):
        return self.cmd("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args, timeout=REQUEST_TIMEOUT):
        return self.cmd("POST", "/execute/async", {"script": script, "args": list(args)},
                        timeout=timeout)

    def invoke(self, command, args=None):
        """Calls the bridge from the page; returns {"ok": value} or {"err": value}."""
        return self.execute_async(
            "const done = arguments[arguments.length - 1];"
            "window.__MIREL_INTERNALS__.invoke(arguments[0], arguments[1])"
            ".then(v => done({ok: v instanceof ArrayBuffer ? Array.from(new Uint8Array(v)) : v}),"
            " e => done({err: String(e)}));", command, args if args is not None else {})

    def wait_for_script(self, script, timeout=30, what="the page"):
        return wait_for(lambda: self.execute(script), timeout, what)

    def find(self, css, using="css selector"):
        found = self.cmd("POST", "/element", {"using": using, "value": css})
        return next(iter(found.values()))

    def click(self, css, using="css selector"):
        self.cmd("POST", f"/element/{self.find(css, using)}/click", {})

    def answer_file_dialog(self, path, title=FILE_DIALOG, attempts=4, paste=False):
        """Enters a path into the GTK file chooser and accepts it: typed, or pasted through the
        clipboard as a user would paste one that the keyboard cannot type (a non-ASCII path).

        GTK can drop the keys typed right after the location field opens, so the entry is
        tried again while the dialog stays open."""
        d = self.desktop
        window = d.run("xdotool", "search", "--sync", "--onlyvisible", "--name", title,
                       timeout=30).stdout.split()[0]
        if paste:
            # xclip stays behind to serve the selection, holding its output open: nothing
            # reads it.
            subprocess.run(["xclip", "-selection", "clipboard"], input=path, text=True,
                           env=d.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=True, timeout=10)
        for _ in range(attempts):
            d.run("xdotool", "windowfocus", "--sync", window, check=False)
            d.run("xdotool", "key", "--window", window, "ctrl+l")
            time.sleep(0.3)
            if paste:
                d.run("xdotool", "key", "--window", window, "ctrl+a", "ctrl+v")
            else:
                d.run("xdotool", "key", "--window", window, "ctrl+a")
                d.run("xdotool", "type", "--delay", "30", "--window", window, path)
            time.sleep(0.3)
            d.run("xdotool", "key", "--window", window, "Return")
            try:
                wait_for(lambda: not d.run("xdotool", "search", "--onlyvisible", "--name", title,
                                           check=False).stdout.strip(), 3, "the dialog to close")
                return
            except TimeoutError:
                continue
        raise TimeoutError("the file dialog did not take the path")

    def screenshot(self, name):
        """Saves what the X server shows of the program's window, as a user would see it."""
        os.makedirs(ARTIFACTS, exist_ok=True)
        path = os.path.join(ARTIFACTS, name)
        window = self.desktop.run("xdotool", "search", "--onlyvisible", "--name",
                                  "^Scribolt$").stdout.split()[0]
        shape = self.desktop.run("xdotool", "getwindowgeometry", "--shell", window).stdout
        g = dict(line.split("=", 1) for line in shape.split())
        # The web view draws through its own surface, so the window is cut out of the screen.
        # Its first frames can lag behind the DOM, so an empty picture is taken again.
        deadline = time.monotonic() + 15
        while True:
            time.sleep(0.5)
            self.desktop.run("import", "-window", "root", "-crop",
                             f"{g['WIDTH']}x{g['HEIGHT']}+{g['X']}+{g['Y']}", path)
            colours = int(self.desktop.run("identify", "-format", "%k", path).stdout or 0)
            if colours > 2 or time.monotonic() > deadline:
                return path

    def close_window(self):
        try:
            self.cmd("DELETE", "/window", timeout=20)
        except (OSError, WebDriverError):
            pass  # the program may end before the driver answers

    def exit_code(self, timeout=20):
        wait_for(lambda: os.path.exists(self.exit_file) and open(self.exit_file).read().strip(),
                 timeout, "the program to exit")
        return int(open(self.exit_file).read().strip())

    def close(self):
        try:
            self.cmd("DELETE", "", timeout=10)
        except (OSError, WebDriverError):
            pass
        stop(self.driver)
        self.driver_log.close()
        shutil.rmtree(self.workdir, ignore_errors=True)


def invoke_in_background(session, name, command, args):
    """Starts a bridge call from the page and returns at once; call_result(name) reads how it
    ended: None while it runs, else {"ok": ..., "err": ..., "bytes": length, "order": n} where
    order counts the calls ended so far, so tests can tell which answer came first."""
    session.execute(
        "const [name, cmd, args] = arguments;"
        "window.__calls = window.__calls || {}; window.__ended = window.__ended || 0;"
        "window.__calls[name] = null;"
        "window.__MIREL_INTERNALS__.invoke(cmd, args).then("
        " v => { window.__calls[name] = v instanceof ArrayBuffer"
        "   ? {bytes: v.byteLength, order: ++window.__ended} : {ok: v, order: ++window.__ended}; },"
        " e => { window.__calls[name] = {err: String(e), order: ++window.__ended}; });",
        name, command, args)


def call_result(session, name):
    return session.execute("return (window.__calls || {})[arguments[0]] || null", name)


def render_line(path, text):
    """Draws one line of text, black on white, in the Japanese font, into a picture file."""
    subprocess.run(["convert", "-size", "900x140", "xc:white", "-font", "Noto-Sans-CJK-JP",
                    "-pointsize", "56", "-fill", "black", "-annotate", "+30+95", text, path],
                   check=True)
