#!/usr/bin/env bash
# Checks that an install of the web harness's npm packages that was killed
# half way (as a closed terminal or a CI timeout does) is done again on the
# next run, so that the packages left are complete.
# Usage: node_packages.sh CHECKOUT WORK
set -u
checkout="$1"
work="$2"
folder="$work/node"
cd "$checkout" || exit 1
rm -rf "$work"
mkdir -p "$work"
install="$(printf '. scripts/packages.sh && ensure_node_packages %q' "$folder")"

# In a process group of its own, so that npm is killed with it, once npm has
# begun unpacking packages.
setsid bash -c "$install" > "$work/first.log" 2>&1 &
first=$!
for _ in $(seq 1 3000); do
  if compgen -G "$folder/node_modules/*/package.json" > /dev/null; then
    kill -KILL -- "-$first"
    break
  fi
  kill -0 "$first" 2> /dev/null || break
  sleep 0.02
done
wait "$first" 2> /dev/null
status=$?
if [ "$status" -ne 137 ]; then
  cat "$work/first.log"
  echo "the first install ended with status $status before it could be killed half way"
  exit 1
fi
echo "== killed the first install with $(find "$folder/node_modules" -name package.json | wc -l) package.json files unpacked"

bash -c "$install" 2>&1 || { echo "the second install failed"; exit 1; }
if ! (cd "$folder" && npm ls --all > "$work/ls.log" 2>&1); then
  tail -n 20 "$work/ls.log"
  echo "after the second run the packages are not those that the lock file pins (npm ls above)"
  exit 1
fi
echo "the interrupted install was done again, and npm ls finds every package that the lock file pins"
