#!/usr/bin/env bash
# Keeps every include running down the layers. A source tree is a stack of folders, lowest first:
# a file may include headers of its own folder and of the folders below it, never of one above.
# So each layer builds, tests and reads on what lies beneath it alone, and a change to a layer
# can only reach the layers above it. The trees stack the same way: the engine never includes the
# game. There are no exceptions: any upward line fails.
#
# The engine, lowest first:
#   core < platform < io < properties < content < video (opengl, d3d) < audio < scene
#        < ui < particles < device
# - core: what every layer stands on (strings, containers, counting, events, the engine services
#   table), and the small interfaces through which a lower layer is handed what only a higher one
#   has (the running device's sound manager and timer).
# - platform: the only code that speaks to the operating system, SDL2 and OpenAL's device layer;
#   the core's thread and its clock live here, so the core itself stays portable.
# - io, properties, content: files and archives, typed properties, the content manager; the file
#   system is handed its folder names as plain values.
# - video, audio, scene, ui, particles: drawing, sound, the scene graph and its nodes; the scene
#   layer declares the task scheduler source and pointer position it needs.
# - device: the frame loop and window on top of everything, and the one place that sees every
#   subsystem: it builds the engine services and hands the lower layers the device's parts.
#
# The game, lowest first:
#   app < objects < level < scenes < compose
# - app: the controller, the settings and configuration, the base of every scene, and the small
#   interface through which the lower layers open the screens they do not know (the navigation).
# - objects: the map objects and their scripts, with what they share (the walking graph, level
#   points, achievement counters); they see the level only through the narrow view they declare
#   (IObjectLevel), which the play scene implements.
# - level: the play scene and its support (objectives, tutorial, achievements, the graph's files);
#   it opens dialogues and results through the navigation, never by naming the screens.
# - scenes: the menus and screens.
# - compose: the whole game put together (the class registrations and the navigation to every
#   screen), handed to the controller by the program.
# Files at a tree's top level (a program's main) compose the whole tree and sit above its folders.
#
# Usage: check-includes.sh [ROOT]   (ROOT defaults to this repository)
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

# The trees, lowest first: a tree's files may include the trees before it, never one after it.
trees=(engine game)

status=0

tree_rank() {
  local i
  for i in "${!trees[@]}"; do
    if [ "${trees[$i]}" = "$1" ]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

# The rank of a path's folder within the tree's order (the path is relative to the tree): the top
# for a file at the tree's top level, -1 for a folder not in the order.
folder_rank() {
  local path=$1
  shift
  local -a order=("$@")
  case "$path" in
    */*) ;;
    *)
      echo "${#order[@]}"
      return
      ;;
  esac
  local folder=${path%%/*} i
  for i in "${!order[@]}"; do
    if [ "${order[$i]}" = "$folder" ]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

# check_tree TREE FOLDER...: the folders of TREE, lowest first.
check_tree() {
  local tree=$1
  shift
  local -a order=("$@")
  local own_rank file line lineno header from to from_rank to_rank other
  own_rank=$(tree_rank "$tree")
  # A root without the tree (a small test tree) has nothing of it to check.
  [ -d "$tree" ] || return 0
  while IFS= read -r file; do
    from=${file#"$tree"/}
    from_rank=$(folder_rank "$from" "${order[@]}")
    if [ "$from_rank" -lt 0 ]; then
      echo "$file: folder not in the include order of $tree (${from%%/*})"
      status=1
      continue
    fi
    # Every header a preprocessor line names: includes, and __has_include tests.
    while IFS= read -r line; do
      lineno=${line%%:*}
      line=${line#*:}
      while [[ "$line" =~ [\"\<]([^\"\<\>]+)[\"\>](.*) ]]; do
        header=${BASH_REMATCH[1]}
        line=${BASH_REMATCH[2]}
        other=$(tree_rank "${header%%/*}")
        if [ "$other" -lt 0 ] || [ "$other" -lt "$own_rank" ]; then
          # A library, or a tree below this one.
          continue
        fi
        if [ "$other" -gt "$own_rank" ]; then
          echo "$file:$lineno: the $tree includes the ${header%%/*} ($header)"
          status=1
          continue
        fi
        to=${header#"$tree"/}
        to_rank=$(folder_rank "$to" "${order[@]}")
        if [ "$to_rank" -lt 0 ]; then
          echo "$file:$lineno: folder not in the include order of $tree ($header)"
          status=1
        elif [ "$to_rank" -gt "$from_rank" ]; then
          echo "$file:$lineno: ${from%%/*} includes higher ${to%%/*} ($header)"
          status=1
        fi
      done
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*(include|if|elif)' "$file" || true)
  done < <(find "$tree" -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)
}

check_tree engine core platform io properties content video audio scene ui particles device
check_tree game app objects level scenes compose

exit $status
