# Cross-compiles for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Link the compiler's own runtime in, so that an executable needs no DLL of
# MinGW's beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc")

# Reproducible executables and DLLs, the toolkit's too: no link time in the PE
# header, and no path of this checkout (where both sources live) in the code.
get_filename_component(plovantricCheckout "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--no-insert-timestamp")
string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -Wl,--no-insert-timestamp")
# Quoted for the shell that runs the compile commands: the path may have spaces.
set(CMAKE_C_FLAGS_INIT "\"-ffile-prefix-map=${plovantricCheckout}=.\"")
set(CMAKE_CXX_FLAGS_INIT "\"-ffile-prefix-map=${plovantricCheckout}=.\"")
# ld orders the import table by the import libraries' paths.
set(CMAKE_C_LINKER_LAUNCHER sh ${CMAKE_CURRENT_LIST_DIR}/link-with-relative-paths.sh)
set(CMAKE_CXX_LINKER_LAUNCHER sh ${CMAKE_CURRENT_LIST_DIR}/link-with-relative-paths.sh)

# Look for libraries and headers only among Windows ones: MinGW's, and any
# prefixes given in CMAKE_FIND_ROOT_PATH on the command line.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
