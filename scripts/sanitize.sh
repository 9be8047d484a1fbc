#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs
# the whole test suite there. Any report fails the run: a memory error or undefined behaviour
# stops the test that made it, with a stack trace, and a leak fails it when it ends. (The
# end-to-end tests end the program with a signal, so there its leaks are not looked for.)
# Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."   # project root, from wherever we are called

# shellcheck source-path=SCRIPTDIR/..
source scripts/common.sh
ensure_deps "${BUILD_DEPS[@]}" "${RUN_DEPS[@]}" "${TEST_DEPS[@]}"

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
if [[ ! -f build-asan/CMakeCache.txt ]]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
          -DCMAKE_SHARED_LINKER_FLAGS="$flags"
fi
cmake --build build-asan --parallel

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd build-asan
exec ctest --output-on-failure "$@"
