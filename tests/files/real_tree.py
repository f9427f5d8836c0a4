#!/usr/bin/env python3
"""The tree of the whole run on real files, made and checked from the Linux
side, where modes, symbolic links, inodes and link counts are plain facts.

  real_tree.py make ROOT    makes the tree and records it (ROOT.before.json)
  real_tree.py check ROOT   checks what the run (real_tree_test.cpp) did to it,
                            then removes the tree
  real_tree.py run ROOT COMMAND...
                            makes the tree, runs COMMAND (the Windows program
                            that runs the copy on it), checks the tree; fails
                            when either fails

ROOT/d is the listed folder, ROOT/fuera holds what links of the listed folder
lead to, and a folder on another file system (/dev/shm) holds the source of
the subfolder `otro`, a symbolic link to it. When run as root, the tree is
given to the user the Windows tests run as (QUORVANE_WINE_USER).
"""
import codecs
import hashlib
import json
import os
import re
import shutil
import stat
import subprocess
import sys

FILE_NAME = "acta.pdf"


def program_text(name):
    """A text constant of the program's copy/WorkFolder.h, which names the
    run's own folder and its files in one place."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "copy", "WorkFolder.h")
    with open(header, encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"constexpr const char\* " + name + r"\s*=((?:\s*\"(?:[^\"\\]|\\.)*\")+);", text)
    if not found:
        sys.exit(f"real_tree: no text {name} in {header}")
    parts = re.findall(r'"((?:[^"\\]|\\.)*)"', found.group(1))
    return codecs.decode("".join(parts), "unicode_escape")


WORK_FOLDER = program_text("kWorkFolderName")
HOLD_NAME = program_text("kHoldName")
HOLD_MARK = program_text("kHoldMark")
# Wine keeps the DOS attributes in this extended attribute: directory and
# hidden, as a leftover of the run is.
DOS_ATTRIBUTES = ("user.DOSATTRIB", b"0x12")


def contents(seed, size=3000):
    out = bytearray()
    counter = 0
    while len(out) < size:
        out += hashlib.sha256(f"{seed}/{counter}".encode()).digest()
        counter += 1
    return bytes(out[:size])


def other_volume(root):
    return "/dev/shm/quorvane-real-tree-" + hashlib.sha256(os.path.abspath(root).encode()).hexdigest()[:12]


# Each subfolder of the listed folder with a source, and what stands at its
# target before the run: (subfolder, kind of target, mode).
SUBFOLDERS = [
    ("presente", "file", 0o644),
    ("ausente", None, None),
    ("m600", "file", 0o600),
    ("m640", "file", 0o640),
    ("m644", "file", 0o644),
    ("m660", "file", 0o660),
    ("m666", "file", 0o666),
    ("vinculo", "symlink", None),
    ("duro", "hardlink", 0o644),
    ("Acta2023", "case", 0o644),
]


def write(path, data, mode=0o644):
    with open(path, "wb") as out:
        out.write(data)
    os.chmod(path, mode)


def make(root):
    if os.path.lexists(root):
        shutil.rmtree(root)
    elsewhere = other_volume(root)
    if os.path.lexists(elsewhere):
        shutil.rmtree(elsewhere)
    d = os.path.join(root, "d")
    fuera = os.path.join(root, "fuera")
    os.makedirs(d)
    os.makedirs(fuera)
    for name, kind, mode in SUBFOLDERS:
        os.mkdir(os.path.join(d, name))
        write(os.path.join(d, name, FILE_NAME), contents(name + "/nuevo"))
        target = os.path.join(d, name + ".pdf")
        old = contents(name + "/viejo", 2000)
        if kind == "file":
            write(target, old, mode)
        elif kind == "symlink":
            write(os.path.join(fuera, "vinculado.pdf"), old)
            os.symlink("../fuera/vinculado.pdf", target)
        elif kind == "hardlink":
            write(target, old, mode)
            os.link(target, os.path.join(fuera, "duro-otro.pdf"))
        elif kind == "case":
            write(os.path.join(d, name.upper() + ".PDF"), old, mode)
    # A subfolder without the file: an error line, no target.
    os.mkdir(os.path.join(d, "sinacta"))
    write(os.path.join(d, "sinacta", "otro.txt"), contents("sinacta"))
    # A subfolder on another file system, through a symbolic link.
    os.makedirs(os.path.join(elsewhere, "otro"))
    write(os.path.join(elsewhere, "otro", FILE_NAME), contents("otro/nuevo"))
    os.symlink(os.path.join(elsewhere, "otro"), os.path.join(d, "otro"))
    if os.stat(elsewhere).st_dev == os.stat(d).st_dev:
        sys.exit(f"real_tree: {elsewhere} is on the file system of {d}: no other volume here")
    # Folders of stopped runs, with the file that marks them the program's:
    # one of only temporaries, one that also holds a file the program did
    # not make; and one of the same name without the mark, no run's.
    for number, names in ((1, ["3.tmp", HOLD_NAME]), (2, ["4.tmp", "notas.txt", HOLD_NAME]), (3, ["5.tmp"])):
        leftover = os.path.join(d, WORK_FOLDER + str(number))
        os.mkdir(leftover)
        for name in names:
            mark = HOLD_MARK.encode() if name == HOLD_NAME else contents(leftover + name, 100)
            write(os.path.join(leftover, name), mark)
        os.setxattr(leftover, *DOS_ATTRIBUTES)

    user = os.environ.get("QUORVANE_WINE_USER")
    if os.getuid() == 0 and user:
        for place in (root, elsewhere):
            shutil.chown(place, user)
            for folder, dirs, files in os.walk(place):
                for name in dirs + files:
                    os.chown(os.path.join(folder, name), *owner_of(user), follow_symlinks=False)
    with open(root + ".before.json", "w") as out:
        json.dump(snapshot(root), out, indent=1, sort_keys=True)


def owner_of(user):
    import pwd

    entry = pwd.getpwnam(user)
    return entry.pw_uid, entry.pw_gid


def describe(path):
    """What a path is, as lstat and the folder show it."""
    info = os.lstat(path)
    entry = {"mode": stat.S_IMODE(info.st_mode), "inode": info.st_ino, "links": info.st_nlink, "uid": info.st_uid}
    if stat.S_ISLNK(info.st_mode):
        entry["type"] = "symlink"
        entry["to"] = os.readlink(path)
        del entry["mode"]
    elif stat.S_ISDIR(info.st_mode):
        entry["type"] = "folder"
        entry["entries"] = sorted(os.listdir(path))
        entry["mtime"] = info.st_mtime_ns
    else:
        entry["type"] = "file"
        with open(path, "rb") as f:
            entry["sha256"] = hashlib.sha256(f.read()).hexdigest()
    return entry


def snapshot(root):
    places = {"": root, "<otro volumen>": other_volume(root)}
    out = {}
    for key, place in places.items():
        for folder, dirs, files in os.walk(place):
            for name in [None] + dirs + files:
                path = folder if name is None else os.path.join(folder, name)
                relative = os.path.relpath(path, place)
                out[key + ("" if relative == "." else "/" + relative)] = describe(path)
    return out


def sha(data):
    return hashlib.sha256(data).hexdigest()


def check(root):
    with open(root + ".before.json") as f:
        before = json.load(f)
    after = snapshot(root)
    failures = []

    def fail(text):
        failures.append(text)

    def expect(path, **facts):
        entry = after.get(path)
        if entry is None:
            fail(f"{path}: missing after the run")
            return
        for fact, value in facts.items():
            if entry.get(fact) != value:
                shown = (lambda v: oct(v) if isinstance(v, int) else repr(v)) if fact == "mode" else repr
                fail(f"{path}: {fact} is {shown(entry.get(fact))}, expected {shown(value)}")

    # What the run may change: the targets, what the links among them lead
    # to, the listed folder (its new targets, the leftovers it removes).
    changed = set()

    def new_copy(name):
        return sha(contents(name + "/nuevo"))

    # A plain target whose rights are a new file's: replaced by the rename
    # (a new inode), with the mode a new file gets.
    for name in ("presente", "m644"):
        path = f"/d/{name}.pdf"
        changed.add(path)
        expect(path, type="file", sha256=new_copy(name), mode=0o644, links=1)
        if after.get(path, {}).get("inode") == before[path]["inode"]:
            fail(f"{path}: still the same inode: not replaced by the rename")
    # No target before: a new file.
    changed.add("/d/ausente.pdf")
    expect("/d/ausente.pdf", type="file", sha256=new_copy("ausente"), links=1)
    # Other rights than a new file's: written in place, keeping the mode
    # (and so the same inode).
    for name in ("m600", "m640", "m660", "m666"):
        path = f"/d/{name}.pdf"
        changed.add(path)
        old = before[path]
        expect(path, type="file", sha256=new_copy(name), mode=old["mode"], inode=old["inode"], links=1)
    # A symbolic link stays the same link; the file it leads to gets the copy.
    changed.update(["/d/vinculo.pdf", "/fuera/vinculado.pdf"])
    expect("/d/vinculo.pdf", **{k: v for k, v in before["/d/vinculo.pdf"].items() if k != "links"})
    old = before["/fuera/vinculado.pdf"]
    expect("/fuera/vinculado.pdf", type="file", sha256=new_copy("vinculo"), inode=old["inode"], mode=old["mode"])
    # A file of two names stays one file: both names show the copy.
    changed.update(["/d/duro.pdf", "/fuera/duro-otro.pdf"])
    old = before["/d/duro.pdf"]
    for path in ("/d/duro.pdf", "/fuera/duro-otro.pdf"):
        expect(path, type="file", sha256=new_copy("duro"), inode=old["inode"], links=2, mode=old["mode"])
    # A target named like the subfolder but for letter case keeps its name.
    changed.add("/d/ACTA2023.PDF")
    expect("/d/ACTA2023.PDF", type="file", sha256=new_copy("Acta2023"), links=1)
    if "/d/Acta2023.pdf" in after:
        fail("/d/Acta2023.pdf: a second entry beside ACTA2023.PDF")
    # The subfolder on the other volume: a new target here, nothing there.
    changed.add("/d/otro.pdf")
    expect("/d/otro.pdf", type="file", sha256=new_copy("otro"), links=1)
    # The stopped runs' folders: only the temporaries and the mark go, and a
    # folder that holds anything else stays; one without the mark stays
    # whole.
    leftover = "/d/" + WORK_FOLDER
    gone = [leftover + "1", leftover + "1/3.tmp", leftover + "1/" + HOLD_NAME, leftover + "2/4.tmp",
            leftover + "2/" + HOLD_NAME]
    changed.update(gone + [leftover + "2"])
    for path in gone:
        if path in after:
            fail(f"{path}: a leftover of a stopped run is still there")
    expect(leftover + "2", type="folder", entries=["notas.txt"])
    # The listed folder holds the targets and nothing else of the run's own.
    changed.add("/d")
    expected_d = sorted(
        set(before["/d"]["entries"]) - {WORK_FOLDER + "1"} | {"ausente.pdf", "otro.pdf"}
    )
    expect("/d", type="folder", entries=expected_d)

    # Everything else is exactly as it was: every source, every subfolder's
    # entries and last-write time, on both volumes.
    for path, entry in before.items():
        if path in changed:
            continue
        if after.get(path) != entry:
            fail(f"{path}: changed by the run: before {entry}, after {after.get(path)}")
    for path in after:
        if path not in before and path not in changed:
            fail(f"{path}: made by the run")

    if failures:
        print("real_tree: the run did not leave the tree as expected:")
        for line in failures:
            print("  " + line)
        return 1
    print(f"real_tree: {len(before)} entries checked, all as expected")
    return 0


def remove(root):
    for place in (root, other_volume(root)):
        if os.path.lexists(place):
            shutil.rmtree(place)
    if os.path.exists(root + ".before.json"):
        os.remove(root + ".before.json")


def check_and_remove(root):
    if not os.path.exists(root + ".before.json"):
        sys.exit(f"real_tree: no tree was made at {root}")
    status = check(root)
    # A tree that is not as expected stays for a look, until the next make.
    if status == 0:
        remove(root)
    return status


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command not in ("make", "check", "run") or len(sys.argv) < (4 if command == "run" else 3):
        sys.exit(__doc__)
    root = os.path.abspath(sys.argv[2])
    if command == "make":
        make(root)
        return 0
    if command == "check":
        return check_and_remove(root)
    make(root)
    sys.stdout.flush()
    program = subprocess.run(sys.argv[3:]).returncode
    if program != 0:
        print(f"real_tree: the program ended with {program}")
    return check_and_remove(root) or (1 if program != 0 else 0)


if __name__ == "__main__":
    sys.exit(main())
