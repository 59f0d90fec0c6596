#!/usr/bin/env bash
# Runs the whole test suite ROUNDS times in a row (10 unless given) while two busy loops keep
# both cores of the machine busy: a test that races fails here sooner or later. Builds first as
# scripts/test.sh does; arguments after ROUNDS go to ctest. Each round's output is kept in
# build-test/under-load/; the first failing round ends the run.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-10}
[ $# -gt 0 ] && shift

bash scripts/test.sh -N >/dev/null # installs and builds, runs nothing
logs=$PWD/build-test/under-load
rm -rf "$logs" && mkdir -p "$logs"

busy=()
stop_busy() { [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true; }
trap stop_busy EXIT
for _ in 1 2; do
    (while :; do :; done) &
    busy+=($!)
done

cd build-test
start=$(date +%s)
for round in $(seq "$rounds"); do
    round_start=$(date +%s)
    if ctest --output-on-failure --timeout 600 "$@" >"$logs/round-$round.log" 2>&1; then
        result=passed
    else
        result=FAILED
    fi
    summary=$(grep -E '^[0-9]+% tests passed' "$logs/round-$round.log" || echo "no summary")
    echo "round $round of $rounds: $result in $(($(date +%s) - round_start)) s ($summary)"
    if [ $result = FAILED ]; then
        grep -E '\*\*\*|Failed' "$logs/round-$round.log" | head -n 20
        exit 1
    fi
done
echo "$rounds rounds passed under two busy loops in $(($(date +%s) - start)) s"
