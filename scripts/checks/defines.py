#!/usr/bin/env python3
"""One configuration of every library with compile-time switches across the build.

Header-only libraries (Boost.Asio and Beast, nlohmann-json, ...) are compiled into every
translation unit that includes them. When two of them see different switches, they see two
different definitions of the same types and inline functions, and the linker keeps one of
each: an ODR violation that no compiler reports. This check reads the build's
compile_commands.json and Ninja's record of the headers each object included, and fails when
two translation units that include the same library are compiled with different switches of
that library (its macros, the macros of the C++ library, the language level).

Usage: defines.py BUILD_DIR     checks the build (after a self-test on a planted mismatch)
       defines.py --self-test   only the self-test
"""
import json
import os
import re
import shlex
import subprocess
import sys
from collections import defaultdict

# A library: the paths of its headers, and the macros that switch it. Macros of the C++
# library and the language level change every library's definitions.
LIBRARIES = {
    "Boost": (re.compile(r"/boost/"), re.compile(r"BOOST_")),
    "nlohmann-json": (re.compile(r"/nlohmann/"), re.compile(r"(JSON|NLOHMANN)_")),
    "OpenSSL": (re.compile(r"/openssl/"), re.compile(r"OPENSSL_")),
    "SQLite": (re.compile(r"/sqlite3(ext)?\.h$"), re.compile(r"SQLITE_")),
    "pugixml": (re.compile(r"/pugi(xml|config)\.hpp$"), re.compile(r"PUGIXML_")),
    "GoogleTest": (re.compile(r"/g(test|mock)/"), re.compile(r"G(TEST|MOCK)_")),
    "SDL2": (re.compile(r"/SDL2/"), re.compile(r"SDL_")),
}
EVERY_LIBRARY = re.compile(r"(_GLIBCXX_|_LIBCPP_|_FILE_OFFSET_BITS$|_TIME_BITS$|NDEBUG$)")
# Options besides macros that change what a library's headers define.
SWITCH_OPTIONS = re.compile(r"-std=.*|-f(no-)?(exceptions|rtti)$")


def switches_of(command):
    """The macros (-D, -U) and switching options of a compile command, and its object."""
    args = shlex.split(command)
    found = set()
    output = None
    i = 0
    while i < len(args):
        a = args[i]
        if a in ("-D", "-U") and i + 1 < len(args):
            found.add(a + args[i + 1])
            i += 1
        elif a.startswith("-D") or a.startswith("-U"):
            found.add(a)
        elif SWITCH_OPTIONS.fullmatch(a):
            found.add(a)
        elif a == "-o" and i + 1 < len(args):
            output = args[i + 1]
            i += 1
        i += 1
    return found, output


def macro_name(switch):
    return switch[2:].split("=", 1)[0]


def relevant(switches, macros):
    keep = set()
    for s in switches:
        if s.startswith("-D") or s.startswith("-U"):
            name = macro_name(s)
            if macros.match(name) or EVERY_LIBRARY.match(name):
                keep.add(s)
        else:
            keep.add(s)
    return frozenset(keep)


def examples(sources):
    shown = sorted(sources)[:3]
    return ", ".join(shown) + (", ..." if len(sources) > 3 else "")


def check(units):
    """`units`: (source, switches, included headers) per translation unit. Returns the
    mismatches found, one text each."""
    problems = []
    for library, (headers, macros) in LIBRARIES.items():
        groups = defaultdict(list)
        for source, switches, included in units:
            if any(headers.search(h) for h in included):
                groups[relevant(switches, macros)].append(source)
        if len(groups) < 2:
            continue
        # The largest group is the reference; each other group is told what differs.
        ordered = sorted(groups.items(), key=lambda kv: (-len(kv[1]), sorted(kv[1])[0]))
        ref_switches, ref_sources = ordered[0]
        for switches, sources in ordered[1:]:
            differences = ["with " + " ".join(sorted(switches - ref_switches))] if switches - ref_switches else []
            if ref_switches - switches:
                differences.append("without " + " ".join(sorted(ref_switches - switches)))
            problems.append("%s is compiled two ways: %d unit(s) such as %s %s, unlike %d unit(s) such as %s"
                            % (library, len(sources), examples(sources), " and ".join(differences),
                               len(ref_sources), examples(ref_sources)))
    return problems


