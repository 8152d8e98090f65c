# Steps of a long script, one line each: sourced by scripts/test.sh.
#
#   step NAME COMMAND [ARGS...]   runs COMMAND with its output in build/logs/NN-NAME.log and
#                                 prints NAME, ok or FAILED, and the time it took; a test step
#                                 adds its summary. A failure prints the failing tests' output
#                                 (or the end of the log) and where the log is, and exits.
#   finish                        prints the time of the whole run.
#
# COMMAND is a program or a script, never a shell function: `set -e` does not hold inside a
# function that runs as an `if` condition, so a failing line in it would go unnoticed.

steps_logs=build/logs
steps_count=0
steps_started=$SECONDS
mkdir -p "$steps_logs"
rm -f "$steps_logs"/*.log

step() {
  local name=$1
  shift
  steps_count=$((steps_count + 1))
  local file
  file=$(printf '%02d-%s.log' "$steps_count" "$name" | tr -c 'A-Za-z0-9.\n-' '-' | tr -s '-')
  local log=$steps_logs/$file
  local start=$SECONDS status=0
  printf '%-34s ' "$name"
  "$@" </dev/null >"$log" 2>&1 || status=$?
  local took=$((SECONDS - start))
  if [ "$status" -eq 0 ]; then
    printf 'ok      %4d s\n' "$took"
    steps_summary "$log"
    return 0
  fi
  printf 'FAILED  %4d s (exit %d)\n' "$took" "$status"
  steps_failure "$log"
  echo "The whole output of this step is in $log"
  exit "$status"
}

# The lines of a log that sum it up: ctest's result, the fuzz targets' runs and Node's test runner's
# counts.
steps_summary() {
  grep -E '^[0-9]+% tests passed|^fuzz target |^# (pass|fail) [0-9]+$' "$1" | sed 's/^/    /' || true
}

# What a failing step shows: the output of each failed test when ctest ran, else the log's end.
steps_failure() {
  local log=$1
  if grep -q 'The following tests FAILED' "$log"; then
    # Under --output-on-failure a failed test's output follows its result line, up to the next
    # result line or the summary.
    awk '
      /^ *[0-9]+\/[0-9]+ Test +#[0-9]+:/ { show = ($0 ~ /\*\*\*|Failed|Exception|Timeout|Not Run/) }
      /^[0-9]+% tests passed/ { show = 0 }
      show { sub(/ \.\.\.+/, " ..."); print }
    ' "$log" | head -n 400
    sed -n '/The following tests FAILED/,$p' "$log"
  else
    tail -n 60 "$log"
  fi
}

finish() {
  local took=$((SECONDS - steps_started))
  printf 'All %d steps passed in %d min %d s; logs in %s\n' "$steps_count" $((took / 60)) \
    $((took % 60)) "$steps_logs"
}
