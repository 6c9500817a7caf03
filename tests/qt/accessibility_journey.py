#!/usr/bin/python3
"""The accessibility journey: the Wendle app as a screen reader meets it.

The app runs on a display of its own (Xvfb) with a private D-Bus session and the AT-SPI
registry, against the demo service; its automation script tries a wrong password, and this
script walks the app's accessibility tree the way Orca does, finding by role and name the
sign-in form (two entries and the button), the error alert of the wrong password, announced
as it comes up, then signs in through the tree (the right password put in the entry, Sign In
pressed by its action) and finds the main menu's nine rows. The script and this walk take turns through files: the
app waits (wait-for-file) until the walk has read a screen.

Usage: accessibility_journey.py WENDLE DEMO_SERVICE

Everything lives in a throw-away folder (home, XDG folders, the app's data, the buses'
sockets); no keyring is reachable (the session bus starts no services), and every process
started here ends with the journey, however it ends. Waits are bounded: the walk polls the
tree until a deadline.
"""

import ctypes
import os
import secrets
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import time

START_SECONDS = 120  # the demo service makes its clips with ffmpeg on a machine's first start
FIND_SECONDS = 60
MENU_TITLES = [
    "List of Devices", "Alerts", "Videos", "Settings", "Record Video", "Videos Mux",
    "Stream over Sockets", "Stream over HTTP", "Logout",
]

# A session bus that knows no services, so nothing (no keyring, no portal) is started on it.
SESSION_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class JourneyFailed(Exception):
    pass


def log(text):
    print(text, flush=True)


class Processes:
    """The processes of the journey, each in a process group of its own, so that ending the
    group also ends what it started (the accessibility bus, the registry)."""

    def __init__(self):
        self.started = []
        # What the processes start and leave behind (the registry the accessibility bus
        # started) comes to this process when they end, to be reaped here, not by init.
        PR_SET_CHILD_SUBREAPER = 36
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

    def start(self, name, arguments, **options):
        process = subprocess.Popen(arguments, start_new_session=True, **options)
        self.started.append((name, process))
        return process

    def end_all(self):
        for _, process in reversed(self.started):
            self._signal(process, signal.SIGTERM)
        deadline = time.monotonic() + 5
        for name, process in reversed(self.started):
            try:
                process.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                log(f"{name} did not end on SIGTERM; killing it")
            # What the leader left behind in its group goes too.
            self._signal(process, signal.SIGKILL)
            process.wait()
        while True:
            try:
                if os.waitpid(-1, os.WNOHANG) == (0, 0):
                    break
            except ChildProcessError:
                break

    @staticmethod
    def _signal(process, number):
        try:
            os.killpg(process.pid, number)
        except ProcessLookupError:
            pass


def read_line(stream, deadline, what):
    """A line of a child's output, waiting no longer than `deadline`."""
    with selectors.DefaultSelector() as selector:
        selector.register(stream, selectors.EVENT_READ)
        line = b""
        while not line.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not selector.select(remaining):
                raise JourneyFailed(f"no {what} in time")
            chunk = os.read(stream.fileno(), 1)
            if not chunk:
                raise JourneyFailed(f"ended before giving {what}")
            line += chunk
        return line.decode().strip()


def start_display(processes, work, env):
    """Xvfb on a display number it picks itself, reachable only with the journey's cookie."""
    cookie = secrets.token_hex(16)
    server_auth = os.path.join(work, "server.Xauthority")
    client_auth = os.path.join(work, "Xauthority")
    for file in (server_auth, client_auth):
        open(file, "w").close()
    subprocess.run(["xauth", "-q", "-f", server_auth, "add", ":0", "MIT-MAGIC-COOKIE-1", cookie],
                   check=True, env=env, timeout=30)
    read_end, write_end = os.pipe()
    xvfb = processes.start("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                                    "-auth", server_auth, "-screen", "0", "1024x768x24"],
                           pass_fds=[write_end], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end, "rb", buffering=0) as numbers:
        number = read_line(numbers, time.monotonic() + 30, "display number from Xvfb")
    if xvfb.poll() is not None:
        raise JourneyFailed("Xvfb ended at start")
    display = ":" + number
    subprocess.run(["xauth", "-q", "-f", client_auth, "add", display, "MIT-MAGIC-COOKIE-1", cookie],
                   check=True, env=env, timeout=30)
    return display, client_auth


