# Installs the Debian or Ubuntu packages that a script needs, when they are missing.
# Sourced by the other scripts; "build", "tools", "test", "bench", "windows",
# "web" and "browsers" name the sets below. All that these functions and apt
# print goes to standard error, so that a script's standard output stays its
# own.

build_packages=(cmake g++ make pkg-config freeglut3-dev)
tools_packages=(xvfb libgl1-mesa-dri libx11-dev libxdamage-dev libpng-dev)
test_packages=("${tools_packages[@]}" libgtest-dev valgrind)
bench_packages=("${tools_packages[@]}" libglfw3-dev libsdl2-dev)
windows_packages=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 dpkg-dev wine wine64)
# Emscripten's optimiser needs acorn, which Debian packages apart.
web_packages=(emscripten node-acorn)
# Chromium's sandbox helper: without it a user's Chromium cannot start where
# user namespaces are not open to users (Debian 13 in a container). WebKit:
# WebKitGTK's MiniBrowser and its WebDriver server.
browsers_packages=(chromium chromium-sandbox firefox-esr libwebkit2gtk-4.1-0 webkit2gtk-driver)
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
      test) wanted+=("${test_packages[@]}") needs+=", $tools_needs, GoogleTest and valgrind" ;;
      bench) wanted+=("${bench_packages[@]}") needs+=", $tools_needs, GLFW 3 and SDL2 with headers" ;;
      windows) wanted+=("${windows_packages[@]}") needs+=", MinGW-w64's g++ for x86_64, freeglut's source and Wine" ;;
      web) wanted+=("${web_packages[@]}") needs+=", Emscripten with acorn, Node.js and npm" ;;
      browsers) wanted+=("${browsers_packages[@]}") needs+=", Chromium, Firefox, WebKitGTK with its MiniBrowser and WebKitWebDriver, Node.js and npm" ;;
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
  "${as_root[@]}" apt-get update -q >&2 &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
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

# Runs a command while apt offers the source packages of the sources that it
# already uses. When it does not yet, two files of ours in sources.list.d add
# a deb-src twin of each source for the command's time, and are removed
# again afterwards; apt's own files are left as they are.
with_source_packages() {
  if apt-get source --print-uris freeglut > /dev/null 2>&1; then
    "$@"
    return
  fi
  as_root "add deb-src entries for your apt sources" || return 1
  (
    parts=/etc/apt/sources.list.d
    list="$parts/plovantric-deb-src.list"
    sources="$parts/plovantric-deb-src.sources"
    remove_ours() {
      "${as_root[@]}" rm -f "$list" "$sources"
      "${as_root[@]}" apt-get update -q >&2
    }
    trap remove_ours EXIT
    echo "Adding source packages to apt while freeglut's source is fetched" >&2
    for file in /etc/apt/sources.list "$parts"/*.list; do
      if [ -f "$file" ] && [ "$file" != "$list" ]; then sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file"; fi
    done | "${as_root[@]}" tee "$list" > /dev/null
    for file in "$parts"/*.sources; do
      if [ -f "$file" ] && [ "$file" != "$sources" ]; then sed 's/^Types:.*/Types: deb-src/' "$file" && echo; fi
    done | "${as_root[@]}" tee "$sources" > /dev/null
    "${as_root[@]}" apt-get update -q >&2
    "$@"
  )
}

# Installs the npm packages that a folder's package-lock.json pins, exactly,
# into the build folder given, unless they are there already: those of the
# web harness (harness/web) by default, or of the web build (web). Their
# node_modules is what NODE_PATH then names.
ensure_node_packages() {
  local folder="$1" from="${2:-harness/web}" file
  if [ -d "$folder/node_modules" ] && cmp -s "$from/package-lock.json" "$folder/package-lock.json"; then
    return 0
  fi
  echo "Installing the npm packages of $from into $folder" >&2
  mkdir -p "$folder"
  for file in package.json package-lock.json .npmrc; do
    cp "$from/$file" "$folder/"
  done
  (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error) >&2
}
