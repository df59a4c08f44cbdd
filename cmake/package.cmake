# The Debian package (cpack -G DEB in the build directory): everything the
# tree installs, libraries, headers, CMake and pkg-config files and programs,
# in one package.  The libraries' dependencies come from dpkg-shlibdeps; a
# part that needs more (an interpreter, a module) adds it with
#   set_property(GLOBAL APPEND PROPERTY VESK4_DEB_DEPENDS "python3 (>= 3.11)")
# and a maintainer script (prerm, ...) with the property VESK4_DEB_CONTROL_EXTRA.
set(CPACK_PACKAGE_NAME vesk4)
set(CPACK_PACKAGE_VENDOR "vesk4")
set(CPACK_PACKAGE_CONTACT "vesk4 maintainers <vesk4@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "libvesk4, the analyzer vesk4::vesk<T>, and libduon4, its complex element type, with their headers, CMake package and pkg-config files, and the programs built on them.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libvesk4 needs libduon4 from this same package; dpkg-shlibdeps is told where it is.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
get_property(vesk4_deb_depends GLOBAL PROPERTY VESK4_DEB_DEPENDS)
if(vesk4_deb_depends)
  list(REMOVE_DUPLICATES vesk4_deb_depends)
  string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${vesk4_deb_depends}")
endif()
get_property(vesk4_deb_control GLOBAL PROPERTY VESK4_DEB_CONTROL_EXTRA)
if(vesk4_deb_control)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${vesk4_deb_control}")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)
