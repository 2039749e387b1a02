# Installs the Debian or Ubuntu packages that a script needs, when they are missing.
# Sourced by the other scripts; "build", "test" and "windows" name the sets below.
# All that these functions and apt print goes to standard error, so that a
# script's standard output stays its own.

build_packages=(cmake g++ make pkg-config freeglut3-dev)
test_packages=(xvfb libgl1-mesa-dri libx11-dev libxdamage-dev libpng-dev libgtest-dev valgrind)
windows_packages=(g++-mingw-w64-x86-64 dpkg-dev wine wine64)

ensure_packages() {
  local wanted=() missing=() set package
  local needs="CMake 3.16 or newer, a C++17 compiler, freeglut and OpenGL with their headers"
  for set in "$@"; do
    case "$set" in
      build) wanted+=("${build_packages[@]}") ;;
      test)
        wanted+=("${test_packages[@]}")
        needs+=", Xvfb, Mesa's software GL, Xlib and its DAMAGE extension, libpng and GoogleTest, with headers"
        ;;
      windows)
        wanted+=("${windows_packages[@]}")
        needs+=", MinGW-w64's g++ for x86_64, freeglut's source and Wine"
        ;;
    esac
  done
  if ! command -v apt-get > /dev/null || ! command -v dpkg-query > /dev/null; then
    echo "Not a Debian or Ubuntu system, so nothing is installed: make sure you have $needs." >&2
    return 0
  fi
  for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  as_root "install these packages: ${missing[*]}" || return 1
  echo "Installing ${missing[*]}" >&2
  "${as_root[@]}" apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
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

# Makes apt offer source packages from the sources that it already uses,
# when it does not yet: "Types: deb" gains deb-src in deb822 files, and each
# "deb" line of the one-line format gets its deb-src twin in a file of ours.
enable_source_packages() {
  apt-get source --print-uris freeglut > /dev/null 2>&1 && return 0
  as_root "enable deb-src entries for your apt sources" || return 1
  echo "Enabling source packages for the existing apt sources" >&2
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -e "$file" ] && "${as_root[@]}" sed -i 's/^Types: deb$/Types: deb deb-src/' "$file"
  done
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      "${as_root[@]}" tee /etc/apt/sources.list.d/plovantric-deb-src.list > /dev/null
  fi
  "${as_root[@]}" apt-get update -q >&2
}
