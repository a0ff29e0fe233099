#!/usr/bin/env bash
# Builds QUORVA and the stand-in device, starts the device on loopback and the
# program with a prepared program folder whose connection list holds it.
#   KVTSIM_PORT / KVTSIM_UDP_PORT choose the device's ports (default 18181 / 18576).
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the two programs it runs: the tests and benchmarks are the test command's.
bash scripts/build.sh default quorva kvtsim

bin=build/default
port=${KVTSIM_PORT:-18181}
udp=${KVTSIM_UDP_PORT:-18576}
password=1234
folder=$PWD/build/run
mkdir -p "$folder"
cp lang/Deutsch.txt lang/English.txt "$folder/"
[ -f "$folder/Language.ini" ] || cp lang/Language.ini "$folder/"
# The connection list: one device, the stand-in on this machine.
printf '4\r\n2\r\nkvtsim\r\n127.0.0.1\r\n%s\r\nlocalhost\r\n' "$port" > "$folder/Network.ini"

"$bin/sim/kvtsim" --listen 127.0.0.1 --port "$port" --udp-port "$udp" \
    --password "$password" --state-dir "$folder/kvtsim-state" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
sleep 0.5
if ! kill -0 "$sim" 2>/dev/null; then
    echo "run: kvtsim did not start (is port $port taken? set KVTSIM_PORT)" >&2
    exit 1
fi
echo "run: the stand-in device listens on 127.0.0.1:$port; log in with the password $password"
echo "run: in QUORVA choose KVT > Verbinden, pick the list entry 'kvtsim' and press Verbinden"

run=("$bin/src/quorva" --folder "$folder" --broadcast 127.0.0.1 --udp-port "$udp")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run: no display found; starting QUORVA on a virtual X display (xvfb-run)" >&2
    xvfb-run -a -s "-screen 0 1600x900x24" "${run[@]}"
else
    "${run[@]}"
fi