def start_session_bus(processes, work, env):
    config = os.path.join(work, "session.conf")
    sockets = os.path.join(work, "bus")
    os.mkdir(sockets, 0o700)
    with open(config, "w") as file:
        file.write(SESSION_CONFIG.format(dir=sockets))
    bus = processes.start("dbus-daemon", ["dbus-daemon", "--config-file=" + config, "--nofork",
                                          "--nopidfile", "--print-address"],
                          env=env, stdout=subprocess.PIPE)
    return read_line(bus.stdout, time.monotonic() + 30, "address from dbus-daemon")


def start_demo_service(processes, demo, work, env):
    service = processes.start("demo service", [demo, "--http-port", "0", "--stream-port", "0",
                                               "--snapshot-port", "0", "--data",
                                               os.path.join(work, "demo")],
                              env=env, stdout=subprocess.PIPE)
    deadline = time.monotonic() + START_SECONDS
    while True:
        words = read_line(service.stdout, deadline, "ready line from the demo service").split()
        if words and words[0] == "ready":
            ports = dict(word.split("=", 1) for word in words[1:])
            return ports["http"], ports["stream"], ports["snapshot"]


class Walk:
    """The app's accessibility tree as an AT-SPI client sees it."""

    def __init__(self, app):
        import pyatspi
        from gi.repository import GLib

        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.process = app
        self.heard = []
        # Heard as Orca hears them: an alert that comes up, a name that changes.
        pyatspi.Registry.registerEventListener(
            self._hear, "object:state-changed:showing", "object:property-change:accessible-name")

    def _hear(self, event):
        try:
            self.heard.append((event.type, event.source.getRole(), event.source.name,
                               event.detail1))
        except Exception:  # a source gone by the time it is read
            pass

    def app(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(index)
            try:
                if candidate is not None and candidate.get_process_id() == self.process.pid:
                    return candidate
            except Exception:
                continue
        return None

    def nodes(self):
        """Every showing node of the app: (node, role, name, parent), depth first."""
        app = self.app()
        if app is None:
            return []
        found = []
        stack = [(app, None, 0)]
        while stack and len(found) < 5000:
            node, parent, depth = stack.pop()
            try:
                states = node.getState()
                if parent is not None and not states.contains(self.pyatspi.STATE_SHOWING):
                    continue
                found.append((node, node.getRole(), node.name, parent))
                if depth < 40:
                    children = [node.getChildAtIndex(i) for i in range(node.childCount)]
                    stack.extend((child, node, depth + 1) for child in reversed(children)
                                 if child is not None)
            except Exception:  # a node gone while the walk passed
                continue
        return found

    def until(self, what, check):
        """Polls the tree until `check(nodes)` gives a result, or fails after FIND_SECONDS."""
        deadline = time.monotonic() + FIND_SECONDS
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise JourneyFailed(f"the app ended (status {self.process.returncode}) before "
                                    f"the walk found {what}")
            while self.context.pending():
                self.context.iteration(False)
            result = check(self.nodes())
            if result:
                return result
            self.context.iteration(False)
            time.sleep(0.2)
        shown = [(role.value_nick, name) for _, role, name, _ in self.nodes()]
        raise JourneyFailed(f"not found in time: {what}; the tree showed {shown}")


def find(nodes, role, name):
    return next((node for node, r, n, _ in nodes if r == role and n == name), None)


def run_journey(wendle, demo, work):
    processes = Processes()
    try:
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                              "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER")}
        for name in ("home", "config", "data", "cache", "state", "runtime", "signal"):
            os.mkdir(os.path.join(work, name), 0o700)
        env.update(HOME=os.path.join(work, "home"), XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_DATA_HOME=os.path.join(work, "data"),
                   XDG_CACHE_HOME=os.path.join(work, "cache"),
                   XDG_STATE_HOME=os.path.join(work, "state"),
                   XDG_RUNTIME_DIR=os.path.join(work, "runtime"), GSETTINGS_BACKEND="memory")

        display, xauthority = start_display(processes, work, env)
        env.update(DISPLAY=display, XAUTHORITY=xauthority)
        env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(processes, work, env)
        processes.start("at-spi-bus-launcher",
                        ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                        stdout=subprocess.DEVNULL)
        http, stream, snapshot = start_demo_service(processes, demo, work, env)
        log(f"display {display}, demo service on port {http}")

        def signal_file(name):
            return os.path.join(work, "signal", name)

        base = f"http://127.0.0.1:{http}/"
        script = os.path.join(work, "script.txt")
        with open(script, "w") as file:
            file.write("\n".join([
                'wait-for "screen: ViewController" 60',
                f'wait-for-file "{signal_file("login-read")}" 90',
                'fill userNameTxtFld "demo"',
                'fill passwordTxtFld "wrong"',
                'tap "Sign In"',
                'wait-for "alert: Error" 30',
                f'wait-for-file "{signal_file("alert-read")}" 90',
                'tap "OK"',
                # The walk types the right password and presses Sign In, as a reader's user.
                'wait-for "screen: MainMenuViewController" 60',
                f'wait-for-file "{signal_file("menu-read")}" 90',
                "quit",
            ]) + "\n")
        app_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       QT_ACCESSIBILITY="1")
        app = processes.start("wendle", [
            wendle, "--script", script, "--data-dir", os.path.join(work, "app-data"),
            "--service-url", base, "--stream-host", "127.0.0.1", "--stream-port", stream,
            "--snapshot-port", snapshot, "--directions-url", base,
            "--tile-url", base + "tiles/{z}/{x}/{y}.png"], env=app_env)

        # The walk is a client of the same buses and display.
        os.environ.update(env)
        walk = Walk(app)
        atspi = walk.pyatspi

        def login_form(nodes):
            user = find(nodes, atspi.ROLE_TEXT, "User name")
            password = find(nodes, atspi.ROLE_PASSWORD_TEXT, "Password")
            sign_in = find(nodes, atspi.ROLE_PUSH_BUTTON, "Sign In")
            return (user, password, sign_in) if user and password and sign_in else None

        walk.until("the sign-in form: the user name and password entries and Sign In",
                   login_form)
        log("sign-in form found: 'User name' entry, 'Password' password entry, 'Sign In' button")
        open(signal_file("login-read"), "w").close()

        alert_name = "Error, No account available with given details"
        walk.until("the error alert", lambda nodes: find(nodes, atspi.ROLE_ALERT, alert_name))
        walk.until("the alert announced as it came up", lambda _: any(
            kind.startswith("object:state-changed:showing") and role == atspi.ROLE_ALERT and shown
            for kind, role, _, shown in walk.heard))
        password = walk.until("the password entry", lambda nodes: login_form(nodes))[1]
        typed = password.queryText().getText(0, -1)
        if "wrong" in typed:
            raise JourneyFailed("the password entry gives its text away")
        log(f"alert found and announced: '{alert_name}'; the password entry reads {typed!r}")
        open(signal_file("alert-read"), "w").close()

        # Signing in as a screen reader's user does: the text put in the entry, the button
        # pressed by its action.
        def form_without_alert(nodes):
            if find(nodes, atspi.ROLE_ALERT, alert_name):
                return None
            return login_form(nodes)

        _, password, sign_in = walk.until("the sign-in form again, the alert gone",
                                          form_without_alert)
        if not password.queryEditableText().setTextContents("demo"):
            raise JourneyFailed("the password entry took no text")
        press = sign_in.queryAction()
        if not any(press.getName(i) == "Press" and press.doAction(i)
                   for i in range(press.nActions)):
            raise JourneyFailed("Sign In could not be pressed")
        log("typed the password and pressed Sign In through the accessibility tree")

        def menu(nodes):
            rows = {name: parent for _, role, name, parent in nodes
                    if role == atspi.ROLE_LIST_ITEM and name in MENU_TITLES}
            if len(rows) < len(MENU_TITLES):
                return None
            lists = {id(parent) for parent in rows.values()}
            if len(lists) != 1 or next(iter(rows.values())).getRole() != atspi.ROLE_LIST:
                raise JourneyFailed("the menu's rows are not the items of one list")
            return rows

        walk.until("the menu's nine rows, list items of one list", menu)
        log("menu found: " + ", ".join(MENU_TITLES))
        open(signal_file("menu-read"), "w").close()

        try:
            code = app.wait(60)
        except subprocess.TimeoutExpired:
            raise JourneyFailed("the app did not end after its script")
        if code != 0:
            raise JourneyFailed(f"the app's script failed (exit status {code})")
    finally:
        processes.end_all()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    wendle, demo = sys.argv[1:]
    # A signal from outside (ctest's time-out, Ctrl+C) still ends every process started.
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda *_: sys.exit("stopped by a signal"))
    work = tempfile.mkdtemp(prefix="accessibility-journey-")
    try:
        run_journey(wendle, demo, work)
    except JourneyFailed as failure:
        log(f"the accessibility journey FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    log("the accessibility journey passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
