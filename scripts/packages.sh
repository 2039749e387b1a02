# Installs the Debian packages that a script needs, when they are missing.
# Sourced by the other scripts; "build", "tools", "test", "bench", "windows",
# "web", "browsers", "package", "package-checks" and "arm64" name the sets below. All
# that these functions and apt print goes to standard error, so that a
# script's standard output stays its own.

build_packages=(cmake g++ make pkgconf freeglut3-dev)
tools_packages=(xvfb libgl1-mesa-dri libx11-dev libxdamage-dev libpng-dev)
test_packages=("${tools_packages[@]}" libgtest-dev valgrind librsvg2-bin)
bench_packages=("${tools_packages[@]}" libglfw3-dev libsdl2-dev)
windows_packages=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 dpkg-dev wine wine64)
# Emscripten's optimiser needs acorn, which Debian packages apart.
web_packages=(emscripten node-acorn)
# WebKit: WebKitGTK's MiniBrowser and its WebDriver server.
browsers_packages=(chromium firefox-esr libwebkit2gtk-4.1-0 webkit2gtk-driver poppler-utils)
# Chromium's setuid sandbox, for a user where Chromium cannot make user
# namespaces of its own (in a chroot, in some containers).
browsers_packages+=(chromium-sandbox)
# What scripts/package needs beside the builds (and git in a git checkout,
# which has it), and what the tests use to check its artifacts.
package_packages=(dpkg-dev build-essential debhelper zip)
# librsvg2-common lets appstreamcli compose read the SVG icon.
package_checks_packages=(lintian desktop-file-utils appstream appstream-compose librsvg2-common mandoc unzip
  diffoscope-minimal icoutils libxml2-utils)
# The autopkgtest's testbed: a minimal Debian that mmdebstrap makes; uscan
# (devscripts) reads debian/watch.
package_checks_packages+=(mmdebstrap autopkgtest devscripts)
# The arm64 build: Debian's cross toolchain and the Build-Depends of the
# package for arm64 (dpkg-buildpackage -a arm64 -Pcross,nocheck checks them),
# which bring the program's arm64 libraries; Mesa's arm64 driver and
# qemu-user (without qemu-user-binfmt, which would register it with the
# kernel for every arm64 program) to run it under emulation in the tests.
arm64_packages=(crossbuild-essential-arm64 freeglut3-dev:arm64 pkgconf:arm64 libgl1-mesa-dri:arm64 qemu-user)
# Node.js and npm from Debian, unless they are there already: the web build
# installs Closure Compiler with npm.
command -v node > /dev/null || web_packages+=(nodejs)
command -v npm > /dev/null || web_packages+=(npm) browsers_packages+=(npm)

# Fails when packages were missing and could not be installed.
ensure_packages() {
  local wanted=() missing=() set package
  local needs="CMake 3.21 or newer, a C++17 compiler, freeglut and OpenGL with their headers"
  local tools_needs="Xvfb, Mesa's software GL, Xlib and its DAMAGE extension and libpng, with headers"
  for set in "$@"; do
    case "$set" in
      build) wanted+=("${build_packages[@]}") ;;
      tools) wanted+=("${tools_packages[@]}") needs+=", $tools_needs" ;;
      test) wanted+=("${test_packages[@]}") needs+=", $tools_needs, GoogleTest, valgrind and librsvg" ;;
      bench) wanted+=("${bench_packages[@]}") needs+=", $tools_needs, GLFW 3 and SDL2 with headers" ;;
      windows) wanted+=("${windows_packages[@]}") needs+=", MinGW-w64's g++ for x86_64, freeglut's source and Wine" ;;
      web) wanted+=("${web_packages[@]}") needs+=", Emscripten with acorn, Node.js and npm" ;;
      browsers) wanted+=("${browsers_packages[@]}") needs+=", Chromium, Firefox, WebKitGTK with its MiniBrowser and WebKitWebDriver, Node.js and npm" ;;
      package) wanted+=("${package_packages[@]}") needs+=", dpkg-dev, build-essential, debhelper and zip" ;;
      package-checks) wanted+=("${package_checks_packages[@]}") needs+=", lintian, desktop-file-utils, AppStream with its compose addon, mandoc, unzip, diffoscope, icoutils, xmllint, mmdebstrap, autopkgtest and uscan" ;;
      arm64) wanted+=("${arm64_packages[@]}") needs+=", the arm64 cross toolchain, freeglut and Mesa for arm64 and qemu-user" ;;
    esac
  done
  if ! command -v apt-get > /dev/null || ! command -v dpkg-query > /dev/null; then
    echo "No apt-get or dpkg-query here, so nothing is installed: make sure you have $needs." >&2
    return 0
  fi
  for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  as_root "install these packages: ${missing[*]}" || return 1
  add_foreign_architectures "${missing[@]}" || return 1
  echo "Installing ${missing[*]}" >&2
  apt_get_as_root update -q && apt_get_as_root install -y -q --no-install-recommends "${missing[@]}"
}

