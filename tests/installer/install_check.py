#!/usr/bin/env python3
"""The setup program in a fresh Wine prefix of one architecture.

Installs silently and compares the registry and the program, start-menu
folders with what they held before: after installing, exactly the files and
keys of an installation; COM clients of each architecture then find the
class, and the installed handler offers its item on a simulated SD drive and
starts the installed formatter. Installing again, into the same folder and
into another one, leaves one installation; a file held open is removed at the
next restart; the quiet uninstall command leaves the prefix as it was; a
system older than Windows 2000 is refused.

  install_check.py --arch win64|win32 --runner tools/wine/run --setup SETUP
                   --dist DIST --version VERSION --work DIR
                   --client32 EXE --holder32 EXE [--client64 EXE --holder64 EXE]

Exits 0 when every check passed, 1 otherwise, naming each failed check.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import time

PRODUCT = "ZEVORAN SD Memory Card Format"
PUBLISHER = "ZEVORAN Corporation"
CLSID = "{7A4C2E19-3B8D-4F51-9E06-D2C7B1A8E534}"
LIBID = "{C3915F70-6D2A-4B8E-8F43-17AE9C2D06B1}"
IID = "{5E2B9D47-8C13-4A6F-B0E8-3D71C4A9F265}"
PROGIDS = ("CARDSHEL.CARDVERB", "CARDSHEL.CARDVERB.1")
UNINSTALLER = "uninstall.exe"
SHARED_FILES = ("Cardwell.exe", "Cardwell.chm", "CARDHUB.DLL", "CARDLINK.dll", "CARDSHEL.dll")
MACHINE = {"CARDSHEL.dll": 0x14C, "CARDSHEL64.dll": 0x8664}  # PE32 and PE32+ images
START_MENU = "ProgramData/Microsoft/Windows/Start Menu/Programs"
SHORTCUT = f"{START_MENU}/{PRODUCT}.lnk"
SESSION_MANAGER = r"HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Session Manager"
EXIT_RESTART_NEEDED = 3010
EXIT_REFUSED = 2
UNINSTALL_TIMEOUT = 120  # seconds
# The uninstaller runs from a copy of itself in a folder of the user's
# temporary folder, which Windows removes at the next restart.
UNINSTALLER_COPY = "\\~nsu"

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


# ---- The registry as reg.exe exports it ------------------------------------

def parse_registry(path):
    """{key in lower case: (key, {value name in lower case: data})}."""
    text = open(path, "rb").read().decode("utf-16")
    keys, current, pending = {}, None, ""
    for line in text.splitlines():
        if pending:
            line, pending = pending + line.strip(), ""
        if line.startswith("[") and line.endswith("]"):
            current = keys.setdefault(line[1:-1].lower(), (line[1:-1], {}))
        elif line.endswith("\\"):
            pending = line[:-1]
        elif current and line.startswith("@="):
            current[1]["@"] = line[2:]
        elif current and line.startswith('"'):
            split = line.index('"=')
            current[1][line[1:split].lower()] = line[split + 2:]
    return keys


def changes(before, after):
    """What differs: (key, None) for a key added or removed, (key, value name)
    for a value added, removed or changed."""
    found = []
    for key in sorted(set(before) | set(after)):
        if key not in before or key not in after:
            found.append(((after.get(key) or before[key])[0], None))
        if key not in after:
            continue
        old = before[key][1] if key in before else {}
        new = after[key][1]
        found += [(after[key][0], name) for name in sorted(set(old) | set(new)) if old.get(name) != new.get(name)]
    return found


def reg_string(text):
    """A string value as reg.exe exports it."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


# ---- The prefix ------------------------------------------------------------

