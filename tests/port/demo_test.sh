#!/bin/sh
# The demo's namespace part: a probe started by scripts/demo reads what quorin-simport wrote,
# through the port layer's own start-up, at /dev/port. Usage: demo_test.sh DEMO SIMPORT PROBE
set -eu
demo=$1 simport=$2 probe=$3

if ! unshare --user --map-root-user --mount true 2>/dev/null && [ "$(id -u)" -ne 0 ]; then
    echo "no user namespaces and not root: the demo would need sudo" >&2
    exit 77
fi

# A fixed value, read once.
"$demo" --simport "$simport" --pattern "set 0x58" "$probe" 0x58

# A walk running in the background while the probe reads: one pin of the walk is high.
"$demo" --simport "$simport" --pattern "walk 20" "$probe" 0x40 0x80 0x20 0x10 0x08

# The program's exit status comes back through the demo.
if "$demo" --simport "$simport" --pattern "set 0x00" "$probe" 0x58; then
    echo "a wrong value must fail the probe and the demo" >&2
    exit 1
fi
echo "demo namespace: ok"
