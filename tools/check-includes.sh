#!/usr/bin/env bash
# Keeps the engine's include direction: a subsystem may include its own folder and the
# folders below it, never one above. The order, lowest first:
#   core < platform < io < properties < content < video (opengl, d3d) < audio < scene
#        < ui < particles < device
# The engine never includes the game. Exceptions are listed below by including file and
# included header, each with the reason it is inherent; any other upward line fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

order=(core platform io properties content video audio scene ui particles device)

# "including file -> included header", grouped by the reason each is inherent.
exceptions=(
  # The portable thread and timer are built on the platform's clock and threads: only the platform
  # speaks to the operating system, and it uses the core's types itself.
  "engine/core/Thread.cpp -> engine/platform/Clock.h"
  "engine/core/Thread.cpp -> engine/platform/Thread.h"
  "engine/core/Timer.cpp -> engine/platform/Clock.h"
  # The engine services are the one table of engine-wide objects that every layer reaches; its
  # constructor makes each service and registers the content-backed property types, so it names
  # the classes of the layers above (its header only declares them).
  "engine/core/EngineServices.cpp -> engine/audio/PropertyDataSound.h"
  "engine/core/EngineServices.cpp -> engine/audio/SoundDecoderRegistry.h"
  "engine/core/EngineServices.cpp -> engine/content/Dictionary.h"
  "engine/core/EngineServices.cpp -> engine/particles/ParticleEmitterFactory.h"
  "engine/core/EngineServices.cpp -> engine/properties/PropertyFactory.h"
  "engine/core/EngineServices.cpp -> engine/scene/NodeFactory.h"
  "engine/core/EngineServices.cpp -> engine/ui/PropertyDataFont.h"
  "engine/core/EngineServices.cpp -> engine/video/ImageCodecRegistry.h"
  "engine/core/EngineServices.cpp -> engine/video/PropertyDataAtlasTexture.h"
  # The file system names its user and common folders after the application properties it is
  # handed; a property collection reads and writes XML through the file system, so it sits above.
  "engine/io/VirtualFileSystemPosix.cpp -> engine/properties/PropertyCollection.h"
  # The content manager holds a counted reference on the video driver it hands to content code,
  # and counting it needs the driver's class.
  "engine/content/ContentManager.cpp -> engine/video/VideoDriver.h"
  # The scene manager gives each scene a task scheduler made and dispatched by the device, and
  # moves hover to the pointer, whose position the device's cursor holds.
  "engine/scene/SceneManager.cpp -> engine/device/Device.h"
  "engine/scene/SceneNavigation.cpp -> engine/device/Device.h"
  "engine/scene/SceneNavigation.cpp -> engine/device/MouseCursor.h"
  # The sound node plays its cue on the device's sound manager and the edit node times its input
  # lockout by the device's timer: the device owns both, for the whole run.
  "engine/ui/SoundNode.cpp -> engine/device/Device.h"
  "engine/ui/EditNode.cpp -> engine/device/Device.h"
)

rank() {
  local i
  for i in "${!order[@]}"; do
    if [ "${order[$i]}" = "$1" ]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

is_exception() {
  local e
  for e in "${exceptions[@]+"${exceptions[@]}"}"; do
    [ "$e" = "$1" ] && return 0
  done
  return 1
}

status=0
while IFS= read -r file; do
  from=${file#engine/}
  from=${from%%/*}
  from_rank=$(rank "$from")
  while IFS= read -r line; do
    lineno=${line%%:*}
    header=${line#*:}
    header=${header#*\"}
    header=${header%%\"*}
    case "$header" in
      game/*)
        echo "$file:$lineno: the engine includes the game ($header)"
        status=1
        continue
        ;;
      engine/*) ;;
      *) continue ;;
    esac
    to=${header#engine/}
    to=${to%%/*}
    to_rank=$(rank "$to")
    if [ "$from_rank" -lt 0 ] || [ "$to_rank" -lt 0 ]; then
      echo "$file:$lineno: folder not in the include order ($from -> $to)"
      status=1
    elif [ "$to_rank" -gt "$from_rank" ] && ! is_exception "$file -> $header"; then
      echo "$file:$lineno: $from includes higher $to ($header)"
      status=1
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(git ls-files --cached --others --exclude-standard -- 'engine/*.h' 'engine/*.cpp' \
  | grep -E '^engine/[^/]+/')

for e in "${exceptions[@]+"${exceptions[@]}"}"; do
  file=${e%% -> *}
  header=${e#* -> }
  if ! grep -q -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$header\"" "$file" 2>/dev/null; then
    echo "stale exception, no longer included: $e"
    status=1
  fi
done
exit $status
