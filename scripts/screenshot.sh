#!/usr/bin/env bash
# Takes a picture of the tool on the sample installation, in a real X server (Xvfb).
#   scripts/screenshot.sh OUT.png [SECONDS] [KEY...]
# Waits SECONDS (3) after the window shows, presses each KEY in turn (xdotool names, e.g. F5 to
# run the update), waits again and captures the screen as Xvfb holds it, dialogs included. The
# tool is then ended; only the instance this script started.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:?usage: scripts/screenshot.sh OUT.png [SECONDS] [KEY...]}")
wait_seconds=${2:-3}
shift $(($# < 2 ? $# : 2))

for p in xvfb xauth xdotool netpbm; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >/dev/null; }
done
scripts/setup.sh build --target manutencao --target carrega_sql

framebuffer=$(mktemp -d /tmp/manutencao-fb.XXXXXX)
trap 'rm -rf "$framebuffer"' EXIT
xvfb-run -a -s "-screen 0 640x480x24 -fbdir $framebuffer" bash -c '
    set -u
    framebuffer=$1 out=$2 wait_seconds=$3
    shift 3
    scripts/run.sh &
    run=$!
    tool=""
    for _ in $(seq 600); do
        tool=$(pgrep -P "$run" -x manutencao || true)
        [ -n "$tool" ] && xdotool search --onlyvisible --pid "$tool" >/dev/null 2>&1 && break
        kill -0 "$run" 2>/dev/null || break
        sleep 0.2
    done
    if [ -z "$tool" ]; then
        echo "The tool did not start." >&2
        wait "$run"
        exit 1
    fi
    sleep "$wait_seconds"
    for key in "$@"; do
        xdotool search --onlyvisible --pid "$tool" windowactivate --sync 2>/dev/null || true
        xdotool key "$key"
        sleep "$wait_seconds"
    done
    xwdtopnm "$framebuffer/Xvfb_screen0" 2>/dev/null | pnmtopng >"$out"
    kill "$tool" 2>/dev/null || true
    wait "$run" || true
' screenshot "$framebuffer" "$out" "$wait_seconds" "$@"
echo "$out"
