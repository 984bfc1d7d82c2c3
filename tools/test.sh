#!/usr/bin/env bash
# The whole test suite in one command: installs what is missing, configures, builds and runs it.
#   tools/test.sh             normal build (g++) in build/
#   tools/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build (clang) in
#                             build-sanitize/, with the libFuzzer targets run for a short time
#   tools/test.sh --tsan      ThreadSanitizer build (clang) in build-tsan/ of the tests that start
#                             threads: the core's threads, the platform's, the device's, the
#                             audio driver's update thread, the picture decoders' workers, and the
#                             game's (which plays through OpenAL with that thread); any report
#                             fails the run
# Tests that need a window (label "display") run under xvfb-run. KRV_JOBS caps the parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=normal
case "${1:-}" in
  "") ;;
  --sanitize) mode=sanitize ;;
  --tsan) mode=tsan ;;
  *) echo "usage: $0 [--sanitize|--tsan]" >&2; exit 2 ;;
esac

bash "$root/tools/setup.sh"
jobs=${KRV_JOBS:-$(nproc)}

if [ "$mode" = tsan ]; then
  build="$root/build-tsan"
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKRV_TSAN=ON -DKRV_BENCH=OFF >/dev/null
  suites=(test_engine_core test_engine_platform test_engine_device test_engine_audio test_engine_video
          test_game_app)
  cmake --build "$build" -j "$jobs" --target "${suites[@]}" krv_data
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp"
  cd "$build/tests"
  for suite in "${suites[@]}"; do
    echo "== $suite under ThreadSanitizer"
    # The tool holds back a signal sent to a thread while it is inside the tool's own allocator,
    # so a crash raised in the middle of malloc never reaches the crash handler there; and its own
    # signal handling, not ours, may take a stack overflow on a second thread. Both are checked in
    # the normal and the AddressSanitizer runs.
    filter="-CrashHandlerDeathTest.CrashInsideTheAllocator*:CrashHandlerDeathTest.AStackOverflowOnAnEngineThreadIsReported"
    env -u DISPLAY -u WAYLAND_DISPLAY "./$suite" --gtest_brief=1 --gtest_filter="$filter"
  done
  exit 0
fi

if [ "$mode" = sanitize ]; then
  build="$root/build-sanitize"
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKRV_SANITIZE=ON -DKRV_FUZZ=ON -DKRV_BENCH=OFF >/dev/null
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
  export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  build="$root/build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi

cmake --build "$build" -j "$jobs"

cd "$build"
# Headless tests never need a display; hide any the caller has.
env -u DISPLAY -u WAYLAND_DISPLAY ctest --output-on-failure -j "$jobs" -LE display
# One at a time: windows of tests running side by side take each other's focus, and an
# inactive window draws no frames. The test that plays the program with the X server's own
# pointer and keys needs a server to itself; it runs on a second server beside the others.
if ctest -N -L display | grep -q -E 'Total Tests: [1-9]'; then
  alone='^GameXInputDisplayTest\.'
  screen="-screen 0 1280x1024x24"
  log=$(mktemp)
  # Xvfb is an X11 server: SDL goes straight to X11 rather than probing other window systems first.
  ( SDL_VIDEODRIVER=x11 xvfb-run -a -s "$screen" ctest --output-on-failure -L display -R "$alone" \
      > "$log" 2>&1 ) &
  pointer=$!
  # xvfb-run -a takes the first free server number; give the first server time to claim its own.
  sleep 3
  rest=0
  SDL_VIDEODRIVER=x11 xvfb-run -a -s "$screen" ctest --output-on-failure -L display -E "$alone" || rest=$?
  alone_rc=0
  wait "$pointer" || alone_rc=$?
  cat "$log"
  rm -f "$log"
  [ "$rest" = 0 ] && [ "$alone_rc" = 0 ]
fi
