#!/usr/bin/env bash
# Every C++ source that a target of the project builds (the libraries, the programs, the tests,
# the benchmarks and the fuzz targets) compiled by clang++ as well, with the options and
# warnings that the build gives its target and warnings as errors, so that an error that only
# clang reports (a float constant promoted to double, an unused private field, ...) cannot hide
# until the fuzz build. Syntax and semantic checks only (-fsyntax-only): no code is generated.
#
# The commands come from a configure of its own (build-clang; a configure, not a build: no
# source is compiled there) with every option that adds sources on (the benchmarks) and the
# sources in batches (BROBS_UNITY), whatever the main build chose, with the main build's
# compiler, so the warning sets are those the main build gives. Each source is compiled alone
# with the command of the unit that holds it (a batch or itself), once per warning set it is
# compiled with, as a build without batches compiles it; and each batch whole, as a build with
# batches compiles it (clang judges a class whose member functions are spread over the files
# of a batch as a whole). The fuzz targets' sources are those of their seed-replay programs.
# Every C++ source that git tracks or would add (new and not ignored) must be in some unit.
#
# Cost: the test programs' common headers are precompiled once per configuration, by clang, as
# the build does with g++; and, as ccache does for the build, a unit that passed is not
# compiled again while its command and the contents of every file it read (clang's own list)
# are unchanged: the record lives in BROBS_CLANG_CACHE (default ~/.cache/brobs-clang-check),
# holds only passes, and entries unused for 30 days are dropped. Each run first plants
# clang-only errors in copies of a library's batch and of one of its sources (never taken
# from the record) and makes sure that both are reported.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
dir=${CLANG_BUILD:-build-clang}
jobs=${JOBS:-$(nproc)}
clang=${CLANGXX:-clang++}
cache=${BROBS_CLANG_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brobs-clang-check}
if ! command -v "$clang" >/dev/null; then
  echo "clang: $clang is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
# The main build's C++ compiler, when it was configured; else the default one.
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cmake -S . -B "$dir" -G Ninja ${compiler:+-DCMAKE_CXX_COMPILER="$compiler"} -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBROBS_TESTS=ON -DBROBS_BENCH=ON -DBROBS_UNITY=ON -DBROBS_FUZZ=OFF -DBROBS_SANITIZE=OFF >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  echo "clang: the configure of $dir failed" >&2
  exit 1
fi
python3 - "$dir" "$clang" "$work" "$jobs" "$cache" <<'PY'
import concurrent.futures, hashlib, json, os, re, shlex, subprocess, sys, time, zlib

build, clang, work, jobs, cache = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
root = os.getcwd()
suffixes = (".cpp", ".cc", ".cxx")
build_dir = os.path.realpath(build)


def fail(message):
    print("clang: " + message, file=sys.stderr)
    sys.exit(1)


def rel(path):
    return os.path.relpath(os.path.realpath(path), root)


def batch_sources(unit):
    """The sources a generated unit of the configure's folder includes by path, in order."""
    with open(unit, encoding="utf-8", errors="replace") as f:
        included = re.findall(r'^\s*#\s*include\s+"([^"]+)"', f.read(), re.M)
    return [os.path.realpath(os.path.join(os.path.dirname(unit), i)) for i in included if i.endswith(suffixes)]


def arguments(entry):
    return shlex.split(entry.get("command") or " ".join(shlex.quote(a) for a in entry["arguments"]))


def clang_args(entry, unit):
    """The entry's options for clang++, without its input, its outputs and what only g++ knows."""
    out = []
    skip = 0
    for a in arguments(entry)[1:]:
        if skip:
            skip -= 1
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = 1
            continue
        if a in ("-c", "-MD", "-MMD", "-Winvalid-pch") or a.startswith(("-fsanitize", "-g", "-fexcess-precision")):
            continue
        if not a.startswith("-") and os.path.realpath(os.path.join(entry["directory"], a)) == unit:
            continue
        out.append(a)
        # clang counts sign conversions under -Wconversion, g++ does not, and the build leaves
        # them out; a later -Wsign-conversion (the lockstep core's) still turns them on.
        if a == "-Wconversion":
            out.append("-Wno-sign-conversion")
    return out


class Unit:
    def __init__(self, label, directory, args, source, pch=None):
        self.label, self.directory, self.source = label, directory, source
        self.args = [clang, "-fsyntax-only", "-Wno-unknown-warning-option"] + args + [source]
        self.pch = pch  # (header, pch file): the precompiled form of an `-include header`

    def command(self, with_pch):
        args = list(self.args)
        if with_pch and self.pch:
            i = args.index(self.pch[0])
            args[i - 1:i + 1] = ["-include-pch", self.pch[1]]
        return args


with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)