class Prefix:
    def __init__(self, runner, arch, path):
        self.runner, self.arch, self.path = runner, arch, path
        self.program_files = "Program Files (x86)" if arch == "win64" else "Program Files"
        self.folder = f"{self.program_files}/{PRODUCT}"
        self.windows_folder = f"C:\\{self.program_files}\\{PRODUCT}"

    def command(self, *argv):
        """The runner's command line that runs a program in this prefix."""
        return [self.runner] + (["--win64"] if self.arch == "win64" else []) + ["--prefix", self.path, *argv]

    def run(self, *argv, env=None):
        result = subprocess.run(self.command(*argv), env=dict(os.environ, **(env or {})),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
        return result.returncode, result.stdout

    def unix(self, windows_path):
        return os.path.join(self.path, "drive_c", windows_path[3:].replace("\\", "/"))

    def registry(self):
        keys = {}
        for hive in ("HKLM", "HKCU"):
            export = os.path.join(os.path.dirname(self.path), f"{os.path.basename(self.path)}-{hive}.reg")
            # The 64-bit view holds the 32-bit one below its Wow6432Node keys.
            view = ["/reg:64"] if self.arch == "win64" else []
            code, output = self.run("reg", "export", hive, "Z:" + export.replace("/", "\\"), "/y", *view)
            if code != 0:
                raise RuntimeError(f"reg export {hive} failed: {output}")
            keys.update(parse_registry(export))
            os.remove(export)
        return keys

    def files(self):
        """{path below drive_c: size} of the program and start-menu folders."""
        found = {}
        for top in ("Program Files", "Program Files (x86)", START_MENU):
            for folder, _, names in os.walk(os.path.join(self.path, "drive_c", top)):
                for name in names:
                    full = os.path.join(folder, name)
                    found[os.path.relpath(full, os.path.join(self.path, "drive_c"))] = os.path.getsize(full)
        return found

    def temporary_files(self):
        """The files in the users' temporary folders. Folders are not counted:
        the uninstaller's copy of itself asks Windows to delete its folder
        before the copy, so an empty folder of it can outlast the restart."""
        users = os.path.join(self.path, "drive_c/users")
        return {os.path.relpath(os.path.join(folder, name), users)
                for user in os.listdir(users)
                for folder, _, names in os.walk(os.path.join(users, user, "Temp"))
                for name in names}

    def snapshot(self):
        return self.registry(), self.files()

    def processes(self, image):
        """Linux pids of this prefix's Windows processes whose command line names the image."""
        pids = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                environment = open(f"/proc/{pid}/environ", "rb").read().split(b"\0")
                command = open(f"/proc/{pid}/cmdline", "rb").read()
            except OSError:
                continue
            if f"WINEPREFIX={self.path}".encode() in environment and image.encode() in command:
                pids.append(int(pid))
        return pids

    def uninstall_quietly(self, registry):
        """Runs the entry's quiet uninstall command, and waits for the copy of
        the uninstaller that it starts from the temporary folder."""
        entry = registry.get(uninstall_key(self.arch).lower())
        command = entry[1].get("quietuninstallstring") if entry else None
        if not check(command is not None, "the entry names a quiet uninstall command"):
            return None
        program, arguments = parse_command(command)
        code, _ = self.run(program, *arguments)
        deadline = time.monotonic() + UNINSTALL_TIMEOUT
        while self.processes(UNINSTALLER_COPY) and time.monotonic() < deadline:
            time.sleep(0.2)
        return code


def parse_command(data):
    """A command line as reg.exe exports it, '"\\"C:\\\\x y\\\\u.exe\\" /S"', as a
    program and its arguments."""
    command = re.sub(r"\\(.)", r"\1", data[1:-1])
    if command.startswith('"'):
        program, _, rest = command[1:].partition('"')
    else:
        program, _, rest = command.partition(" ")
    return program, rest.split()


def uninstall_key(arch):
    node = "WOW6432Node\\" if arch == "win64" else ""
    return f"HKEY_LOCAL_MACHINE\\Software\\{node}Microsoft\\Windows\\CurrentVersion\\Uninstall\\Cardwell"


def pe_machine(path):
    with open(path, "rb") as image:
        data = image.read(4096)
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<H", data, offset + 4)[0]


# ---- What an installation is -----------------------------------------------

def class_roots(arch):
    """The class keys of each registry view, with the extension each view's registration names."""
    roots = [("HKEY_LOCAL_MACHINE\\Software\\Classes", "CARDSHEL.dll")]
    if arch == "win64":
        roots = [("HKEY_LOCAL_MACHINE\\Software\\Classes", "CARDSHEL64.dll"),
                 ("HKEY_LOCAL_MACHINE\\Software\\Classes\\Wow6432Node", "CARDSHEL.dll")]
    return roots


def software_roots(arch):
    roots = ["HKEY_LOCAL_MACHINE\\Software"]
    return roots + ["HKEY_LOCAL_MACHINE\\Software\\Wow6432Node"] if arch == "win64" else roots


def ours(key, name, arch):
    """Whether a change belongs to an installation: the class, its ProgIDs,
    type library and interface, the drive-menu entry, the class's approval,
    the entry in the installed programs."""
    lowered = key.lower()
    if lowered.endswith("\\microsoft\\windows\\currentversion\\shell extensions\\approved"):
        return name == CLSID.lower()
    if lowered == uninstall_key(arch).lower():
        return True
    for root in ["HKEY_LOCAL_MACHINE\\Software\\Classes", "HKEY_LOCAL_MACHINE\\Software\\Classes\\Wow6432Node",
                 "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Classes"]:
        for below in [f"CLSID\\{CLSID}", f"TypeLib\\{LIBID}", f"Interface\\{IID}", *PROGIDS, "Drive"]:
            mine = f"{root}\\{below}".lower()
            if lowered == mine or lowered.startswith(mine + "\\"):
                return True
    return False


def check_installation(prefix, before, after, dist):
    registry_before, files_before = before
    registry, files = after
    arch = prefix.arch
    names = list(SHARED_FILES) + (["CARDSHEL64.dll"] if arch == "win64" else []) + [UNINSTALLER]
    added = {path for path in files if path not in files_before}
    expected = {f"{prefix.folder}/{name}" for name in names} | {SHORTCUT}
    check(added == expected, f"{arch}: the files of an installation, and no other: {sorted(added ^ expected)}")
    for name in names[:-1]:
        installed = os.path.join(prefix.path, "drive_c", prefix.folder, name)
        if os.path.exists(installed):
            check(open(installed, "rb").read() == open(os.path.join(dist, name), "rb").read(),
                  f"{arch}: {name} is the distribution's")
    for name, machine in MACHINE.items():
        installed = os.path.join(prefix.path, "drive_c", prefix.folder, name)
        if os.path.exists(installed):
            check(pe_machine(installed) == machine, f"{arch}: {name} is built for machine {machine:#x}")
    check(all(size == files_before[path] for path, size in files.items() if path in files_before)
          and set(files_before) <= set(files), f"{arch}: no file that was there changed")

    foreign = [change for change in changes(registry_before, registry) if not ours(*change, arch)]
    check(not foreign, f"{arch}: the installation changed no key of anyone else's: {foreign[:10]}")

    def value(key, name="@"):
        entry = registry.get(key.lower())
        return entry[1].get(name.lower()) if entry else None

    for root, library in class_roots(arch):
        server = f"{prefix.windows_folder}\\{library}"
        check(value(f"{root}\\CLSID\\{CLSID}\\InprocServer32") == reg_string(server),
              f"{arch}: {root} names {library} as the class's server")
        check(value(f"{root}\\CLSID\\{CLSID}\\InprocServer32", "ThreadingModel") == '"Apartment"',
              f"{arch}: {root}: the server is apartment-threaded")
    # Wine shares the drive key between the views, as Windows 7 and later do;
    # each view's COM client reads it in its own.
    check(value("HKEY_LOCAL_MACHINE\\Software\\Classes\\Drive\\shellex\\ContextMenuHandlers\\CARDSHEL") ==
          reg_string(CLSID), f"{arch}: the drive menu's handler is the class")
    for root in software_roots(arch):
        approved = f"{root}\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved"
        check(value(approved, CLSID) == '"CARDVERB Class"', f"{arch}: {root}: the class is approved")
    for typelib_arch in (["win32", "win64"] if arch == "win64" else ["win32"]):
        library = "CARDSHEL64.dll" if typelib_arch == "win64" else "CARDSHEL.dll"
        key = f"HKEY_LOCAL_MACHINE\\Software\\Classes\\TypeLib\\{LIBID}\\1.0\\409\\{typelib_arch}"
        check(value(key) == reg_string(f"{prefix.windows_folder}\\{library}"),
              f"{arch}: the {typelib_arch} type library is {library}'s")

    entry = uninstall_key(arch)
    uninstaller = f'"{prefix.windows_folder}\\{UNINSTALLER}"'
    expected_entry = {
        "displayname": reg_string(PRODUCT),
        "displayversion": reg_string(VERSION),
        "publisher": reg_string(PUBLISHER),
        "displayicon": reg_string(f"{prefix.windows_folder}\\Cardwell.exe,0"),
        "installlocation": reg_string(prefix.windows_folder),
        "uninstallstring": reg_string(uninstaller),
        "quietuninstallstring": reg_string(uninstaller + " /S"),
        "nomodify": "dword:00000001",
        "norepair": "dword:00000001",
    }
    found = registry.get(entry.lower(), ("", {}))[1]
    check({name: found.get(name) for name in expected_entry} == expected_entry,
          f"{arch}: the installed programs' entry: {found}")
    size = int(found.get("estimatedsize", "dword:0").split(":")[1], 16)
    folder_kb = sum(files[path] for path in added if path.startswith(prefix.folder)) // 1024
    check(abs(size - folder_kb) <= len(names), f"{arch}: the entry's size {size} KB is the folder's {folder_kb} KB")
    programs = entry.lower().rsplit("\\", 1)[0]
    entries = [key for key in registry if key.rsplit("\\", 1)[0] == programs]
    check(len([key for key in entries if registry[key][1].get("displayname") == reg_string(PRODUCT)]) == 1,
          f"{arch}: one entry in the installed programs")


def check_clients(prefix, clients):
    for client_arch, client in clients:
        code, output = prefix.run(client, env={"CARDWELL_INSTALLED_FOLDER": prefix.windows_folder})
        check(code == 0, f"{prefix.arch}: the {client_arch} COM client on the installation\n{output if code else ''}")


def multi_sz(data):
    """The strings of a REG_MULTI_SZ value as reg.exe exports it, hex(7):..."""
    if not data or not data.startswith("hex(7):"):
        return []
    raw = bytes(int(byte, 16) for byte in data[len("hex(7):"):].replace(",", " ").split())
    return [text for text in raw.decode("utf-16-le").split("\0") if text]


class Holder:
    """A program of the prefix that holds an installed extension loaded, as a
    running Explorer of its architecture holds it, while the block runs."""

    def __init__(self, prefix, program, library):
        self.prefix, self.program = prefix, program
        self.library = f"{prefix.windows_folder}\\{library}"
        self.ready = os.path.join(prefix.path, "holder.ready")

    def __enter__(self):
        self.process = subprocess.Popen(
            self.prefix.command(self.program, self.library, "Z:" + self.ready.replace("/", "\\")),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.PIPE)
        deadline = time.monotonic() + 60
        while not os.path.exists(self.ready) and self.process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.1)
        self.holding = check(os.path.exists(self.ready), f"{self.prefix.arch}: a program holds the extension loaded")
        return self

    def __exit__(self, *_):
        self.process.stdin.close()
        if self.process.wait(60) is None:
            self.process.kill()
        if os.path.exists(self.ready):
            os.remove(self.ready)


