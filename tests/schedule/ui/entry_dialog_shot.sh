#!/usr/bin/env bash
# Shows the entry dialog on a virtual display with a window manager and saves
# a picture of the screen.
#   tests/schedule/ui/entry_dialog_shot.sh [BUILD_DIR] [PICTURE]
# With QT_SCALE_FACTOR=2 (a whole number) the screen grows with the scale.
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build}
picture=$(realpath -m "${2:-docs/images/entry-dialog.png}")
mkdir -p "$(dirname "$picture")"
export XDG_RUNTIME_DIR=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
scale=${QT_SCALE_FACTOR:-1}
xvfb-run -a -s "-screen 0 $((720 * scale))x$((420 * scale))x24" bash -c '
  openbox & wm=$!
  sleep 1
  timeout 30 "$0" "$1"; status=$?
  kill $wm
  exit $status' "$build/bin/entry_dialog_shot" "$picture"
echo "saved $picture"
