# 32-bit x86 (i686, x87 floating point, no SSE) with the host's GCC or Clang
# and Debian's multilib libraries. Test programs run under qemu-i386, so that
# an emulated processor can be chosen, e.g.
#   -DMX_I686_EMULATOR="qemu-i386;-cpu;pentium2"
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The target choice only: no instruction-set flags, the compilers' i686
# default stands.
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")

set(MX_I686_EMULATOR "qemu-i386" CACHE STRING
    "Command (a list) that runs the 32-bit test programs")
set(CMAKE_CROSSCOMPILING_EMULATOR "${MX_I686_EMULATOR}")
