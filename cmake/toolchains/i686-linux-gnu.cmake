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

# Debian's kernel headers for x86 serve both widths from the x86-64 multiarch
# folder; gcc-multilib links them as /usr/include/asm, but it cannot be
# installed beside a cross compiler, so without it they are searched last.
if(NOT EXISTS /usr/include/asm AND EXISTS /usr/include/x86_64-linux-gnu/asm)
    string(APPEND CMAKE_C_FLAGS_INIT " -idirafter /usr/include/x86_64-linux-gnu")
    string(APPEND CMAKE_CXX_FLAGS_INIT " -idirafter /usr/include/x86_64-linux-gnu")
endif()

set(MX_I686_EMULATOR "qemu-i386" CACHE STRING
    "Command (a list) that runs the 32-bit test programs")
set(CMAKE_CROSSCOMPILING_EMULATOR "${MX_I686_EMULATOR}")