def pending_operations(prefix):
    """The files that Windows renames or deletes at the next restart."""
    registry = prefix.registry()
    return multi_sz(registry.get(SESSION_MANAGER.lower(), ("", {}))[1].get("pendingfilerenameoperations"))


def restart(prefix):
    code, output = prefix.run("wineboot", "-r")
    check(code == 0, f"{prefix.arch}: Windows restarts\n{output if code else ''}")


def check_held_file_is_replaced_at_restart(prefix, holder, library, installed, setup):
    """Installing over an installation whose extension a program holds puts
    the new file beside it and says a restart is needed; the restart replaces
    the file and registers it."""
    with Holder(prefix, holder, library) as held:
        if not held.holding:
            return
        code, _ = prefix.run(setup, "/S")
        # The runner hands on the low byte of the exit code, as a Unix status.
        check(code == EXIT_RESTART_NEEDED & 0xFF, f"{prefix.arch}: the setup program asks for a restart ({code})")
        # A rename's target carries a leading "!": it replaces the file there.
        pending = pending_operations(prefix)
        check("!\\??\\" + held.library in pending,
              f"{prefix.arch}: the restart puts the new extension in place: {pending}")
    # The first restart replaces the file and registers it; the program that
    # registered it goes at the second.
    restart(prefix)
    restart(prefix)
    files = prefix.files()
    check(files == installed[1], f"{prefix.arch}: after the restarts the installation's files are as they were: "
                                 f"{sorted(set(files) ^ set(installed[1]))}")
    # The entry's size counted the new file waiting beside the held one.
    left = [change for change in changes(installed[0], prefix.registry()) if change[1] != "estimatedsize"]
    check(not left, f"{prefix.arch}: after the restarts its keys are as they were, nothing waits: {left[:10]}")


