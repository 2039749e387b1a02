#!/usr/bin/env bash
# Checks that a harness counts the processors that it may use (its affinity),
# not the machine's: COMMAND, run on the first two processors that this
# process may use (one where it may use only one), must say in what it prints
# (the machine's load, as a wait that gives up says it) that it has that many.
# Usage: usable_processors.sh COMMAND...
set -uo pipefail
IFS=, read -ra ranges <<< "$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)"
given=()
for range in "${ranges[@]}"; do
  for processor in $(seq "${range%-*}" "${range#*-}"); do
    [ ${#given[@]} -lt 2 ] && given+=("$processor")
  done
done
count=${#given[@]}
if [ "$count" -eq 0 ]; then
  echo "no processor listed in /proc/self/status"
  exit 1
fi
[ "$count" -eq 1 ] && said="on 1 usable processor" || said="on $count usable processors"
list="$(IFS=,; echo "${given[*]}")"
output="$(taskset -c "$list" "$@" 2>&1)"
if ! grep -qE -- "$said([^s]|$)" <<< "$output"; then
  echo "run on processors $list, it does not say \"$said\":"
  echo "$output" | grep -F 'usable processor' || echo "$output" | tail -n 5
  exit 1
fi
echo "run on processors $list (of the $(nproc --all) processors here), it says so: $(grep -m 1 -F -- "$said" <<< "$output")"
