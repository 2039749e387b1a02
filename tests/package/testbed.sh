# shellcheck shell=bash
# The minimal Debian in which the package's autopkgtest runs and its build
# daemon's build is tried, sourced by autopkgtest.sh and buildd.sh. A
# testbed is made by mmdebstrap from this machine's release, architecture
# and apt sources with the packages that a dependency string names, and
# kept in the user's cache under a key of all of that, so that it is made
# again only when one of them changes, as autopkgtest's own unshare backend
# keeps a tarball. It is made in a folder of its own and renamed into place
# when whole, so that a run beside it never sees half of one. Each run sees
# it through an overlay that it throws away: the kept testbed never changes.
# Needs root and a private mount namespace; the caller checks both
# (testbed_can_run).

# user_cache, the scripts' cache folder.
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/packages.sh"

# testbed_can_run: fails, saying why, where a testbed cannot be made or used.
testbed_can_run() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: making the testbed (mmdebstrap) and mounting in it take root"
    return 1
  fi
  if ! unshare --mount --propagation private true 2> /dev/null; then
    echo "skipped: no private mount namespace here (is / a mount of its own?), so the testbed's mounts would not stay in it"
    return 1
  fi
}

# cached_testbed NAME VARIANT DEPENDS FALLBACK: prints the path of a testbed
# of mmdebstrap's VARIANT with the packages that DEPENDS names (as a
# Depends field does: versions, alternatives, architectures) installed
# without their Recommends, and its package lists kept, so that apt can
# install what is there already without the network. It is kept in the
# user's cache; where that cannot be written (a home that is not writable),
# in FALLBACK, which the caller removes.
cached_testbed() {
  local name="$1" variant="$2" depends="$3" fallback="$4"
  local suite architecture sources=() file key cache testbed making
  suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  architecture="$(dpkg --print-architecture)"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] && sources+=("$file")
  done
  [ ${#sources[@]} -gt 0 ] || { echo "no apt sources on this machine to make the testbed from" >&2; return 1; }
  # What the testbed is made of, and of which tool.
  key="$({ echo "$suite $architecture $variant"; echo "$depends"; dpkg-query -W mmdebstrap; cat "${sources[@]}"; } |
    sha256sum | cut -c1-16)"
  if cache="$(user_cache)"; then
    cache="$cache/testbeds"
  else
    cache="$fallback"
  fi
  mkdir -p "$cache" || return 1
  testbed="$cache/$name-$key"
  if [ ! -d "$testbed" ]; then
    echo "== making the testbed $testbed: a minimal $suite ($variant) with $depends" >&2
    making="$(mktemp -d "$cache/.making-$name-XXXXXX")"
    # In a mount namespace of its own, so that its mounts in the testbed stay
    # there. apt-get satisfy reads a dependency string as apt reads a
    # Depends field; the hook is shell code, the string quoted in it. chroot
    # looks its command up on the caller's PATH, whose folders (CI's, say)
    # the testbed lacks: env is named by its path and sets the testbed's.
    if ! unshare --mount --propagation private mmdebstrap --quiet --variant="$variant" --include=apt-utils \
      --skip=cleanup/apt/lists \
      --customize-hook="chroot \"\$1\" /usr/bin/env PATH=/usr/sbin:/usr/bin:/sbin:/bin apt-get satisfy -q -y --no-install-recommends $(printf %q "$depends")" \
      "$suite" "$making" "${sources[@]}" >&2; then
      rm -rf "$making"
      echo "mmdebstrap could not make the testbed" >&2
      return 1
    fi
    # Another run may have made the same one meanwhile: then that one is kept.
    mv -T "$making" "$testbed" 2> /dev/null || rm -rf "$making"
  fi
  # Testbeds of the same name that no run has used for a week are of older inputs.
  touch "$testbed.used"
  find "$cache" -maxdepth 1 -name "$name-*.used" -mtime +7 -print | while IFS= read -r stamp; do
    rm -rf "${stamp%.used}" "$stamp"
  done
  echo "$testbed"
}

# in_testbed TESTBED WORK COMMAND...: runs COMMAND on this machine in a
# private mount and network namespace where WORK/root is TESTBED under an
# overlay (its changes in WORK/upper) with /dev, /proc and /sys mounted,
# as a testbed that COMMAND can chroot into; the network there is loopback
# only.
in_testbed() {
  local testbed="$1" work="$2"
  shift 2
  rm -rf "$work/upper" "$work/overlay" "$work/root"
  mkdir -p "$work/upper" "$work/overlay" "$work/root"
  unshare --mount --net --propagation private sh -c '
    lower="$1" work="$2" && shift 2 &&
      mount -t overlay overlay -o "lowerdir=$lower,upperdir=$work/upper,workdir=$work/overlay" "$work/root" &&
      mount --rbind /dev "$work/root/dev" && mount -t proc proc "$work/root/proc" &&
      mount -t sysfs sysfs "$work/root/sys" && exec "$@"' in-testbed "$testbed" "$work" "$@"
}

# drop_testbed WORK: removes what in_testbed left in WORK.
drop_testbed() {
  rm -rf "$1/upper" "$1/overlay" "$1/root"
}