# The test programs' precompiled headers: each header that the build precompiles (an
# `-include` of its units), precompiled by clang with the command of its own unit.
pch_dir = os.path.join(build_dir, "clang-pch")
os.makedirs(pch_dir, exist_ok=True)
pchs = {}  # header -> (Unit that makes it, pch file)
for e in entries:
    if not e["file"].endswith("cmake_pch.hxx.cxx"):
        continue
    args = clang_args(e, os.path.realpath(os.path.join(e["directory"], e["file"])))
    i = args.index("-include")
    header = args[i + 1]
    del args[i:i + 2]
    args = [a for a in args if a not in ("-x", "c++-header")]
    out = os.path.join(pch_dir, hashlib.sha256(header.replace(root, "").encode()).hexdigest()[:16] + ".pch")
    u = Unit("the precompiled " + rel(header), e["directory"], ["-x", "c++-header"] + args + ["-o", out], header)
    u.args.remove("-fsyntax-only")
    u.args.insert(1, "-Wno-pragma-system-header-outside-header")  # the header's own pragma, for g++'s PCH
    pchs[header] = (u, out)

units = []
seen = set()
library_batches = []  # (entry, unit, sources) of batches compiled with the strict warning set
covered = set()


def add(label, entry, unit, source, batch=False):
    args = clang_args(entry, unit)
    pch = None
    if "-include" in args and args[args.index("-include") + 1] in pchs:
        header = args[args.index("-include") + 1]
        pch = (header, pchs[header][1])
    # A source is compiled once for each warning set it is compiled with; a batch once.
    key = (unit,) if batch else (source, tuple(a for a in args if a.startswith("-W")))
    if key not in seen:
        seen.add(key)
        units.append(Unit(label, entry["directory"], args, source, pch))


for e in entries:
    unit = os.path.realpath(os.path.join(e["directory"], e["file"]))
    if e["file"].endswith("cmake_pch.hxx.cxx"):
        continue
    if os.path.commonpath([unit, build_dir]) == build_dir:
        sources = batch_sources(unit)
        if not sources:
            continue  # the test programs' precompiled headers' own units: no source of ours
        add(rel(unit), e, unit, unit, batch=True)
        if "-Wdouble-promotion" in arguments(e):
            library_batches.append((e, unit, sources))
    else:
        sources = [unit]
    for s in sources:
        covered.add(rel(s))
        add(rel(s), e, unit, s)

# Every C++ source that git tracks or would add is in some unit of the configure.
try:
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "--",
                             *("*" + s for s in suffixes)], check=True, capture_output=True, text=True).stdout.split()
except (OSError, subprocess.CalledProcessError):
    fail("git ls-files failed: the check needs the source tree's git repository")
missing = sorted(t for t in listed if os.path.exists(t) and t not in covered)
if missing:
    fail("in no unit of %s/compile_commands.json: %s" % (build, ", ".join(missing)))
if not library_batches:
    fail("no library compiles in batches in %s: the planted errors have no place" % build)

# The planted errors, in the first batch of a library: a copy of its first source (its own
# folder searched first for its quoted includes, as for the original) that ends with a class
# whose private field no code reads (-Wunused-private-field), compiled alone; and the batch
# whole followed by a float constant that initialises a double (-Wdouble-promotion). clang
# reports both; g++ neither.
e, unit, sources = min(library_batches, key=lambda b: b[1])
source = sources[0]
os.makedirs(os.path.join(work, "planted"))
planted_source = os.path.join(work, "planted", os.path.basename(source))
with open(source, encoding="utf-8") as f:
    text = f.read()
with open(planted_source, "w", encoding="utf-8") as f:
    f.write(text + """
namespace brobs_clang_check {
class Planted {
public:
    explicit Planted(int value) : value_(value) {}

private:
    int value_;
};
}  // namespace brobs_clang_check
""")
planted_batch = os.path.join(work, "planted", os.path.basename(unit))
with open(planted_batch, "w", encoding="utf-8") as f:
    f.write("""#include "%s"
#include <cmath>
namespace brobs_clang_check {
double plantedBound() {
    double bound = INFINITY;
    return bound;
}
}  // namespace brobs_clang_check
""" % unit)
planted = [
    (Unit("a copy of " + rel(source), e["directory"], clang_args(e, unit) + ["-iquote", os.path.dirname(source)],
          planted_source), "-Wunused-private-field"),
    (Unit("a copy of " + rel(unit), e["directory"], clang_args(e, unit), planted_batch), "-Wdouble-promotion"),
]

# The record of units that passed: a unit passes again without being compiled while its
# command (the compiler's version with it) and every file it read are as they were.
version = subprocess.run([clang, "--version"], capture_output=True, text=True).stdout
hashes = {}
pch_inputs = {}  # pch file -> digest of what it was made from
ROOT = "@ROOT@"


def portable(text):
    """A path or argument with the source tree's folder named, so a clone elsewhere finds it."""
    return text.replace(root, ROOT)


