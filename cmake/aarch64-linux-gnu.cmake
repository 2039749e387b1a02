# The program for 64-bit ARM Linux, cross-built with Debian's cross toolchain
# against the arm64 libraries that dpkg installs beside the machine's own
# (multiarch, /usr/lib/aarch64-linux-gnu), as debhelper cross-builds it. The
# arm64 pkg-config gives the toolkit's arm64 paths, not the machine's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE /usr/bin/aarch64-linux-gnu-pkg-config)
