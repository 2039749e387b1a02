#!/usr/bin/env bash
# Checks that scripts/packages.sh's apt_get_as_root waits for another apt
# whatever the locale: with the lock of a private folder of package lists
# held by another process, "apt-get update" (of no sources, so
# that nothing is fetched and no root is needed) must be tried again until
# it gets the lock, under a locale in which apt's messages are translated.
# Usage: apt_lock_retry.sh SOURCE WORK PYTHON3
set -uo pipefail
source="$1"
work="$2"
python="$3"
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/cache" "$work/sources.list.d"
: > "$work/sources.list"
private=(-o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o Dir::Etc::sourcelist="$work/sources.list"
  -o Dir::Etc::sourceparts="$work/sources.list.d")

# Holds the lists' lock (apt's own kind: an fcntl lock) for SECONDS, saying
# "held" on standard output once it has it; run in a process substitution,
# whose process it becomes. wait_for_lock reads that word, and fails the
# test when the holder ended without it.
hold_lock() {
  exec "$python" -c '
import fcntl, sys, time
lock = open(sys.argv[1], "w")
fcntl.lockf(lock, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(float(sys.argv[2]))' "$work/lists/lock" "$1"
}
wait_for_lock() {
  local said=""
  read -r said <&3
  if [ "$said" != held ]; then
    echo "the process that was to hold the lists' lock ended without holding it"
    exit 1
  fi
}

# A language whose translation of apt's lock message is installed: the
# English message must not be found under it, or this test checks nothing.
language=""
exec 3< <(hold_lock 30)
holder=$!
wait_for_lock
for candidate in de fr es it pt_BR ru ja; do
  if ! env -u LC_ALL LANG=C.UTF-8 LANGUAGE="$candidate" apt-get "${private[@]}" update 2>&1 |
    grep -q 'Could not get lock'; then
    language="$candidate"
    break
  fi
done
kill "$holder"
exec 3<&-
if [ -z "$language" ]; then
  echo "apt's messages are translated into none of the languages tried, so no locale here tells this fault apart"
  exit 77
fi

# The lock is let go once apt_get_as_root has said that it tries again (or
# has ended, or a minute has passed), so that the test waits for no set time.
said_again='Another apt or dpkg is running; trying again'
exec 3< <(hold_lock 60)
holder=$!
wait_for_lock
(
  unset LC_ALL
  export LANG=C.UTF-8 LANGUAGE="$language"
  . "$source/scripts/packages.sh"
  as_root=()
  apt_lock_wait=60
  apt_lock_pause=0.1
  apt_get_as_root "${private[@]}" update
) > "$work/out" 2> "$work/err" &
trying=$!
for _ in $(seq 600); do
  if grep -q "$said_again" "$work/err" || ! kill -0 "$trying" 2> /dev/null; then
    break
  fi
  sleep 0.1
done
kill "$holder"
exec 3<&-
wait "$trying"
status=$?
if [ "$status" -ne 0 ] || ! grep -q "$said_again" "$work/err"; then
  echo "under LANGUAGE=$language, apt_get_as_root did not wait for the lock held by another process (status $status):"
  cat "$work/err"
  exit 1
fi
echo "under LANGUAGE=$language, apt_get_as_root waited for the lock held by another process and then ran apt:"
cat "$work/err"