def ninja_deps(build):
    """Object (relative to the build folder) -> the headers it included, from Ninja's log."""
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True, capture_output=True,
                         text=True).stdout
    deps = {}
    current = None
    for line in out.splitlines():
        if not line:
            current = None
        elif not line.startswith(" "):
            current = line.split(":", 1)[0]
            deps[current] = []
        elif current is not None:
            deps[current].append(line.strip())
    return deps


def defined_in_sources(root):
    """`#define`s of a library's switch in our own files: a switch set there holds for the
    files that include it alone."""
    files = subprocess.run(["git", "-C", root, "ls-files", "*.cpp", "*.h", "*.hpp", "*.cxx", "*.cc"],
                           check=True, capture_output=True, text=True).stdout.split()
    define = re.compile(r"^\s*#\s*(define|undef)\s+(\w+)")
    found = []
    for name in files:
        try:
            with open(os.path.join(root, name), errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = define.match(line)
                    if m and (EVERY_LIBRARY.match(m.group(2)) or
                              any(macros.match(m.group(2)) for _, macros in LIBRARIES.values())):
                        found.append("%s:%d sets %s, a library switch, for its own unit only" % (name, n, m.group(2)))
        except OSError:
            pass
    return found


def units_of(build):
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    deps = ninja_deps(build)
    units = []
    unknown = 0
    for e in entries:
        command = e.get("command") or " ".join(shlex.quote(a) for a in e["arguments"])
        switches, output = switches_of(command)
        included = deps.get(output) if output else None
        if included is None:
            unknown += 1
            continue
        units.append((os.path.relpath(e["file"], os.path.dirname(os.path.abspath(build))), switches, included))
    return units, unknown


def self_test():
    """A planted mismatch must be found, and a build without one must pass."""
    asio = ["/usr/include/boost/asio.hpp"]
    json_h = ["/usr/include/nlohmann/json.hpp"]
    planted = [
        ("src/wss/Stream.cpp", {"-std=c++20"}, asio),
        ("server/WsServer.cpp", {"-std=c++20", "-DBOOST_ASIO_NO_DEPRECATED"}, asio + json_h),
        ("src/runtime/Files.cpp", {"-std=c++20", "-DBROBS_X=1"}, json_h),
    ]
    found = check(planted)
    if len(found) != 1 or "Boost" not in found[0] or "BOOST_ASIO_NO_DEPRECATED" not in found[0]:
        return "the planted Boost mismatch was not reported as one: %r" % found
    alike = [(s, sw | {"-DBOOST_ASIO_NO_DEPRECATED"}, inc) for s, sw, inc in planted]
    if check(alike):
        return "a build without mismatch was reported: %r" % check(alike)
    # A macro of our own is not a switch of the library; the language level is.
    own = [("a.cpp", {"-std=c++20", "-DBROBS_A"}, asio), ("b.cpp", {"-std=c++20"}, asio)]
    if check(own):
        return "a macro of our own was taken for a switch of Boost"
    level = [("a.cpp", {"-std=c++20"}, json_h), ("b.cpp", {"-std=c++17"}, json_h)]
    if not check(level):
        return "two language levels were not reported"
    return None


def main(argv):
    failure = self_test()
    if failure:
        print("defines: the check's self-test failed: " + failure, file=sys.stderr)
        return 1
    if len(argv) > 1 and argv[1] == "--self-test":
        print("defines: self-test passed (a planted mismatch is reported)")
        return 0
    build = argv[1] if len(argv) > 1 else "build"
    units, unknown = units_of(build)
    if not units:
        print("defines: no compiled unit found in %s (build it first)" % build, file=sys.stderr)
        return 1
    problems = check(units) + defined_in_sources(os.path.dirname(os.path.abspath(__file__)) + "/../..")
    for p in problems:
        print("defines: " + p, file=sys.stderr)
    if problems:
        print("defines: set a library's switches once, on the lowest target that includes it "
              "(PUBLIC), never per consumer", file=sys.stderr)
        return 1
    print("defines: %d units, every library compiled one way%s"
          % (len(units), " (%d not built yet, skipped)" % unknown if unknown else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
