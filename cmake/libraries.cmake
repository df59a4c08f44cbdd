# The two shared libraries, libduon4 and libvesk4, versioned from the project
# version (SONAMEs libduon4.so.4 and libvesk4.so.4) and built with hidden
# symbols: only what duon/export.hpp and vesk/export.hpp mark leaves them.
# Tests and benchmarks that reach the internals (vesk4::detail) link
# vesk4_static, made from the same compiled objects.

set(vesk4_public_includes
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

# Symbols the compiler cannot hide: instantiations of the standard library's
# templates, which the linker script below keeps inside the libraries.
set(vesk4_symbol_map ${PROJECT_SOURCE_DIR}/cmake/exports.map)

add_library(duon4 SHARED duon/duon.cpp)
add_library(vesk4::duon4 ALIAS duon4)
target_include_directories(duon4 PUBLIC ${vesk4_public_includes})
set_target_properties(duon4 PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
  CXX_VISIBILITY_PRESET hidden
  LINK_DEPENDS ${vesk4_symbol_map})
target_link_options(duon4 PRIVATE -Wl,--no-undefined -Wl,--version-script=${vesk4_symbol_map})

# The fast forms (vesk/support/fast_forms.hpp).
set(vesk4_fast_sources
  vesk/transform/lane_spans.cpp
  vesk/transform/lane_pairs.cpp
  vesk/transform/lane_tables.cpp
  vesk/transform/lane_tiles.cpp
  vesk/transform/x87_two_stage.cpp
  vesk/dft/lane_passes.cpp)
if(NOT VESK4_FAST_FORMS)
  set(vesk4_fast_sources)
endif()

add_library(vesk4_objects OBJECT
  vesk/version.cpp
  vesk/parallel.cpp
  vesk/cancel.cpp
  vesk/window.cpp
  vesk/pipeline/pipeline.cpp
  vesk/pipeline/mode.cpp
  vesk/pipeline/cooley.cpp
  vesk/pipeline/describe.cpp
  vesk/spectra/windows.cpp
  vesk/spectra/derivative.cpp
  vesk/spectra/segmented.cpp
  vesk/spectra/segment_plan.cpp
  vesk/finish/finish.cpp
  vesk/finish/smoothing.cpp
  vesk/finish/kernel_sums.cpp
  vesk/transform/plan.cpp
  vesk/transform/plan_cache.cpp
  vesk/transform/tables.cpp
  vesk/transform/schedule.cpp
  vesk/transform/permutations.cpp
  vesk/dft/dft.cpp
  vesk/dft/core.cpp
  vesk/dft/core_cache.cpp
  vesk/dft/factors.cpp
  vesk/dft/twiddles.cpp
  vesk/dft/mixed_radix.cpp
  vesk/dft/chirp.cpp
  ${vesk4_fast_sources}
  vesk/support/fast_forms.cpp
  vesk/support/threads.cpp
  vesk/support/duon_constants.cpp)
target_compile_definitions(vesk4_objects PRIVATE
  VESK4_FAST_FORMS=$<BOOL:${VESK4_FAST_FORMS}>)
set_target_properties(vesk4_objects PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden)
target_link_libraries(vesk4_objects PRIVATE duon4)

# libvesk4 names libduon4 among the libraries it needs and finds it beside
# itself ($ORIGIN), wherever the two are installed.
add_library(vesk4 SHARED $<TARGET_OBJECTS:vesk4_objects>)
add_library(vesk4::vesk4 ALIAS vesk4)
target_include_directories(vesk4 PUBLIC ${vesk4_public_includes})
target_link_libraries(vesk4 PUBLIC duon4 PRIVATE Threads::Threads m)
set_target_properties(vesk4 PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
  INSTALL_RPATH "\$ORIGIN"
  LINK_DEPENDS ${vesk4_symbol_map})
target_link_options(vesk4 PRIVATE -Wl,--no-undefined -Wl,--no-as-needed
  -Wl,--version-script=${vesk4_symbol_map})

add_library(vesk4_static STATIC $<TARGET_OBJECTS:vesk4_objects>)
target_include_directories(vesk4_static PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
target_link_libraries(vesk4_static PUBLIC duon4 Threads::Threads m)
