#!/usr/bin/env bash
# Style: every C++ file that git tracks is formatted as .clang-format says. Names the files
# that are not and the command that formats them.
set -euo pipefail
cd "$(dirname "$0")/../.."
tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ]; then
  echo "format: clang-format is not installed (make setup installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc')
# One run over all files; each misformatted place is reported as "file:line:col: error: ...".
rc=0
out=$("$tool" --dry-run --Werror "${files[@]}" 2>&1) || rc=$?
mapfile -t bad < <(sed -nE 's/^([^:]+):[0-9]+:[0-9]+: (error|warning): .*/\1/p' <<<"$out" | sort -u)
if [ "$rc" -ne 0 ] && [ ${#bad[@]} -eq 0 ]; then
  echo "$out" | head -20 >&2
  echo "format: $(basename "$tool") failed" >&2
  exit 1
fi
if [ ${#bad[@]} -gt 0 ]; then
  echo "format: ${#bad[@]} file(s) differ from the style of .clang-format:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "format: run  $(basename "$tool") -i ${bad[*]}" >&2
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
