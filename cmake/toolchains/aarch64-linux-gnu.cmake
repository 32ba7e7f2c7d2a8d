# 64-bit Arm (aarch64) with Debian's cross compiler and its C library under
# /usr/aarch64-linux-gnu. Test programs run under qemu-aarch64, whose -L
# points the emulated loader at that C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(MX_AARCH64_PREFIX "/usr/aarch64-linux-gnu" CACHE PATH
    "Root of the aarch64 C library and loader")
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The target choice only: no instruction-set flags, the compiler's armv8-a
# default stands.
#
# Header-only packages of the build machine (nlohmann-json, Eigen, GLM) are
# the same on every architecture; -idirafter finds them in /usr/include only
# after the cross compiler's own headers, so the build machine's C library
# headers never take the place of the target's. The compiler then reports
# /usr/include as one of its own directories, and CMake does not add it again
# ahead of them for those packages.
set(CMAKE_C_FLAGS_INIT "-idirafter /usr/include")
set(CMAKE_CXX_FLAGS_INIT "-idirafter /usr/include")

set(CMAKE_FIND_ROOT_PATH "${MX_AARCH64_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Package configurations: the header-only ones live in the build machine's
# /usr/share; libraries are still looked for under the target's root alone.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(MX_AARCH64_EMULATOR "qemu-aarch64;-L;${MX_AARCH64_PREFIX}" CACHE STRING
    "Command (a list) that runs the aarch64 test programs")
set(CMAKE_CROSSCOMPILING_EMULATOR "${MX_AARCH64_EMULATOR}")
# The emulated tests cannot execute the programs they start themselves (the
# host program, the load probe): they start them through the emulator too.
set(MX_CHILD_PROGRAM_LAUNCHER "${MX_AARCH64_EMULATOR}" CACHE STRING
    "Command (a list) that test programs put before the programs they start")
