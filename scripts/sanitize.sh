#!/bin/sh
# Builds everything with AddressSanitizer and UBSan (no recovery, leak detection on) into its own
# folder (ORVIK_SANITIZE_BUILD_DIR, default build-sanitize) and runs every test there. Fails when a
# test fails or any sanitizer reported something. Needs what scripts/install-deps.sh installs.
#
# scripts/sanitize.sh thread: the same with ThreadSanitizer instead, into build-tsan (or
# ORVIK_SANITIZE_BUILD_DIR), running the test entries whose code runs work on threads of its own
# (parallel jobs, the PNG encoder, the world map's export, the file dialog's previews) and the
# windows that start that work. scripts/tsan-suppressions.txt names what it leaves out, and why.
set -eu
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
MODE="${1:-address}"
JOBS="${ORVIK_JOBS:-$(nproc)}"
case "$MODE" in
address)
    BUILD_DIR="${ORVIK_SANITIZE_BUILD_DIR:-build-sanitize}"
    FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    TESTS=""
    ;;
thread)
    BUILD_DIR="${ORVIK_SANITIZE_BUILD_DIR:-build-tsan}"
    FLAGS="-fsanitize=thread -fno-omit-frame-pointer"
    TESTS="^(test_platform|test_exchange|test_exchange_ui|test_characters|test_workspaces|test_filedialog|test_filedialog_ui|test_mainwindow_ui|test_main_road)$"
    ;;
*)
    echo "usage: $0 [thread]" >&2
    exit 2
    ;;
esac

# The X-server entries get more time: their many waits run sanitized code three times slower or so.
ORVIK_BUILD_DIR="$BUILD_DIR" ORVIK_JOBS="$JOBS" ORVIK_BUILD_TYPE=RelWithDebInfo ./scripts/build.sh \
    -DORVIK_BUILD_TESTS=ON -DORVIK_BUILD_BENCH=ON -DORVIK_X11_TEST_TIMEOUT=900 \
    "-DCMAKE_CXX_FLAGS=$FLAGS" "-DCMAKE_EXE_LINKER_FLAGS=$FLAGS"

cd "$BUILD_DIR"
REPORTS="$(pwd)/sanitizer-reports"
LOG="$(pwd)/sanitize-ctest.log"
rm -rf "$REPORTS" "$LOG"
mkdir -p "$REPORTS"
# AddressSanitizer (and LeakSanitizer) and ThreadSanitizer write their reports to files, so that
# none is lost in a test's output; UBSan's go to the test's output. Any report also fails its process.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$REPORTS/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-suppressions.txt:print_suppressions=0"
export TSAN_OPTIONS="second_deadlock_stack=1:suppressions=$ROOT/scripts/tsan-suppressions.txt:print_suppressions=0:log_path=$REPORTS/tsan"
export QT_QPA_PLATFORM=offscreen

STATUS=0
if [ -n "$TESTS" ]; then
    ctest --output-on-failure --no-tests=error -j "$JOBS" --output-log "$LOG" -R "$TESTS" || STATUS=$?
else
    ctest --output-on-failure --no-tests=error -j "$JOBS" --output-log "$LOG" || STATUS=$?
fi

if [ -n "$(ls -A "$REPORTS")" ]; then
    for report in "$REPORTS"/*; do
        echo "== $report" >&2
        cat "$report" >&2
    done
    STATUS=1
fi
if grep -q -E 'runtime error:|ERROR: (Address|Leak)Sanitizer|WARNING: ThreadSanitizer' "$LOG"; then
    echo "Sanitizer reports in $LOG" >&2
    STATUS=1
fi
exit "$STATUS"
