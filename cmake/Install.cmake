# What `cmake --install` and `cpack` put where, beyond the targets' own
# install rules: the CMake package and the pkg-config file of the math
# library, the documentation and the example scenes, and the Debian package.
include(CMakePackageConfigHelpers)

# ---- find_package(mx): mx::mx, compatible within one major version ----
set(MX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/mx)
install(EXPORT mxTargets
    NAMESPACE mx::
    FILE mxTargets.cmake
    DESTINATION ${MX_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/mxConfig.cmake.in
    ${PROJECT_BINARY_DIR}/mxConfig.cmake
    INSTALL_DESTINATION ${MX_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/mxConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/mxConfig.cmake ${PROJECT_BINARY_DIR}/mxConfigVersion.cmake
    DESTINATION ${MX_INSTALL_CMAKEDIR})

# ---- pkg-config: mx.pc, relocatable (paths from its own directory) ----
file(RELATIVE_PATH MX_PC_PREFIX_FROM_PCDIR /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" MX_PC_PREFIX_FROM_PCDIR "${MX_PC_PREFIX_FROM_PCDIR}")
get_target_property(_mx_type mx TYPE)
if(_mx_type STREQUAL "SHARED_LIBRARY")
    set(MX_PC_CFLAGS " -DMX_SHARED")
    set(MX_PC_LIBS "")
    set(MX_PC_LIBS_PRIVATE " -lm")
else()
    # A static library: its users link the math library it calls too.
    set(MX_PC_CFLAGS "")
    set(MX_PC_LIBS " -lm")
    set(MX_PC_LIBS_PRIVATE "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/mx.pc.in ${PROJECT_BINARY_DIR}/mx.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/mx.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# ---- Documentation and example scenes ----
install(FILES README.md docs/operations.md docs/reference-host.md docs/scene-format.md
              docs/scene-file-format.md
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corviel-mx)
install(FILES examples/turning-cube.json examples/all-operations.json examples/print_matrices.c
    DESTINATION ${CMAKE_INSTALL_DATADIR}/corviel-mx/examples)

# ---- The Debian package (cpack -G DEB) ----
set(CPACK_PACKAGE_NAME corviel-mx)
set(CPACK_PACKAGE_VENDOR "Corviel MatrixOperator developers")
set(CPACK_PACKAGE_CONTACT "Corviel MatrixOperator developers <corviel-mx@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Mx math library, MatrixOperator module and the Corviel reference host")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# The runtime libraries the binaries link, as dpkg-shlibdeps finds them; the
# host layer and the modules are the package's own, found beside each other.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_INSTALL_PREFIX}/${CORVIEL_INSTALL_MODULEDIR})
include(CPack)
