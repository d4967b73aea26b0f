"""The Images grid read through AT-SPI, as a screen reader reads it.

Serves a page of three pictures on a loopback server, starts the program on it, shows the Images
tab in Grid view, and checks the grid: a list box of several choices named "Pictures" whose items
are list items named by their files and described by their alt text, size and type; Grid view
gives it the focus, Tab leaves it and Shift+Tab comes back to its first picture, and the arrow
keys move the focus from picture to picture; Return shows the picture in the viewer, named and
described as in the grid, Right the next one, and Escape goes back to the grid on that one. Run by grid-access.sh on a bus of its own.
"""
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# name: (width, height, alt)
PICTURES = {
    "tower.png": (60, 90, "The tower"),
    "river.png": (120, 40, ""),
    "square.png": (50, 50, "A red square"),
}


def png(width, height):
    """A PNG of one colour."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    rows = b"".join(b"\0" + b"\xc0\x30\x30" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


PAGE = "<html><head><title>Pictures</title></head><body>" + "".join(
    '<img src="%s" alt="%s">' % (name, alt) for name, (_, _, alt) in PICTURES.items()) + "</body></html>"


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        name = self.path.lstrip("/")
        if name in PICTURES:
            body, kind = png(*PICTURES[name][:2]), "image/png"
        else:
            body, kind = PAGE.encode(), "text/html; charset=utf-8"
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def wait_for(what, check, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = check()
        if found:
            return found
        time.sleep(0.25)
    sys.exit("timed out waiting for " + what)


def comes(check, seconds=10):
    """Whether check() becomes true within the time."""
    end = time.monotonic() + seconds
    while not check():
        if time.monotonic() > end:
            return False
        time.sleep(0.1)
    return True


def find(root, role, name, depth=0):
    """The first accessible under root with this role and name; web content is not entered."""
    if root is None or depth > 40:
        return None
    try:
        if root.get_role() == role and root.get_name() == name:
            return root
        if root.get_role() in (Atspi.Role.DOCUMENT_WEB, Atspi.Role.DOCUMENT_FRAME):
            return None
        for i in range(root.get_child_count()):
            found = find(root.get_child_at_index(i), role, name, depth + 1)
            if found is not None:
                return found
    except gi.repository.GLib.Error:
        return None
    return None


def has_focus(one):
    try:
        return one.get_state_set().contains(Atspi.StateType.FOCUSED)
    except gi.repository.GLib.Error:
        return False


def focused_elsewhere(root, grid, depth=0):
    """Whether something under root other than the grid and its pictures has the focus."""
    if root is None or depth > 40 or root == grid:
        return False
    if has_focus(root):
        return True
    try:
        if root.get_role() in (Atspi.Role.DOCUMENT_WEB, Atspi.Role.DOCUMENT_FRAME):
            return False
        return any(focused_elsewhere(root.get_child_at_index(i), grid, depth + 1)
                   for i in range(root.get_child_count()))
    except gi.repository.GLib.Error:
        return False


def focused_in(app, grid):
    """Whether the grid has the focus: itself, or (as ATK says it) the picture under its cursor.
    The picture under the cursor stays focused when the view loses the focus, so the focus must
    also be nowhere else."""
    mine = [grid] + [grid.get_child_at_index(i) for i in range(grid.get_child_count())]
    return any(has_focus(one) for one in mine) and not focused_elsewhere(app, grid)


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def main():
    velmora = sys.argv[1]
    work = tempfile.mkdtemp()
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work + "/config", XDG_DATA_HOME=work + "/data",
               XDG_CACHE_HOME=work + "/cache", VELMORA_TRACE="1")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/pictures.html" % server.server_address[1]
    log = open(os.path.join(work, "log"), "w+")
    program = subprocess.Popen([velmora, url], env=env, stderr=log)
    failures = []
    try:
        Atspi.init()
        app = wait_for("the program on the accessibility bus", lambda: application(program.pid))
        wait_for("the pictures analysed", lambda: "pane 2 finished" in open(log.name).read())
        tab = wait_for("the Images tab", lambda: find(app, Atspi.Role.PAGE_TAB, "Images"))
        strip = tab.get_parent()
        strip.select_child(tab.get_index_in_parent())
        grid_button = wait_for("the Grid view button", lambda: find(app, Atspi.Role.TOGGLE_BUTTON, "Grid")
                               or find(app, Atspi.Role.RADIO_BUTTON, "Grid"))
        grid_button.do_action(0)
        grid = wait_for("the grid", lambda: find(app, Atspi.Role.LIST_BOX, "Pictures"))
        wait_for("the grid's pictures", lambda: grid.get_child_count() == len(PICTURES))
        states = grid.get_state_set()
        for state in (Atspi.StateType.MULTISELECTABLE, Atspi.StateType.FOCUSABLE,
                      Atspi.StateType.SHOWING):
            if not states.contains(state):
                failures.append("the grid is not %s" % state.value_nick)
        if not comes(lambda: focused_in(app, grid)):
            failures.append("the grid does not have the focus in Grid view")
        # The sizes come with the engine's record of the pictures it loaded, maybe after the page.
        comes(lambda: all("\u00d7" in (grid.get_child_at_index(i).get_description() or "")
                          for i in range(grid.get_child_count())), 30)
        for i, (name, (width, height, alt)) in enumerate(PICTURES.items()):
            item = grid.get_child_at_index(i)
            said = "%d \u00d7 %d, PNG" % (width, height)
            # Alt text comes with the page's words about its pictures, where they are read.
            expected = {said, alt + ", " + said} if alt else {said}
            if item.get_role() != Atspi.Role.LIST_ITEM:
                failures.append("%s is a %s, not a list item" % (name, item.get_role_name()))
            if item.get_name() != name:
                failures.append("item %d is named %r, not %r" % (i, item.get_name(), name))
            if item.get_description() not in expected:
                failures.append("%s is described %r, not one of %r" % (name, item.get_description(), expected))
            if item.get_image_description() != item.get_description():
                failures.append("%s has the image description %r" % (name, item.get_image_description()))
            if not item.get_state_set().contains(Atspi.StateType.SELECTABLE):
                failures.append("%s cannot be selected" % name)
        # Tab leaves the grid for the next control, and Shift+Tab comes back to it.
        for key, focused in (("Tab", False), ("shift+Tab", True)):
            subprocess.run(["xdotool", "key", key], check=True)
            if not comes(lambda: focused_in(app, grid) == focused):
                failures.append("after %s the grid %s the focus" % (key, "lacks" if focused else "keeps"))
        # Coming back by the keyboard puts the focus on the first picture, and the arrows move it
        # from picture to picture.
        for key, position in ((None, 0), ("Right", 1), ("Right", 2), ("Left", 1)):
            if key:
                subprocess.run(["xdotool", "key", key], check=True)
            focused = wait_for("the focus on picture %d" % position, lambda: [
                i for i in range(grid.get_child_count())
                if grid.get_child_at_index(i).get_state_set().contains(Atspi.StateType.FOCUSED)] or None, 10)
            if focused != [position]:
                failures.append("after %s the focus is on %r, not picture %d" % (key, focused, position))
        # Return shows the picture under the cursor in the viewer, which a screen reader names as
        # the grid does; Right goes on to the next picture, Escape back to the grid on it.
        described = {grid.get_child_at_index(i).get_name(): grid.get_child_at_index(i).get_description()
                     for i in range(grid.get_child_count())}
        for key, name in (("Return", "river.png"), ("Right", "square.png")):
            subprocess.run(["xdotool", "key", key], check=True)
            shown = comes(lambda: (lambda image: image is not None and has_focus(image))(
                find(app, Atspi.Role.IMAGE, name)))
            image = find(app, Atspi.Role.IMAGE, name)
            if not shown or image is None:
                failures.append("after %s the viewer does not show %s with the focus" % (key, name))
            elif image.get_description() != described[name]:
                failures.append("the viewer describes %s as %r" % (name, image.get_description()))
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        if not comes(lambda: focused_in(app, grid) and has_focus(grid.get_child_at_index(2))):
            failures.append("after Escape the focus is not on square.png in the grid")
    finally:
        program.terminate()
        try:
            program.wait(20)
        except subprocess.TimeoutExpired:
            program.kill()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(failure, file=sys.stderr)
    print("read %d pictures of the grid" % len(PICTURES))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
