#!/bin/sh
# SPDX-License-Identifier: MIT
# The zip, made as `cmake --build --target package` makes it: it must carry both programs (the
# install step strips them, so they are not the built files byte for byte), and the watch
# unpacked from it must run and say its version.
set -eu
[ $# -ge 3 ] || { echo "usage: $0 CPACK_CONFIG WORK_DIR EMULATOR..." >&2; exit 2; }
config=$1 work=$2
shift 2
rm -rf "$work" && mkdir -p "$work"
cpack -G ZIP --config "$config" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; echo "FAIL: cpack -G ZIP failed" >&2; exit 1; }
python3 - "$work" <<'PY'
import glob, os, sys, zipfile
work = sys.argv[1]
zips = glob.glob(os.path.join(work, "*.zip"))
if len(zips) != 1:
    sys.exit("FAIL: %d zips made, not 1: %s" % (len(zips), zips))
bad = []
with zipfile.ZipFile(zips[0]) as archive:
    names = archive.namelist()
    for program in ("quorin.exe", "quorin-watch.exe"):
        inside = [n for n in names if n.endswith("/" + program)]
        if len(inside) != 1:
            bad.append("%s: %d in the zip, not 1 (%s)" % (program, len(inside), names))
        elif archive.read(inside[0])[:2] != b"MZ":
            bad.append("%s in the zip is no Windows program" % program)
    if not bad:
        archive.extractall(os.path.join(work, "unpacked"))
for b in bad:
    print("FAIL: " + b, file=sys.stderr)
if bad:
    sys.exit(1)
print("-- the zip carries quorin.exe and quorin-watch.exe: %s" % os.path.basename(zips[0]))
PY
watch=$(find "$work/unpacked" -name quorin-watch.exe)
"$@" "$watch" --version >"$work/version.out" 2>"$work/version.err" ||
    { echo "FAIL: the zip's quorin-watch.exe --version: $(cat "$work/version.err")" >&2; exit 1; }
grep -q '^quorin-watch [0-9]' "$work/version.out" ||
    { echo "FAIL: the zip's quorin-watch.exe says: $(cat "$work/version.out")" >&2; exit 1; }
echo "-- the zip's quorin-watch.exe: $(tr -d '\r' <"$work/version.out")"
