# Installs the Debian or Ubuntu packages that a script needs, when they are missing.
# Sourced by the other scripts; "build" and "test" name the sets below.

build_packages=(cmake g++ make pkg-config freeglut3-dev)
test_packages=(xvfb libgl1-mesa-dri libx11-dev libxdamage-dev libpng-dev libgtest-dev valgrind)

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

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null; then
      echo "Please install these packages as root, then run this again: ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Installing ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}
