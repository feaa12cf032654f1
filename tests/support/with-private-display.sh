#!/usr/bin/env bash
# Runs a command with an X server of its own: Xvfb, 1280x1024 at 24 bits (or MELVORA_TEST_SCREEN's
# width x height x depth), no window manager, no TCP, no reset.
# Display numbers are tried from 99 up (as xvfb-run does: JUCE falls back to :0 when DISPLAY is unset,
# so a server there would be joined by unrelated tests). Xvfb takes a number atomically and exits
# when it is in use, so test processes started in parallel, by this checkout or any other on the
# machine, never share or lose a server (`xvfb-run -a` checks for a free number first and then
# starts the server, so two runs can pick the same one and one of them fails). -noreset: by default
# the server resets when its last client leaves and refuses connections while it does, so a test that
# closes its display and opens another (JUCE does so each time it is shut down and started again)
# failed now and then on a loaded machine.
set -euo pipefail

readyFile=$(mktemp)
server=
cleanup() {
  [ -n "$server" ] && { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; }
  rm -f "$readyFile"
}
trap cleanup EXIT

for number in $(seq 99 399); do
  : >"$readyFile"
  Xvfb ":$number" -displayfd 3 -screen 0 "${MELVORA_TEST_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$readyFile" 2>/dev/null &
  server=$!
  # The server writes its number once it accepts clients; 30 s covers a heavily loaded machine.
  for _ in $(seq 300); do
    [ -s "$readyFile" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$readyFile" ] && break
  wait "$server" 2>/dev/null || true
  server=
done
[ -n "$server" ] || { echo "with-private-display: no Xvfb could start" >&2; exit 1; }

export DISPLAY=":$number"
set +e
"$@"
status=$?
set -e
exit "$status"
