#!/usr/bin/env bash
# Takes a picture of the tool's window, on the sample installation, in a real X server (Xvfb).
#   scripts/screenshot.sh OUT.png [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:?usage: scripts/screenshot.sh OUT.png [SECONDS]}")
wait_seconds=${2:-3}

for p in xvfb xauth x11-apps netpbm; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >/dev/null; }
done
scripts/setup.sh build

xvfb-run -a -s "-screen 0 640x480x24" bash -c '
    scripts/run.sh &
    run=$!
    for _ in $(seq 120); do pgrep -f "^build/manutencao" >/dev/null && break; sleep 0.5; done
    sleep "$0"
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1"
    pkill -f "^build/manutencao" || true
    wait "$run" || true
' "$wait_seconds" "$out"
echo "$out"
