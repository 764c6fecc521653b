#!/usr/bin/env bash
# Checks on a real X display with a window manager that the start-up splash
# stays above the main window during the second in which both are shown, also
# after a click on the main window. Needs xprop and xdotool (not part of the
# build or of make test: the offscreen platform has no window manager).
#   DISPLAY=:62 workbench/window/tools/check_splash_stacking.sh build/bin/velna-elimination
set -euo pipefail
program=$(realpath "${1:?usage: $0 PROGRAM}")
scratch=$(mktemp -d)
cd "$scratch"
"$program" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT

# Client windows of the program, bottom to top, as "type id" lines.
stacking() {
  for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g'); do
    [[ $(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed 's/.*= //') == "$pid" ]] || continue
    case $(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null) in
      *SPLASH*) echo "splash $id" ;;
      *) echo "main $id" ;;
    esac
  done
}

# Waits (up to 20 s) for the main window to appear beside the splash.
for _ in $(seq 400); do
  order=$(stacking | cut -d' ' -f1 | tr '\n' ' ')
  [[ $order == *main* && $order == *splash* ]] && break
  sleep 0.05
done
[[ $order == *main* && $order == *splash* ]] || { echo "FAIL: never saw both windows ($order)"; exit 1; }

check() {
  local order
  order=$(stacking | cut -d' ' -f1 | tr '\n' ' ')
  if [[ $order == "main splash " ]]; then
    echo "ok: $1: splash above main"
  else
    echo "FAIL: $1: stacking bottom to top is: $order"
    exit 1
  fi
}
check "main window shown"
main=$(stacking | awk '$1 == "main" { print $2 }')
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool mousemove --window "$main" 20 5 click 1
sleep 0.2
check "main window activated"
