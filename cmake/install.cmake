# Installation: the libraries and headers, the CMake package
# (find_package(vesk4 4) gives vesk4::vesk4 and vesk4::duon4) and the
# pkg-config files vesk4.pc and duon4.pc.  Everything installed anywhere in
# the tree also goes into the Debian package (cmake/package.cmake).
include(CMakePackageConfigHelpers)

set(vesk4_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vesk4)
set(vesk4_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS duon4 vesk4 EXPORT vesk4-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES duon/duon.hpp duon/export.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/duon)
install(FILES vesk/vesk.hpp vesk/describe.hpp vesk/export.hpp vesk/version.hpp vesk/parallel.hpp
  vesk/cancel.hpp vesk/window.hpp vesk/dft.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesk)

install(EXPORT vesk4-targets NAMESPACE vesk4:: DESTINATION ${vesk4_cmake_dir})
configure_package_config_file(cmake/vesk4-config.cmake.in
  ${PROJECT_BINARY_DIR}/vesk4-config.cmake INSTALL_DESTINATION ${vesk4_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vesk4-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vesk4-config.cmake
  ${PROJECT_BINARY_DIR}/vesk4-config-version.cmake DESTINATION ${vesk4_cmake_dir})

# The .pc files find the prefix from their own place, so an installed tree
# may be moved; the paths below are relative to the prefix.
file(RELATIVE_PATH vesk4_pc_to_prefix /${vesk4_pkgconfig_dir} /)
string(REGEX REPLACE "/$" "" vesk4_pc_to_prefix "${vesk4_pc_to_prefix}")
foreach(pc vesk4 duon4)
  configure_file(cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${vesk4_pkgconfig_dir})
endforeach()

# Installs a program of the tree into destination (relative to the prefix),
# with a run path that finds the libraries from there.
function(vesk4_install_program target destination)
  file(RELATIVE_PATH to_libdir /${destination} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "\$ORIGIN/${to_libdir}")
  install(TARGETS ${target} RUNTIME DESTINATION ${destination})
endfunction()
