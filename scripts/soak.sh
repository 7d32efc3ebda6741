#!/usr/bin/env bash
# The long validation runs under AddressSanitizer and UndefinedBehaviorSanitizer: builds them in the
# "sanitize" preset and runs each for the given time (ten minutes unless told otherwise).
#
#  - lorimane-soak: random settings, automation, MIDI controllers, program changes loaded in a worker
#    thread, preset loads from a UI thread, and changing sample rates and block lengths.
#  - lorimane-lv2-validator: the LV2 bundle loaded through lilv as a validator-style host drives it:
#    a random value on every control port every block, MIDI notes, controllers and program changes,
#    state saves, round trips and restores with the host's worker run, at 44.1, 48, 96 and 192 kHz in
#    blocks of 1, 17, 64, 512 and 4096. It prints the blocks run per configuration, and for a failure
#    the command that replays it.
#
# Both draw everything from the seed. Any sanitizer report or failed check ends the run with a failure.
#
#     scripts/soak.sh [seconds] [seed]
#
# SOAK_PARTS=soak|validator|both (default both) picks the runs; SOAK_JOBS=N limits the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
seed=${2:-2026}
parts=${SOAK_PARTS:-both}
cmake --preset sanitize >/dev/null
targets=()
[[ $parts == soak || $parts == both ]] && targets+=(lorimane-soak)
[[ $parts == validator || $parts == both ]] && targets+=(lorimane-lv2-validator)
if [[ ${#targets[@]} -eq 0 ]]; then
    echo "soak.sh: SOAK_PARTS must be soak, validator or both" >&2
    exit 2
fi
cmake --build --preset sanitize --target "${targets[@]}" ${SOAK_JOBS:+--parallel "$SOAK_JOBS"}
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
if [[ $parts == soak || $parts == both ]]; then
    build/sanitize/tests/validation/lorimane-soak "$seconds" "$seed"
fi
if [[ $parts == validator || $parts == both ]]; then
    build/sanitize/tests/validation/lorimane-lv2-validator "$seconds" "$seed"
fi
