#!/usr/bin/env bash
# Builds the game and its sample data and runs it in a window, with build/data as the working
# folder (installs any missing Debian packages first).
#   tools/run.sh            OpenGL (the game's choice on this system)
#   KRV_VIDEO_DRIVER=null|d3d8|d3d9|opengl tools/run.sh   another video driver
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

bash "$root/tools/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target krvgame_program krv_data

cd "$build/data"
exec "$build/krvgame" "$@"
