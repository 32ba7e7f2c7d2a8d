# Flags for every target. Floating point stays strict IEEE-754: no fast-math,
# and no contraction of a*b+c into fused multiply-adds, so results do not
# depend on the compiler or the target's instruction set.
add_compile_options(-ffp-contract=off)

# No instruction-set flags here: a 32-bit x86 build must run on processors
# without SSE (x87 only). Only the families under math/simd get theirs, and
# the reference routines round explicitly where x87 would not.

if(MX_SANITIZE)
    add_compile_options(-fsanitize=${MX_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${MX_SANITIZE})
    # GCC's flow analysis is confused by the sanitizers' instrumentation and
    # reports uninitialised members inside the standard library (std::regex,
    # std::function); the plain builds keep the warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()

# Warnings for everything we build; library and plug-in code gets the strict set.
add_library(mx_warnings INTERFACE)
target_compile_options(mx_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(MX_WERROR)
    target_compile_options(mx_warnings INTERFACE -Werror)
endif()

add_library(mx_strict_warnings INTERFACE)
target_link_libraries(mx_strict_warnings INTERFACE mx_warnings)
target_compile_options(mx_strict_warnings INTERFACE
    -Wconversion -Wdouble-promotion -Wcast-align -Wnon-virtual-dtor
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
