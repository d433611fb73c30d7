#!/bin/sh
# Builds everything with AddressSanitizer and UBSan (no recovery, leak detection on) into its own
# folder (ORVIK_SANITIZE_BUILD_DIR, default build-sanitize) and runs every test there. Fails when a
# test fails or any sanitizer reported something. Needs what scripts/install-deps.sh installs.
set -eu
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
BUILD_DIR="${ORVIK_SANITIZE_BUILD_DIR:-build-sanitize}"
JOBS="${ORVIK_JOBS:-$(nproc)}"
FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# The X-server entries get more time: their many waits run sanitized code three times slower or so.
ORVIK_BUILD_DIR="$BUILD_DIR" ORVIK_JOBS="$JOBS" ORVIK_BUILD_TYPE=RelWithDebInfo ./scripts/build.sh \
    -DORVIK_BUILD_TESTS=ON -DORVIK_BUILD_BENCH=ON -DORVIK_X11_TEST_TIMEOUT=900 \
    "-DCMAKE_CXX_FLAGS=$FLAGS" "-DCMAKE_EXE_LINKER_FLAGS=$FLAGS"

cd "$BUILD_DIR"
REPORTS="$(pwd)/sanitizer-reports"
LOG="$(pwd)/sanitize-ctest.log"
rm -rf "$REPORTS" "$LOG"
mkdir -p "$REPORTS"
# AddressSanitizer (and LeakSanitizer) write their reports to files, so that none is lost in a
# test's output; UBSan's go to the test's output. Any report also fails its process.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$REPORTS/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-suppressions.txt:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

STATUS=0
ctest --output-on-failure --no-tests=error -j "$JOBS" --output-log "$LOG" || STATUS=$?

if [ -n "$(ls -A "$REPORTS")" ]; then
    for report in "$REPORTS"/*; do
        echo "== $report" >&2
        cat "$report" >&2
    done
    STATUS=1
fi
if grep -q -E 'runtime error:|ERROR: (Address|Leak)Sanitizer' "$LOG"; then
    echo "Sanitizer reports in $LOG" >&2
    STATUS=1
fi
exit "$STATUS"