# Packages of another architecture (NAME:ARCH) need dpkg to know that
# architecture: the one change to the system beside the packages themselves,
# made only when they are to be installed (as_root must have been called).
add_foreign_architectures() {
  local architecture
  for architecture in $(printf '%s\n' "$@" | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u); do
    if ! dpkg --print-foreign-architectures | grep -qxF "$architecture" &&
      [ "$architecture" != "$(dpkg --print-architecture)" ]; then
      echo "Adding $architecture to dpkg's architectures, for its packages" >&2
      "${as_root[@]}" dpkg --add-architecture "$architecture" || return 1
    fi
  done
}

# How long apt_get_as_root waits for another apt or dpkg to finish, and
# between its tries, in seconds.
apt_lock_wait=600
apt_lock_pause=5

# Runs apt-get as root (as_root must have been called) with its output on
# standard error, waiting up to apt_lock_wait for the locks that another apt
# or dpkg holds. DPkg::Lock::Timeout makes apt wait for dpkg's locks, but apt
# 2.6 does not apply it to the lock of the package lists that "apt-get
# update" takes, so a run that could not get a lock is tried again. apt's
# messages are its own, untranslated (LC_ALL=C, which also makes gettext
# leave LANGUAGE aside), so that its lock's message is known in every locale.
apt_get_as_root() {
  local started=$SECONDS status errors
  errors=$(mktemp) || return 1
  while :; do
    status=0
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C \
      apt-get -o DPkg::Lock::Timeout="$apt_lock_wait" "$@" >&2 2> "$errors" || status=$?
    cat "$errors" >&2
    if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock' "$errors" ||
      [ $((SECONDS - started)) -ge "$apt_lock_wait" ]; then
      break
    fi
    echo "Another apt or dpkg is running; trying again ($((SECONDS - started)) s of $apt_lock_wait s waited)" >&2
    sleep "$apt_lock_pause"
  done
  rm -f "$errors"
  return "$status"
}

# Sets as_root to the command prefix that runs a command as root (sudo, or
# nothing for root itself); fails, saying what to do, when there is none.
as_root() {
  as_root=()
  [ "$(id -u)" -eq 0 ] && return 0
  if ! command -v sudo > /dev/null; then
    echo "Please, as root, $1; then run this again." >&2
    return 1
  fi
  as_root=(sudo)
}

# Installs the npm packages that a folder's package-lock.json pins, exactly,
# into the build folder given, unless they are there already: those of the
# web harness (harness/web) by default, or of the web build (web). Their
# node_modules is what NODE_PATH then names. The lock file is copied into
# node_modules only once npm ci has finished, and npm ci empties that folder
# first, so that an install that failed or was interrupted is done again.
ensure_node_packages() {
  local folder="$1" from="${2:-harness/web}" file cache
  local installed="$folder/node_modules/.installed-package-lock.json"
  if cmp -s "$from/package-lock.json" "$installed"; then
    return 0
  fi
  echo "Installing the npm packages of $from into $folder" >&2
  mkdir -p "$folder"
  for file in package.json package-lock.json .npmrc; do
    cp "$from/$file" "$folder/"
  done
  # npm's cache of downloads is the user's, shared by every install, or the
  # build folder's where the home is not writable (as on Debian's build
  # machines).
  cache="$(user_cache)/npm" || cache=""
  (cd "$folder" && npm_config_cache="${cache:-$PWD/.npm-cache}" npm ci --no-audit --no-fund --loglevel=error) >&2 || return
  cp "$from/package-lock.json" "$installed"
}

# Prints the folder whose node_modules holds the npm packages that folder
# FROM's package-lock.json pins, installed once into the user's cache for
# each set of FROM's npm files and each kind of machine, and shared by every
# checkout and by the rebuild test; into the build folder FALLBACK where the
# cache cannot be written. An install is made in a folder of its own and
# renamed into place when complete, so that runs at once neither clash nor
# see half an install; the one that loses the race uses the winner's.
shared_node_packages() {
  local from="$1" fallback="$2" cache key folder install
  if ! cache="$(user_cache)"; then
    ensure_node_packages "$fallback" "$from" && echo "$PWD/$fallback"
    return
  fi
  key="$( (cat "$from/package.json" "$from/package-lock.json" "$from/.npmrc" 2> /dev/null; uname -m) |
    sha256sum | cut -c 1-16)"
  folder="$cache/npm-packages-$(basename "$from")-$key"
  if [ ! -d "$folder" ]; then
    install="$(mktemp -d "$cache/.install-XXXXXX")" || return
    if ! ensure_node_packages "$install" "$from"; then
      rm -rf "$install"
      return 1
    fi
    mv -T "$install" "$folder" 2> /dev/null || rm -rf "$install"
  fi
  echo "$folder"
}

# Prints the user's cache folder for what the scripts fetch or install once
# and share between checkouts (${XDG_CACHE_HOME:-~/.cache}/plovantricGlut),
# made when missing; fails where it cannot be written (an unwritable home, as
# on a distribution's build machines).
user_cache() {
  local cache="${XDG_CACHE_HOME:-$HOME/.cache}/plovantricGlut"
  { mkdir -p "$cache" && [ -w "$cache" ]; } 2> /dev/null || return 1
  echo "$cache"
}
