#!/usr/bin/python3
"""Vitrelo.exe under Wine, compared with the program on our own device.

Each lens session runs twice: on our headless device (vitrelo-device, 32-bit,
no shell, the session's picture as the home screen) and as Vitrelo.exe under
Wine on an Xvfb screen of the same size whose root window shows the same
picture. The stylus is the mouse (XTest), the keys are XTest keys, and after
every step the X screen, read back from the server, must equal the device's
screenshot of that step, pixel for pixel. Where the desktop differs by design
(its own dialogs), what the program does is compared instead: the bitmap a
capture writes, the help page it opens, its exit codes.

The Wine prefix lives in the build folder and is made when missing. Every
wait has a timeout; a failure names the session and the step and leaves the
two screens (and their difference) in the output folder.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

from PIL import Image, ImageChops
from Xlib import X, XK, display as xdisplay
from Xlib.ext import xtest

STEP_TIMEOUT = 10.0     # seconds for the screen to show a step
START_TIMEOUT = 30.0    # seconds for the program's full-screen window
EXIT_TIMEOUT = 15.0     # seconds for the program to end
POLL = 0.03
MENU_BAR_HEIGHT = 26
SETTLE_TIME = 0.3       # seconds the screen must stay unchanged at launch
SOURCE_ROOT = Path(__file__).resolve().parents[2]

SETTINGS_KEY = r"SOFTWARE\Tamsford\Vitrelo"
BUTTON_KEYS = r"SOFTWARE\Microsoft\Shell\Keys"
INSTALL_FOLDER = r"C:\Program Files\Vitrelo"


class CheckFailed(Exception):
    pass


@dataclass
class Session:
    name: str
    settings: dict
    steps: list                      # script lines, one step each
    shots: bool = True               # compare the screen after each step
    exit_code: int = 0
    unshot: set = field(default_factory=set)  # steps not compared (timing)


def pattern(width, height):
    """A picture in which every pixel differs from its neighbours, so that
    a lens one pixel off or a wrong magnification shows."""
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            pixels[x, y] = ((x * 7 + y * 3) & 0xFF, (y * 5 + (x >> 2) * 11) & 0xFF,
                            ((x ^ y) * 13) & 0xFF)
    return image


# ---------------------------------------------------------------- X server

class XScreen:
    """An Xvfb of one size, its display picked by -displayfd."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise CheckFailed("Xvfb did not start")
                chunk = pipe.read(1)
                if not chunk:
                    raise CheckFailed("Xvfb did not report its display")
                number += chunk
        self.name = ":" + number.decode().strip()
        self.display = xdisplay.Display(self.name)
        self.root = self.display.screen().root
        self.background = None

    def close(self):
        try:
            self.display.close()
        except Exception:
            pass
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()

    def show_picture(self, image):
        """The picture becomes the root window's background, so that it is
        what the screen shows wherever no window is, even after one closes."""
        if self.background:
            self.background.free()
        depth = self.display.screen().root_depth
        pixmap = self.root.create_pixmap(self.width, self.height, depth)
        gc = pixmap.create_gc()
        data = image.tobytes("raw", "BGRX")
        rows = max(1, 32768 // (self.width * 4))
        for top in range(0, self.height, rows):
            count = min(rows, self.height - top)
            chunk = data[top * self.width * 4:(top + count) * self.width * 4]
            pixmap.put_image(gc, 0, top, self.width, count, X.ZPixmap, depth, 0, chunk)
        gc.free()
        self.root.change_attributes(background_pixmap=pixmap)
        self.root.clear_area(0, 0, 0, 0)
        self.display.sync()
        self.background = pixmap

    def grab(self):
        reply = self.root.get_image(0, 0, self.width, self.height, X.ZPixmap, 0xFFFFFFFF)
        return Image.frombytes("RGB", (self.width, self.height), reply.data, "raw", "BGRX")

    def settled(self, seconds):
        """Whether the screen stays the same for that long."""
        first = self.grab().tobytes()
        time.sleep(seconds)
        return self.grab().tobytes() == first

    def full_screen_window(self):
        """Whether a mapped top-level window covers the whole screen."""
        for child in self.root.query_tree().children:
            try:
                attributes = child.get_attributes()
                if attributes.map_state != X.IsViewable:
                    continue
                geometry = child.get_geometry()
            except Exception:
                continue
            if (geometry.x <= 0 and geometry.y <= 0 and geometry.x + geometry.width >= self.width
                    and geometry.y + geometry.height >= self.height):
                return True
        return False

    # Input through XTest.
    def motion(self, x, y):
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        self.display.sync()

    def button(self, press):
        xtest.fake_input(self.display, X.ButtonPress if press else X.ButtonRelease, 1)
        self.display.sync()

    def key(self, name):
        modifiers = []
        if name.lower().startswith("ctrl+"):
            modifiers.append(self.keycode("Control_L"))
            name = name[5:]
        keysym = {"return": "Return", "left": "Left", "up": "Up", "right": "Right", "down": "Down",
                  "tab": "Tab", "escape": "Escape"}.get(name.lower(), name.lower())
        code = self.keycode(keysym)
        for modifier in modifiers:
            xtest.fake_input(self.display, X.KeyPress, modifier)
        xtest.fake_input(self.display, X.KeyPress, code)
        xtest.fake_input(self.display, X.KeyRelease, code)
        for modifier in reversed(modifiers):
            xtest.fake_input(self.display, X.KeyRelease, modifier)
        self.display.sync()

    def type_text(self, text):
        for character in text:
            keysym = XK.string_to_keysym({"\\": "backslash", ":": "colon", ".": "period", " ": "space",
                                          "-": "minus", "_": "underscore", "/": "slash"}.get(character, character))
            code = self.display.keysym_to_keycode(keysym)
            shifted = self.display.keycode_to_keysym(code, 0) != keysym
            shift = self.keycode("Shift_L")
            if shifted:
                xtest.fake_input(self.display, X.KeyPress, shift)
            xtest.fake_input(self.display, X.KeyPress, code)
            xtest.fake_input(self.display, X.KeyRelease, code)
            if shifted:
                xtest.fake_input(self.display, X.KeyRelease, shift)
            self.display.sync()
            time.sleep(0.01)

    def keycode(self, keysym_name):
        code = self.display.keysym_to_keycode(XK.string_to_keysym(keysym_name))
        if not code:
            raise CheckFailed(f"no key for {keysym_name}")
        return code


# -------------------------------------------------------------------- Wine

class Wine:
    """A Wine prefix in the build folder and its persistent wineserver."""

    def __init__(self, prefix, install_files):
        self.prefix = Path(prefix).resolve()
        self.loader = find_program(["wine64", "/usr/lib/wine/wine64", "wine"])
        self.server = find_program(["wineserver", "/usr/lib/wine/wineserver", "wineserver64"])
        self.env = dict(os.environ, WINEPREFIX=str(self.prefix), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        self.install_files = install_files

    def start(self, screen):
        self.env["DISPLAY"] = screen.name
        made = not (self.prefix / "system.reg").exists()
        if made:
            self.make_prefix()
        subprocess.run([self.server, "-p"], env=self.env, check=False, timeout=30, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        folder = self.unix_path(INSTALL_FOLDER)
        folder.mkdir(parents=True, exist_ok=True)
        for file in self.install_files:
            shutil.copy2(file, folder / Path(file).name)
        return made

    def make_prefix(self):
        """A prefix of our own; one left half made by an interrupted run is
        made again from nothing."""
        for attempt in range(2):
            if self.prefix.exists():
                shutil.rmtree(self.prefix)
            self.prefix.mkdir(parents=True)
            try:
                self.run(["wineboot", "-i"], timeout=240)
                subprocess.run([self.server, "-w"], env=self.env, check=False, timeout=60)
                if (self.prefix / "system.reg").exists():
                    return
            except CheckFailed as failure:
                if attempt == 1:
                    raise CheckFailed(f"the Wine prefix {self.prefix} could not be made: {failure}")
        raise CheckFailed(f"the Wine prefix {self.prefix} could not be made: wineboot wrote no registry")

    def stop(self):
        subprocess.run([self.server, "-k"], env=self.env, check=False, timeout=30)
        subprocess.run([self.server, "-w"], env=self.env, check=False, timeout=30)

    def unix_path(self, windows_path):
        assert windows_path[:3].upper() == "C:\\"
        return self.prefix / "drive_c" / windows_path[3:].replace("\\", "/")

    def run(self, arguments, timeout=60, check=True):
        """Runs a Windows program to its end. Its output goes to a file, not a
        pipe: the services Wine starts keep a pipe open long after."""
        with tempfile.TemporaryFile() as output:
            try:
                result = subprocess.run([self.loader] + arguments, env=self.env, cwd=self.working_folder(),
                                        stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                                        timeout=timeout)
            except subprocess.TimeoutExpired:
                raise CheckFailed(f"wine {' '.join(arguments)} did not end within {timeout} s")
            output.seek(0)
            result.stdout = output.read()
        if check and result.returncode != 0:
            raise CheckFailed(f"wine {' '.join(arguments)} failed ({result.returncode}): "
                              f"{result.stdout.decode(errors='replace')[-500:]}")
        return result

    def working_folder(self):
        folder = self.unix_path(INSTALL_FOLDER)
        return folder if folder.exists() else None

    def start_program(self, name, arguments=(), extra_env=None, log=None):
        """Wine's own messages go to `log` when given (its loader, not the
        program, speaks there)."""
        env = dict(self.env, **(extra_env or {}))
        errors = open(log, "wb") if log else subprocess.DEVNULL
        try:
            return subprocess.Popen([self.loader, INSTALL_FOLDER + "\\" + name] + list(arguments), env=env,
                                    cwd=self.unix_path(INSTALL_FOLDER), stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=errors)
        finally:
            if log:
                errors.close()

    def set_settings(self, settings):
        """The program's key holds exactly these DWORD values."""
        self.run(["reg", "delete", "HKLM\\" + SETTINGS_KEY, "/f"], check=False)
        lines = ["Windows Registry Editor Version 5.00", "", f"[HKEY_LOCAL_MACHINE\\{SETTINGS_KEY}]"]
        lines += [f'"{name}"=dword:{value:08x}' for name, value in settings.items()]
        reg_file = self.unix_path(INSTALL_FOLDER) / "settings.reg"
        reg_file.write_text("\r\n".join(lines) + "\r\n", encoding="utf-16")
        self.run(["reg", "import", INSTALL_FOLDER + "\\settings.reg"])

    def import_keys(self, keys):
        """Writes {key: {value name ("" the default): text or number}}."""
        lines = ["Windows Registry Editor Version 5.00", ""]
        for key, values in keys.items():
            lines.append(f"[HKEY_LOCAL_MACHINE\\{key}]")
            for name, value in values.items():
                left = f'"{name}"' if name else "@"
                if isinstance(value, int):
                    lines.append(f"{left}=dword:{value:08x}")
                else:
                    text = value.replace("\\", "\\\\").replace('"', '\\"')
                    lines.append(f'{left}="{text}"')
            lines.append("")
        reg_file = self.unix_path(INSTALL_FOLDER) / "keys.reg"
        reg_file.write_text("\r\n".join(lines) + "\r\n", encoding="utf-16")
        self.run(["reg", "import", INSTALL_FOLDER + "\\keys.reg"])

    def query(self, key, name):
        """A value's data as reg prints it (text, or 0x... for a DWORD)."""
        selector = ["/v", name] if name else ["/ve"]
        result = self.run(["reg", "query", "HKLM\\" + key] + selector, check=False)
        for line in result.stdout.decode(errors="replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) == 3 and parts[1].startswith("REG_"):
                return parts[2]
            if len(parts) == 2 and parts[1].startswith("REG_"):
                return ""
        return None


def find_program(candidates):
    for candidate in candidates:
        path = shutil.which(candidate)
        if path:
            return path
    raise CheckFailed(f"none of {candidates} is installed (scripts/setup.sh installs wine64)")


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(POLL)
    raise CheckFailed(f"timed out after {timeout:.0f} s waiting for {what}")


def wait_exit(process, timeout, what):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        raise CheckFailed(f"{what} did not end within {timeout:.0f} s")


# ------------------------------------------------------------------ device

def device_registry(folder, settings):
    folder.mkdir(parents=True, exist_ok=True)
    lines = ["WINE REGISTRY Version 2", ";; All keys relative to \\\\Machine", "",
             "[" + SETTINGS_KEY.replace("\\", "\\\\") + "] 0"]
    lines += [f'"{name}"=dword:{value:08x}' for name, value in settings.items()]
    (folder / "system.reg").write_text("\n".join(lines) + "\n")


def device_values(registry_text, names):
    """The DWORD values of the settings' key in a device registry file."""
    values, inside = {}, False
    for line in registry_text.splitlines():
        if line.startswith("["):
            inside = line.split("]")[0][1:] == SETTINGS_KEY.replace("\\", "\\\\")
        elif inside and line.startswith('"') and "=dword:" in line:
            name, data = line[1:].split('"=dword:')
            values[name] = int(data, 16)
    return {name: values.get(name) for name in names}


def run_on_device(device_exe, session, size, picture_file, folder):
    device_folder = folder / "device"
    if device_folder.exists():
        shutil.rmtree(device_folder)
    device_registry(device_folder, session.settings)
    script = ["launch"]
    for index, line in enumerate(session.steps):
        script.append(line)
        script.append(f"shot {folder / f'device-{index:02}.png'}")
    (folder / "script.txt").write_text("\n".join(script) + "\n")
    result = subprocess.run([device_exe, "--size", f"{size[0]}x{size[1]}", "--depth", "32", "--no-shell",
                             "--screen", str(picture_file), "--device", str(device_folder),
                             "--script", str(folder / "script.txt"), "--log", str(folder / "device.log")],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    if result.returncode != session.exit_code:
        raise CheckFailed(f"the device ended with {result.returncode}: {result.stdout.decode()[-500:]}")
    return [Image.open(folder / f"device-{i:02}.png").convert("RGB") for i in range(len(session.steps))]


# ------------------------------------------------------------------ checks

def describe_difference(actual, expected):
    difference = ImageChops.difference(actual, expected)
    box = difference.getbbox()
    if not box:
        return "equal"
    count = sum(1 for pixel in difference.getdata() if pixel != (0, 0, 0))
    x, y = box[0], box[1]
    for yy in range(box[1], box[3]):
        row = [difference.getpixel((xx, yy)) for xx in range(box[0], box[2])]
        hits = [i for i, p in enumerate(row) if p != (0, 0, 0)]
        if hits:
            x, y = box[0] + hits[0], yy
            break
    return (f"{count} pixels differ within {box}; first at ({x}, {y}): Wine {actual.getpixel((x, y))}, "
            f"device {expected.getpixel((x, y))}")


def perform(screen, line):
    words = line.split()
    keyword = words[0].lower()
    if keyword == "down":
        screen.motion(int(words[1]), int(words[2]))
        screen.button(True)
    elif keyword == "move":
        screen.motion(int(words[1]), int(words[2]))
    elif keyword == "up":
        screen.button(False)
    elif keyword in ("hold", "wait"):
        time.sleep(int(words[1]) / 1000.0)
    elif keyword == "key":
        screen.key(words[1])
    else:
        raise CheckFailed(f"no way to play '{line}' under Wine")


class Checks:
    def __init__(self, args):
        self.args = args
        self.out = Path(args.out).resolve()
        self.figures = {"sessions": 0, "steps": 0, "pixels": 0, "checks": 0}
        self.retries = []
        self.failures = []
        build = Path(args.win32_build)
        self.wine = Wine(build / "wine-prefix", [build / "Vitrelo.exe", build / "PegHelp.exe",
                                                  build / "Vitrelo.htm", build / "vitrelo-send.exe",
                                                  build / "menu-bar-probe.exe"])
        self.settings_probe = build / "settings-probe.exe"

    def record(self, name, function, *arguments):
        """Runs one check. A check that fails runs once more (each starts its
        own program and ends it, so a second run starts clean): under load,
        Wine now and then ends one of its processes at once with 1, which no
        code of ours returns. Both tries are said; a second failure fails."""
        for attempt in (1, 2):
            try:
                function(*arguments)
                print(f"  ok    {name}" + (" (at the second try)" if attempt == 2 else ""), flush=True)
                return
            except CheckFailed as failure:
                reason = str(failure)
            except Exception as error:  # a fault of the check itself: say so, go on
                reason = f"the check broke: {error!r}"
            if attempt == 1:
                print(f"  again {name}: {reason}", flush=True)
                self.retries.append(f"{name}: {reason}")
        print(f"  FAIL  {name}: {reason}", flush=True)
        self.failures.append(f"{name}: {reason}")

    def launch(self, screen, picture):
        # The program ends only with 0; a start that ends at once with another
        # code was refused by Wine's loader (seen rarely, with its server
        # busy), so it is tried once more, and said.
        log = self.out / "wine-start.log"
        process = self.wine.start_program("Vitrelo.exe", log=log)
        try:
            wait_for(lambda: process.poll() is not None or screen.full_screen_window(), START_TIMEOUT,
                     "the program's full-screen window")
            if process.poll() is not None and process.returncode != 0:
                print(f"  note  Wine ended a start of Vitrelo.exe with {process.returncode}, before its window; "
                      f"started again ({log.read_text(errors='replace').strip()[:300]!r})", flush=True)
                process = self.wine.start_program("Vitrelo.exe", log=log)
                wait_for(lambda: process.poll() is not None or screen.full_screen_window(), START_TIMEOUT,
                         "the program's full-screen window")
            if process.poll() is not None:
                raise CheckFailed(f"Vitrelo.exe ended at start with {process.returncode} "
                                  f"(Wine said: {log.read_text(errors='replace').strip()[:300]!r})")
            # Above the menu bar's band: the program's menu bar, where it has
            # one, shows until the first touch.
            above = (0, 0, screen.width, screen.height - MENU_BAR_HEIGHT)
            wanted = picture.crop(above).tobytes()
            wait_for(lambda: screen.grab().crop(above).tobytes() == wanted, STEP_TIMEOUT,
                     "the frozen picture on the full-screen window")
            # The first touch waits until the window system has settled: a
            # touch while Wine still places the window can be lost.
            wait_for(lambda: screen.settled(SETTLE_TIME), STEP_TIMEOUT, "the screen to settle")
        except CheckFailed:
            process.kill()
            raise
        return process

    def lens_session(self, screen, session, picture, picture_file):
        folder = self.out / f"{screen.width}x{screen.height}" / session.name
        folder.mkdir(parents=True, exist_ok=True)
        expected = run_on_device(self.args.device, session, (screen.width, screen.height), picture_file, folder)
        self.wine.set_settings(session.settings)
        process = self.launch(screen, picture)
        try:
            for index, line in enumerate(session.steps):
                perform(screen, line)
                if index in session.unshot:
                    continue
                wanted = expected[index].tobytes()
                shot = [None]

                def matches():
                    shot[0] = screen.grab()
                    return shot[0].tobytes() == wanted
                try:
                    wait_for(matches, STEP_TIMEOUT, f"step {index} '{line}' to equal the device")
                except CheckFailed:
                    shot[0].save(folder / f"wine-{index:02}.png")
                    raise CheckFailed(f"after step {index} '{line}': "
                                      f"{describe_difference(shot[0], expected[index])} "
                                      f"(screens in {folder})")
                self.figures["steps"] += 1
                self.figures["pixels"] += screen.width * screen.height
                if self.args.keep:
                    shot[0].save(folder / f"wine-{index:02}.png")
            code = wait_exit(process, EXIT_TIMEOUT, "Vitrelo.exe")
            if code != session.exit_code:
                raise CheckFailed(f"Vitrelo.exe ended with {code}, the device's program with {session.exit_code}")
            self.figures["sessions"] += 1
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

    def run_size(self, width, height, sessions, extra_checks):
        screen = XScreen(width, height)
        try:
            self.wine.start(screen)
            picture = Image.open(self.args.picture).convert("RGB") if self.args.picture else pattern(width, height)
            if picture.size != (width, height):
                raise CheckFailed(f"the picture is {picture.size[0]} x {picture.size[1]}, the screen {width} x {height}")
            picture_file = self.out / f"picture-{width}x{height}.png"
            picture_file.parent.mkdir(parents=True, exist_ok=True)
            picture.save(picture_file)
            screen.show_picture(picture)
            print(f"{width} x {height} on display {screen.name}", flush=True)
            for session in sessions:
                self.record(session.name, self.lens_session, screen, session, picture, picture_file)
            for name, check in extra_checks:
                self.record(name, check, screen, picture)
        finally:
            self.wine.stop()
            screen.close()

    # ---- what the program does, where the desktop's own dialogs differ

    def with_program(self, screen, picture, body):
        """Starts the program with the default settings, runs body, then ends
        the program with Ctrl+Q, which must give exit code 0."""
        self.wine.set_settings({})
        process = self.launch(screen, picture)
        try:
            body(process)
            if process.poll() is not None:
                raise CheckFailed(f"Vitrelo.exe ended early with {process.returncode}")
            screen.key("ctrl+q")
            code = wait_exit(process, EXIT_TIMEOUT, "Vitrelo.exe after Ctrl+Q")
            if code != 0:
                raise CheckFailed(f"Vitrelo.exe ended with {code} after Ctrl+Q")
            self.figures["checks"] += 1
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

    def capture_check(self, screen, picture):
        target = INSTALL_FOLDER + "\\capture.bmp"
        target_file = self.wine.unix_path(target)
        target_file.unlink(missing_ok=True)

        def body(process):
            before = screen.grab().tobytes()
            self.send("command", "40009")
            # The desktop's save dialog opens with the focus on its name.
            wait_for(lambda: screen.grab().tobytes() != before, STEP_TIMEOUT, "the save dialog")
            time.sleep(0.5)
            if self.args.keep:
                screen.grab().save(self.out / f"save-dialog-{screen.width}x{screen.height}.png")
            screen.type_text(target)
            screen.key("return")
            size = 54 + bmp_row(screen.width) * screen.height
            wait_for(lambda: target_file.exists() and target_file.stat().st_size == size, STEP_TIMEOUT,
                     "the captured bitmap")
            captured = Image.open(target_file)
            captured.load()
            if captured.mode != "RGB" or captured.size != picture.size:
                raise CheckFailed(f"the capture is {captured.mode} {captured.size}")
            if captured.tobytes() != picture.tobytes():
                raise CheckFailed(f"the capture differs from the picture: {describe_difference(captured, picture)}")
            self.figures["pixels"] += screen.width * screen.height
        self.with_program(screen, picture, body)

    def help_check(self, screen, picture):
        log = self.wine.unix_path(INSTALL_FOLDER + "\\help.log")
        log.unlink(missing_ok=True)
        self.wine.env["VITRELO_HELP_LOG"] = INSTALL_FOLDER + "\\help.log"

        def body(process):
            self.send("help")
            wait_for(log.exists, STEP_TIMEOUT, "the help viewer's log")
            time.sleep(0.2)
            opened = log.read_text(encoding="utf-8").strip()
            if opened.lower() != (INSTALL_FOLDER + "\\Vitrelo.htm").lower():
                raise CheckFailed(f"the help viewer opened '{opened}'")
            # A second start finds the first and ends at once.
            second = self.wine.start_program("Vitrelo.exe")
            code = wait_exit(second, EXIT_TIMEOUT, "a second Vitrelo.exe")
            if code != 0:
                raise CheckFailed(f"the second start ended with {code}")
        try:
            self.with_program(screen, picture, body)
        finally:
            self.wine.env.pop("VITRELO_HELP_LOG")

    def about_check(self, screen, picture):
        def body(process):
            before = screen.grab().tobytes()
            screen.key("ctrl+a")
            wait_for(lambda: screen.grab().tobytes() != before, STEP_TIMEOUT, "the About box")
            time.sleep(0.5)
            if self.args.keep:
                screen.grab().save(self.out / f"about-{screen.width}x{screen.height}.png")
            # Enter is the box's OK; the program is full screen again.
            screen.key("return")
            wait_for(lambda: screen.grab().tobytes() == before and screen.full_screen_window(),
                     STEP_TIMEOUT, "the full-screen picture after the About box")
        self.with_program(screen, picture, body)

    def menu_bar_check(self, screen, picture):
        """The port's menu bar over the program's resources, given tooltips
        (the handheld's TB_SETTOOLTIPS), images and buttons as the program
        does: the "Tools" drop-down and three buttons along the bottom of the
        screen, each with its tooltip; tapping "Tools" opens the Tools menu,
        whose About reaches the window as WM_COMMAND 40003."""
        report = self.wine.unix_path(INSTALL_FOLDER + "\\menu-bar.txt")
        report.unlink(missing_ok=True)
        process = self.wine.start_program("menu-bar-probe.exe", [INSTALL_FOLDER + "\\menu-bar.txt"])
        try:
            wait_for(lambda: process.poll() is not None or (report.exists() and "ready" in report.read_text()),
                     START_TIMEOUT, "the menu bar probe's report")
            if process.poll() is not None:
                said = report.read_text().strip() if report.exists() else "no report"
                raise CheckFailed(f"menu-bar-probe.exe ended with {process.returncode}: {said}")
            lines = dict(line.split(" ", 1) for line in report.read_text().splitlines() if " " in line)
            expected = {"bar": f"0 {screen.height - 26} {screen.width} 26", "buttons": "4",
                        "button": "40001 Tools", "tooltips": "1", "images": "3"}
            for key, value in expected.items():
                if lines.get(key) != value:
                    raise CheckFailed(f"the menu bar's {key} is '{lines.get(key)}', not '{value}'")
            tips = [line for line in report.read_text().splitlines() if line.startswith("tip ")]
            wanted_tips = ["tip 40001 Tools", "tip 40005 General Setting ", "tip 40009 Capture Full Screen",
                           "tip 40003 About"]
            if tips != wanted_tips:
                raise CheckFailed(f"the tooltips are {tips}, not {wanted_tips}")
            before = screen.grab()
            screen.motion(12, screen.height - 13)
            screen.button(True)
            screen.button(False)
            wait_for(lambda: screen.grab().tobytes() != before.tobytes(), STEP_TIMEOUT, "the Tools menu")
            time.sleep(0.3)
            if self.args.keep:
                screen.grab().save(self.out / f"tools-menu-{screen.width}x{screen.height}.png")
            # Up from no selection picks the last item, About.
            screen.key("up")
            screen.key("return")
            code = wait_exit(process, EXIT_TIMEOUT, "menu-bar-probe.exe after About")
            chosen = report.read_text().splitlines()[-1]
            if code != 0 or chosen != "command 40003":
                raise CheckFailed(f"the probe ended with {code}, its last line '{chosen}'")
            self.figures["checks"] += 1
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

    def control_page_check(self, screen, picture):
        """The Control page's registry work on the desktop: choosing a button
        writes the program's quoted path into its key, choosing another gives
        the first its ResetCmd back, SHGetAppKeyAssoc finds the program's
        button, the buttons' names can be read, and UnregisterFunc1 (absent
        here: coredll.dll is the handheld's) is not needed."""
        programs = ["calendar", "contacts", "inbox", "tasks", "notes"]
        keys = {f"{BUTTON_KEYS}\\40C{i + 1}": {"": f"\\Windows\\{program}.exe",
                                              "ResetCmd": f"\\Windows\\{program}.exe", "Name": f"Button {i + 1}"}
                for i, program in enumerate(programs)}
        self.wine.import_keys(keys)
        folder = r"C:\Program Files\VitreloProbe"
        self.wine.unix_path(folder).mkdir(parents=True, exist_ok=True)
        shutil.copy2(self.settings_probe, self.wine.unix_path(folder + "\\Vitrelo.exe"))
        report = self.wine.unix_path(folder + "\\report.txt")
        report.unlink(missing_ok=True)
        result = self.wine.run([folder + "\\Vitrelo.exe", "2", "4"], check=False)
        if result.returncode != 0:
            raise CheckFailed(f"the settings probe ended with {result.returncode}")
        said = report.read_text().splitlines()
        wanted = ["key C5"] + [f"name {i} Button {i + 1}" for i in range(5)]
        if said != wanted:
            raise CheckFailed(f"the probe reported {said}, not {wanted}")
        expected = {f"{BUTTON_KEYS}\\40C3": "\\Windows\\inbox.exe",
                    f"{BUTTON_KEYS}\\40C5": f'"{folder}\\Vitrelo.exe"',
                    f"{BUTTON_KEYS}\\40C1": "\\Windows\\calendar.exe"}
        for key, value in expected.items():
            found = self.wine.query(key, "")
            if found != value:
                raise CheckFailed(f"{key} runs '{found}', not '{value}'")
        button = self.wine.query(SETTINGS_KEY, "Button")
        if button != "0x4":
            raise CheckFailed(f"the settings' Button is {button}, not 0x4")
        self.figures["checks"] += 1

    def options_check(self, screen, picture):
        """The Options sheet (the desktop's own, with the program's pages)
        opened and closed with OK (Enter on the desktop, the caption's OK on
        the handheld) keeps every setting as it was: the registry then holds
        what the device's registry holds after the same session."""
        settings = {"Horizontal": 100, "Vertical": 90, "Weight": 4, "Border": 0, "TapNHold": 1, "Docking": 0,
                    "Button": 2}
        folder = self.out / "options"
        device_folder = folder / "device"
        if device_folder.exists():
            shutil.rmtree(device_folder)
        device_registry(device_folder, settings)
        # The handheld's sheet has its OK in the shell's caption, top right.
        ok = f"{screen.width - 17} 13"
        (folder / "script.txt").write_text(f"launch\ncommand 40005\ndown {ok}\nup\nkey ctrl+Q\n")
        result = subprocess.run([self.args.device, "--size", f"{screen.width}x{screen.height}", "--depth", "32",
                                 "--no-shell", "--device", str(device_folder), "--script", str(folder / "script.txt"),
                                 "--log", str(folder / "device.log")], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=120)
        if result.returncode != 0:
            raise CheckFailed(f"the device's Options session ended with {result.returncode}: "
                              f"{result.stdout.decode()[-300:]}")
        on_device = device_values((device_folder / "system.reg").read_text(), settings)

        self.wine.set_settings(settings)
        process = self.launch(screen, picture)
        try:
            before = screen.grab().tobytes()
            self.send("command", "40005")
            wait_for(lambda: screen.grab().tobytes() != before, STEP_TIMEOUT, "the Options sheet")
            time.sleep(0.5)
            screen.grab().save(self.out / f"options-{screen.width}x{screen.height}.png")
            screen.key("return")
            wait_for(lambda: process.poll() is not None or screen.grab().tobytes() == before, STEP_TIMEOUT,
                     "the full-screen picture after the Options sheet")
            screen.key("ctrl+q")
            code = wait_exit(process, EXIT_TIMEOUT, "Vitrelo.exe after the Options sheet")
            if code != 0:
                raise CheckFailed(f"Vitrelo.exe ended with {code}")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        under_wine = {name: self.wine.query(SETTINGS_KEY, name) for name in settings}
        under_wine = {name: int(value, 16) if value else None for name, value in under_wine.items()}
        if under_wine != on_device:
            raise CheckFailed(f"after the Options sheet Wine's registry holds {under_wine}, the device's {on_device}")
        self.figures["checks"] += 1

    def program_menu_bar_check(self, screen, picture):
        """The program's own menu bar, where it has one: a tap on "Tools"
        opens the Tools menu without ending the run (the bar takes no
        activation), and its About opens the About box."""
        def body(process):
            before = screen.grab()
            band = (0, screen.height - MENU_BAR_HEIGHT, screen.width, screen.height)
            if before.crop(band).tobytes() == picture.crop(band).tobytes():
                raise CheckFailed("the program shows no menu bar at start")
            screen.motion(12, screen.height - 13)
            screen.button(True)
            screen.button(False)
            wait_for(lambda: process.poll() is not None or screen.grab().tobytes() != before.tobytes(),
                     STEP_TIMEOUT, "the Tools menu")
            time.sleep(0.5)
            if process.poll() is not None:
                raise CheckFailed(f"a tap on Tools ended the program ({process.returncode})")
            menu = screen.grab()
            if self.args.keep:
                menu.save(self.out / f"program-tools-menu-{screen.width}x{screen.height}.png")
            # Up from no selection picks the last item, About.
            screen.key("up")
            screen.key("return")
            wait_for(lambda: process.poll() is not None or screen.grab().tobytes() != menu.tobytes(),
                     STEP_TIMEOUT, "the About box")
            time.sleep(0.5)
            if self.args.keep:
                screen.grab().save(self.out / f"program-about-{screen.width}x{screen.height}.png")
            screen.key("return")
            time.sleep(0.5)
        self.with_program(screen, picture, body)

    def send(self, *arguments):
        result = self.wine.run([INSTALL_FOLDER + "\\vitrelo-send.exe"] + list(arguments), check=False)
        if result.returncode != 0:
            raise CheckFailed(f"vitrelo-send {' '.join(arguments)} ended with {result.returncode}")


def bmp_row(width):
    return (width * 3 + 3) // 4 * 4


# ---------------------------------------------------------------- sessions

def lens_path(width, height):
    """Touch, drag across the bands' switch points and the corners, lift."""
    return [f"down {width * 5 // 12} {height * 15 // 32}", f"move {width * 5 // 12 + 1} {height * 15 // 32}",
            f"move {width * 5 // 6} {height * 23 // 32}", f"move {width // 8} {height // 8}",
            f"move {width - 1} {height - 1}", "move 0 0", "up"]


def tap_and_hold_keys(width, height):
    """Tap (no gesture), the keys move the lens, Enter ends."""
    return [f"down {width // 2} {height // 2}", "up", "key LEFT", "key LEFT", "key UP", "key RIGHT",
            "key DOWN", "key DOWN", "key RETURN"]


def sessions_for(width, height):
    floating, top_bottom, left_right = 9, 0, 1
    path = lens_path(width, height)
    sessions = [Session(f"floating-zoom{zoom}", {"Docking": floating, "Weight": zoom}, path)
                for zoom in (2, 3, 4, 5)]
    sessions += [
        Session("top-bottom-band-zoom3", {"Docking": top_bottom, "Weight": 3}, path),
        Session("left-right-band-zoom2", {"Docking": left_right, "Weight": 2}, path),
        Session("floating-border-off", {"Docking": floating, "Weight": 2, "Border": 0}, path),
        # No shot while the stylus is down: on real time a slow machine could
        # not take one within the 500 ms before the hold is a gesture.
        Session("tap-and-hold-keys", {"Docking": floating, "Weight": 3, "TapNHold": 1},
                tap_and_hold_keys(width, height), unshot={0}),
        Session("tap-and-hold-band-keys", {"Docking": top_bottom, "Weight": 2, "TapNHold": 1},
                tap_and_hold_keys(width, height), unshot={0}),
        # Holding still ends the run: the step's screen is the picture again.
        Session("tap-and-hold-gesture", {"Docking": floating, "Weight": 4, "TapNHold": 1},
                [f"down {width // 3} {height // 3}", "hold 1500", "up"], unshot={0}),
    ]
    return sessions


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--device", required=True, help="the vitrelo-device executable")
    parser.add_argument("--win32-build", required=True, help="the build folder of ports/win32")
    parser.add_argument("--out", required=True, help="folder for the screens and the device folders")
    parser.add_argument("--sizes", default="240x320,320x240,480x640", help="screen sizes, WxH,WxH")
    parser.add_argument("--only", default="", help="run only the sessions whose name has this text")
    parser.add_argument("--keep", action="store_true", help="keep every Wine screen, not only failing ones")
    parser.add_argument("--picture", default="", help="a PNG of the screen's size in place of the test pattern")
    args = parser.parse_args()

    checks = Checks(args)
    started = time.monotonic()
    sizes = [tuple(int(v) for v in size.split("x")) for size in args.sizes.split(",")]
    for number, (width, height) in enumerate(sizes):
        sessions = [s for s in sessions_for(width, height) if args.only in s.name]
        extra = []
        if number == 0:
            extra = [("capture writes the frozen screen", checks.capture_check),
                     ("help opens the page beside the program; a second start ends", checks.help_check),
                     ("About box and back to full screen", checks.about_check),
                     ("menu bar: Tools drop-down, tooltips, images, its About", checks.menu_bar_check),
                     ("Control page: hardware buttons in the registry", checks.control_page_check)]
            if "SHCreateMenuBar" in (SOURCE_ROOT / "app" / "menu_bar.cpp").read_text():
                extra.append(("the program's menu bar: Tools, About", checks.program_menu_bar_check))
            # The Options sheet, once the program has one.
            if (SOURCE_ROOT / "settings" / "options_sheet.cpp").exists():
                extra.append(("Options sheet: the registry after OK equals the device's", checks.options_check))
            else:
                print("(no Options sheet in this program yet: its check does not run)")
            extra = [(n, c) for n, c in extra if args.only in n]
        checks.run_size(width, height, sessions, extra)
    figures = checks.figures
    print(f"{figures['sessions']} lens sessions, {figures['steps']} screens compared "
          f"({figures['pixels']} pixels), {figures['checks']} other checks, "
          f"{len(checks.retries)} run again, {len(checks.failures)} failed, in {time.monotonic() - started:.0f} s")
    if checks.failures:
        print("FAILED:\n  " + "\n  ".join(checks.failures))
        return 1
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except CheckFailed as failure:
        print(f"wine checks: {failure}", file=sys.stderr)
        sys.exit(1)
