#!/usr/bin/env bash
# The transport (src/wss) and the local backend (server/) compiled by clang++ as well, with the
# build's own options and warnings as errors, so that an error that only clang reports (an
# unused private field, ...) cannot hide until the fuzz build. Syntax and semantic checks only
# (-fsyntax-only): no code is generated, so it takes seconds, not minutes.
#
# The build compiles most sources in batches (unity builds): files of the build folder that
# include the sources. Each source of the two folders is compiled alone, with the command of
# the unit that holds it (a batch or itself): clang reports some faults only in the file it
# compiles, not in the files that one includes (an unused private field), so a batch hides
# them. Each batch made only of their sources is compiled whole too, as the build compiles
# it. Every tracked source of the folders must be in some unit, and each run first plants a
# clang-only error in a copy of a batched source of server/ and makes sure that it is
# reported.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
jobs=${JOBS:-$(nproc)}
clang=${CLANGXX:-clang++}
if ! command -v "$clang" >/dev/null; then
  echo "clang: $clang is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Writes one "label<TAB>command" line a unit to $work/commands (the build's command of each
# unit, run by clang++ with the options that only g++ knows or that write files taken out),
# and the planted copy's command and source to $work/planted.sh and $work/planted.name.
python3 - "$build" "$clang" "$work" <<'PY'
import json, os, re, shlex, subprocess, sys

build, clang, work = sys.argv[1], sys.argv[2], sys.argv[3]
root = os.getcwd()
folders = ("server/", "src/wss/")
suffixes = (".cpp", ".cc", ".cxx")
build_dir = os.path.realpath(build)


def fail(message):
    print("clang: " + message, file=sys.stderr)
    sys.exit(1)


def ours(path):
    rel = os.path.relpath(os.path.realpath(path), root)
    return rel if rel.startswith(folders) and rel.endswith(suffixes) else None


def batch_sources(unit):
    """The sources a generated unit of the build folder includes by path, in order."""
    with open(unit, encoding="utf-8", errors="replace") as f:
        included = re.findall(r'^\s*#\s*include\s+"([^"]+)"', f.read(), re.M)
    return [os.path.realpath(os.path.join(os.path.dirname(unit), i)) for i in included if i.endswith(suffixes)]


def clang_command(entry, unit, source, extra=()):
    """The entry's command run by clang++ on `source` instead of `unit`."""
    args = shlex.split(entry.get("command") or " ".join(shlex.quote(a) for a in entry["arguments"]))
    out = [clang, "-fsyntax-only", "-Wno-unknown-warning-option"]
    skip = 0
    for a in args[1:]:
        if skip:
            skip -= 1
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = 1
            continue
        if a in ("-c", "-MD", "-MMD") or a.startswith("-fsanitize") or a.startswith("-g"):
            continue
        if not a.startswith("-") and os.path.realpath(os.path.join(entry["directory"], a)) == unit:
            continue
        out.append(a)
    # After the build's options, so that the strict set's -Wconversion does not bring it back:
    # clang counts sign conversions under -Wconversion, g++ does not, and the build leaves them out.
    out.append("-Wno-sign-conversion")
    out.extend(extra)
    out.append(source)
    return "cd %s && %s" % (shlex.quote(entry["directory"]), " ".join(shlex.quote(a) for a in out))


with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)

commands = []  # (label, command)
seen = set()
batched = []  # (entry, unit, source) of sources of server/ that the build compiles in a batch
covered = set()
for e in entries:
    unit = os.path.realpath(os.path.join(e["directory"], e["file"]))
    if os.path.commonpath([unit, build_dir]) == build_dir:
        sources = batch_sources(unit)
        mine = [s for s in sources if ours(s)]
        if mine and len(mine) == len(sources):
            commands.append((os.path.relpath(unit, root), clang_command(e, unit, unit)))
    else:
        mine = [unit] if ours(unit) else []
    for s in mine:
        command = clang_command(e, unit, s)
        covered.add(ours(s))
        if command in seen:
            continue
        seen.add(command)
        commands.append((ours(s), command))
        if s != unit and ours(s).startswith("server/"):
            batched.append((e, unit, s))

# Every tracked source of the two folders is in some unit of the build.
try:
    tracked = subprocess.run(["git", "ls-files", "--", *folders], check=True, capture_output=True,
                             text=True).stdout.split()
except (OSError, subprocess.CalledProcessError):
    tracked = [os.path.relpath(os.path.join(d, n), root) for top in folders for d, _, names in os.walk(top)
               for n in names]
missing = sorted(t for t in tracked if t.endswith(suffixes) and t not in covered)
if missing:
    fail("in no unit of %s/compile_commands.json: %s" % (build, ", ".join(missing)))
if not batched:
    fail("no source of server/ is compiled in a batch in %s: the planted error has no place" % build)

# The planted error: a copy of the first batched source of server/ (its own folder searched
# first for its quoted includes, as for the original) that ends with a class whose private
# field no code reads, which clang reports (-Wunused-private-field) and g++ does not.
e, unit, source = min(batched, key=lambda b: b[2])
planted = os.path.join(work, "planted", os.path.basename(source))
os.makedirs(os.path.dirname(planted))
with open(source, encoding="utf-8") as f:
    text = f.read()
with open(planted, "w", encoding="utf-8") as f:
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
with open(os.path.join(work, "planted.sh"), "w") as f:
    f.write(clang_command(e, unit, planted, ["-iquote", os.path.dirname(source)]) + "\n")
with open(os.path.join(work, "planted.name"), "w") as f:
    f.write(ours(source) + "\n")
with open(os.path.join(work, "commands"), "w") as f:
    for label, command in commands:
        f.write("%s\t%s\n" % (label, command))
PY
# Each command runs from a script of its own; its messages are shown when it fails. The
# planted copy runs with them and must fail.
n=0
while IFS=$'\t' read -r label cmd; do
  n=$((n + 1))
  printf '%s\n' "$label" >"$work/$n.name"
  printf '%s\n' "$cmd" >"$work/$n.sh"
done <"$work/commands"
{ echo planted; seq 1 "$n"; } | xargs -P "$jobs" -I{} sh -c 'bash "$0/{}.sh" >"$0/{}.log" 2>&1 || echo {} >>"$0/failed"' "$work"
planted=$(cat "$work/planted.name")
if ! grep -qx planted "$work/failed" 2>/dev/null || ! grep -q 'Wunused-private-field' "$work/planted.log"; then
  echo "clang: a planted clang-only error (an unused private field) in $planted was not reported:" >&2
  cat "$work/planted.log" >&2
  exit 1
fi
if grep -vqx planted "$work/failed"; then
  for i in $(grep -vx planted "$work/failed" | sort -n); do
    cat "$work/$i.name"
    head -40 "$work/$i.log"
  done
  echo "clang: $(grep -vcx planted "$work/failed") of $n units of server/ and src/wss do not compile under clang++" >&2
  exit 1
fi
echo "clang: $n units of server/ and src/wss (each source alone, and the batches) compile under clang++;" \
  "a planted clang-only error in $planted is reported"