def check_held_file_goes_at_restart(prefix, holder):
    """The uninstaller cannot delete the extension that a program holds
    loaded: it moves it to the temporary folder, where Windows deletes it at
    the next restart, and removes everything else at once."""
    with Holder(prefix, holder, "CARDSHEL.dll") as held:
        if not held.holding:
            return
        contents = open(prefix.unix(held.library), "rb").read()
        temporary = prefix.temporary_files()
        prefix.uninstall_quietly(prefix.registry())
        users = os.path.join(prefix.path, "drive_c/users")
        moved = [path for path in prefix.temporary_files() - temporary
                 if os.path.isfile(os.path.join(users, path)) and
                 open(os.path.join(users, path), "rb").read() == contents]
        check(len(moved) == 1, f"{prefix.arch}: the held extension was moved to the temporary folder: {moved}")
        pending = pending_operations(prefix)
        check(moved and any(name.replace("\\", "/").endswith(moved[0]) for name in pending),
              f"{prefix.arch}: Windows deletes it at the restart: {pending}")
        check(uninstall_key(prefix.arch).lower() not in prefix.registry() and
              not os.path.exists(os.path.join(prefix.path, "drive_c", prefix.folder)),
              f"{prefix.arch}: the entry and the program folder are gone at once")
    restart(prefix)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--arch", choices=("win64", "win32"), required=True)
    parser.add_argument("--runner", required=True)
    parser.add_argument("--setup", required=True)
    parser.add_argument("--dist", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--client32", required=True)
    parser.add_argument("--client64")
    parser.add_argument("--holder32", required=True)
    parser.add_argument("--holder64")
    options = parser.parse_args()
    global VERSION
    VERSION = options.version

    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    prefix = Prefix(options.runner, options.arch, os.path.join(options.work, "prefix"))
    code, output = prefix.run("cmd", "/c", "exit")
    if code != 0:
        print(f"FAIL a fresh {options.arch} prefix: {output}")
        return 1
    setup = "Z:" + os.path.abspath(options.setup).replace("/", "\\")
    clients = [("32-bit", options.client32)] + ([("64-bit", options.client64)] if options.arch == "win64" else [])

    fresh = prefix.snapshot()
    temporary = prefix.temporary_files()
    code, _ = prefix.run(setup, "/S")
    check(code == 0, f"{options.arch}: the silent installation succeeds (exit code {code})")
    installed = prefix.snapshot()
    check_installation(prefix, fresh, installed, options.dist)
    check_clients(prefix, clients)

    code, _ = prefix.run(setup, "/S")
    check(code == 0 and changes(installed[0], prefix.registry()) == [] and prefix.files() == installed[1],
          f"{options.arch}: installing again leaves the same one installation")

    elsewhere = "C:\\CardwellElsewhere"
    code, _ = prefix.run(setup, "/S", "/D=" + elsewhere)
    moved = prefix.snapshot()
    check(code == 0 and not os.path.exists(os.path.join(prefix.path, "drive_c", prefix.folder)),
          f"{options.arch}: installing into another folder takes the first installation away")
    entry = moved[0].get(uninstall_key(options.arch).lower(), ("", {}))[1]
    check(entry.get("installlocation") == reg_string(elsewhere) and
          os.path.exists(prefix.unix(elsewhere + "\\CARDSHEL.dll")),
          f"{options.arch}: the one installation is the new folder's")
    code = prefix.uninstall_quietly(moved[0])
    check(code == 0 and not os.path.exists(prefix.unix(elsewhere)) and
          uninstall_key(options.arch).lower() not in prefix.registry(), f"{options.arch}: that one uninstalls too")

    code, _ = prefix.run(setup, "/S")
    if check(code == 0 and os.path.exists(prefix.unix(prefix.windows_folder + "\\CARDSHEL.dll")),
             f"{options.arch}: installed again, into the default folder"):
        # 64-bit Explorer holds the 64-bit extension, 32-bit Explorer the 32-bit one.
        if options.arch == "win64":
            check_held_file_is_replaced_at_restart(prefix, options.holder64, "CARDSHEL64.dll", installed, setup)
        else:
            check_held_file_is_replaced_at_restart(prefix, options.holder32, "CARDSHEL.dll", installed, setup)
        check_held_file_goes_at_restart(prefix, options.holder32)
    after = prefix.snapshot()
    left = changes(fresh[0], after[0])
    check(not left, f"{options.arch}: after uninstalling, the registry is as it was: {left[:20]}")
    check(after[1] == fresh[1], f"{options.arch}: after uninstalling, the folders are as they were: "
                                f"{sorted(set(after[1]) ^ set(fresh[1]))}")
    left = prefix.temporary_files() - temporary
    check(not left, f"{options.arch}: after the restart nothing is left in the temporary folders: {sorted(left)}")

    code, _ = prefix.run("reg", "add", "HKCU\\Software\\Wine", "/v", "Version", "/d", "nt40", "/f")
    code, _ = prefix.run(setup, "/S")
    refused = prefix.snapshot()
    check(code == EXIT_REFUSED and refused[1] == fresh[1] and
          [(key.lower(), name) for key, name in changes(after[0], refused[0])] ==
          [("hkey_current_user\\software\\wine", "version")],
          f"{options.arch}: Windows NT 4 is refused, and nothing is installed (exit code {code})")
    print(f"{len(failures)} check(s) failed" if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
