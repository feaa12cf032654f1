#!/usr/bin/env bash
# Runs a command with an X server of its own: Xvfb, 1280x1024 at 24 bits, no window manager, no TCP.
# Xvfb picks a free display number itself (-displayfd), so test processes started in parallel, by
# this checkout or any other on the machine, never race for one (as `xvfb-run -a` can: two runs may
# pick the same free number and one of them fails).
set -euo pipefail

numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numberFile" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$numberFile"' EXIT

# The server writes its number once it accepts clients; 30 s covers a heavily loaded machine.
for _ in $(seq 300); do
  [ -s "$numberFile" ] && break
  kill -0 "$server" 2>/dev/null || { echo "with-private-display: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$numberFile" ] || { echo "with-private-display: Xvfb gave no display number" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$numberFile")"
set +e
"$@"
status=$?
set -e
exit "$status"
