#!/bin/bash
# SPDX-License-Identifier: MIT
# The optimised build is hardened: configures the release preset as a machine with only what
# builds the program has it (scripts/install-deps: no GoogleTest, no Google Benchmark, hidden from
# CMake here), so that it builds the program alone and says it leaves the tests and benchmarks
# out; builds it, packs the .deb there, and reads off the packaged binary what the build promised
# (PIE, full RELRO with BIND_NOW, the stack protector, fortified calls, control-flow protection
# where the C library's start files allow it) and off the build's compile commands the fortify
# level.
# Usage: hardening_test.sh CMAKE CPACK SOURCE_DIR WORK_DIR
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 CMAKE CPACK SOURCE_DIR WORK_DIR" >&2; exit 2; }
cmake=$1 cpack=$2 source_dir=$3 build=$4
# shellcheck source=test_lib.sh
. "$source_dir/tests/install/test_lib.sh"
for tool in readelf dpkg-deb ninja; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps --tests installs it)"
done

# The logs sit beside the build tree, whose parent a fresh build directory does not have yet.
mkdir -p "$(dirname "$build")"
# AUTO, the preset's own choice, said again for a tree an older run configured otherwise.
(cd "$source_dir" && "$cmake" --preset release -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DQUORIN_BUILD_TESTS=AUTO -DQUORIN_BUILD_BENCH=AUTO \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON) \
    >"$build.configure.log" 2>&1 || fail "configuring the release build: $(tail -n 20 "$build.configure.log")"
for part in tests benchmarks; do
    grep -q "^-- quorin: the $part are not built: .* was not found" "$build.configure.log" ||
        fail "without their libraries, configuring does not say that the $part are left out"
done
"$cmake" --build "$build" >"$build.build.log" 2>&1 ||
    fail "building the release build: $(tail -n 20 "$build.build.log")"
rm -rf "$build/deb"
(cd "$build" && "$cpack" -G DEB -B "$build/deb") >"$build.cpack.log" 2>&1 ||
    fail "cpack: $(tail -n 20 "$build.cpack.log")"
deb=$(ls "$build"/deb/quorin_*.deb)
rm -rf "$build/root"
dpkg-deb -x "$deb" "$build/root"
binary=$build/root/usr/bin/quorin
[ -x "$binary" ] || fail "$deb holds no usr/bin/quorin"

headers=$(readelf -hW "$binary") dynamic=$(readelf -dW "$binary")
segments=$(readelf -lW "$binary") symbols=$(readelf --dyn-syms -W "$binary")
grep -q 'Type:.*DYN' <<<"$headers" || fail "not a position-independent executable: $(grep Type: <<<"$headers")"
grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "FLAGS_1 has no PIE"
grep -q 'GNU_RELRO' <<<"$segments" || fail "no GNU_RELRO segment: no RELRO"
grep -qE '\(FLAGS\).*BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "no BIND_NOW: RELRO is only partial"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no __stack_chk_fail: no stack protector"
fortified=$(grep -oE '__[a-z0-9_]+_chk\b' <<<"$symbols" | grep -v __stack_chk_fail | sort -u | tr '\n' ' ')
[ -n "$fortified" ] || fail "no fortified C library call (__*_chk)"

# The level of fortification leaves no mark in the binary; the compile commands say it.
level=3
grep -q 'QUORIN_HAVE_DYNAMIC_OBJECT_SIZE:INTERNAL=1' "$build/CMakeCache.txt" || level=2
unfortified=$(grep '"command"' "$build/compile_commands.json" | grep -vc -- "-D_FORTIFY_SOURCE=$level") || true
[ "$unfortified" -eq 0 ] || fail "$unfortified compile commands lack -D_FORTIFY_SOURCE=$level"

# Control-flow protection: the linker marks the binary only when every object carries the mark,
# the C library's start files included; where those lack it (Debian 12), each of ours must.
cet="control-flow protection: not on this architecture"
case $(uname -m) in
    x86_64 | i?86)
        start_files=$(readelf -nW "$(gcc -print-file-name=Scrt1.o)" 2>/dev/null || true)
        if grep -q 'x86 feature: IBT, SHSTK' <<<"$start_files"; then
            readelf -nW "$binary" | grep -q 'x86 feature: IBT, SHSTK' ||
                fail "the binary is not marked for IBT and SHSTK"
            cet="IBT, SHSTK on the binary"
        else
            count=0
            while IFS= read -r object; do
                readelf -nW "$object" | grep -q 'x86 feature: IBT, SHSTK' ||
                    fail "$object is not built with -fcf-protection"
                count=$((count + 1))
            done < <(find "$build" -name '*.o' -path '*CMakeFiles*' ! -path '*/CMakeTmp/*')
            [ "$count" -gt 0 ] || fail "no object files under $build"
            cet="IBT, SHSTK on all $count objects of ours (the C library's start files lack the mark)"
        fi
        ;;
esac
note "hardened: PIE, full RELRO (BIND_NOW), stack protector, fortify level $level ($fortified), $cet"