def local(text):
    return text.replace(ROOT, root, 1) if text.startswith(ROOT) else text


def file_hash(path):
    if path in pch_inputs:
        return pch_inputs[path]
    if path not in hashes:
        try:
            with open(path, "rb") as f:
                hashes[path] = hashlib.sha256(f.read()).hexdigest()
        except OSError:
            hashes[path] = None
    return hashes[path]


def record_of(directory, args):
    key = hashlib.sha256("\0".join(portable(a) for a in [version, directory] + args).encode()).hexdigest()
    return os.path.join(cache, key[:2], key)


def passed_before(record):
    try:
        with open(record, "rb") as f:
            files = json.loads(zlib.decompress(f.read()))
    except (OSError, ValueError, zlib.error):
        return False
    if any(file_hash(local(p)) != h for p, h in files):
        return False
    os.utime(record)
    return True


def inputs_of(record):
    """What a recorded unit was made from, as one digest (the same in every clone)."""
    with open(record, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def read_depfile(path, directory):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read().replace("\\\n", " ")
    items = [t.replace("\\ ", " ") for t in re.findall(r"(?:\\ |[^\s])+", text)]
    while items and not items[0].endswith(":"):
        items.pop(0)
    return [os.path.normpath(os.path.join(directory, p)) for p in items[1:]]


def run(unit, with_pch=True, cached=True, again=False):
    """(passed, output, from the record) for one unit; `again` compiles it even when recorded."""
    args = unit.command(with_pch)
    record = record_of(unit.directory, args) if cached and cache else None
    if record and not again and passed_before(record):
        return True, "", True
    depfile = os.path.join(work, "%d.d" % id(unit))
    result = subprocess.run(args + ["-MD", "-MF", depfile], cwd=unit.directory, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, errors="replace")
    if result.returncode != 0:
        if with_pch and unit.pch and re.search(r"PCH|precompiled", result.stdout):
            return run(unit, False, cached, again)  # a header the precompiled one does not fit: as the build does
        return False, result.stdout, False
    if record:
        # A precompiled header counts by what it was made from: its bytes name its folder.
        files = [p for p in read_depfile(depfile, unit.directory) if not p.startswith(pch_dir)]
        if with_pch and unit.pch:
            files.append(unit.pch[1])
        try:
            os.makedirs(os.path.dirname(record), exist_ok=True)
            with open(record + ".new", "wb") as f:
                f.write(zlib.compress(json.dumps([[portable(p), file_hash(p)] for p in files]).encode()))
            os.replace(record + ".new", record)
        except OSError:
            pass  # not recorded: compiled again next time
    return True, result.stdout, False


start = time.time()
try:
    os.makedirs(cache, exist_ok=True)
except OSError as error:
    print("clang: no record of passes (%s): every unit is compiled" % error)
    cache = None
# Records unused for 30 days go.
for folder, _, names in os.walk(cache) if cache else ():
    for n in names:
        p = os.path.join(folder, n)
        try:
            if time.time() - os.path.getmtime(p) > 30 * 86400:
                os.remove(p)
        except OSError:
            pass
with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
    # The precompiled headers first (one that fails leaves its units to the header itself).
    made = {}
    for header, (u, out) in pchs.items():
        made[header] = pool.submit(run, u, True, True, not os.path.exists(out))
    for header, future in made.items():
        ok, output, _ = future.result()
        if ok and cache:
            u, out = pchs[header]
            pch_inputs[out] = inputs_of(record_of(u.directory, u.command(True)))
        elif not ok:
            print("clang: %s failed; its units read the header itself:\n%s" % (
                pchs[header][0].label, "\n".join(output.splitlines()[:20])))
            for u in units:
                if u.pch and u.pch[0] == header:
                    u.pch = None
    plants = [pool.submit(run, u, True, False) for u, _ in planted]
    results = [pool.submit(run, u) for u in units]
    for (u, warning), future in zip(planted, plants):
        ok, output, _ = future.result()
        if ok or warning not in output:
            print("clang: a planted clang-only error (%s) in %s was not reported:\n%s" % (warning, u.label, output),
                  file=sys.stderr)
            sys.exit(1)
    failed = []
    recorded = 0
    for u, future in zip(units, results):
        ok, output, from_record = future.result()
        recorded += from_record
        if not ok:
            failed.append((u, output))
for u, output in failed:
    print("== " + u.label)
    print("\n".join(output.splitlines()[:40]))
if failed:
    fail("%d of %d units do not compile under clang++" % (len(failed), len(units)))
print("clang: %d units (each source alone, and the batches) compile under clang++ (%d unchanged since a run "
      "that passed), in %d s; planted clang-only errors in a source and a batch are reported" % (
          len(units), recorded, time.time() - start))
PY
