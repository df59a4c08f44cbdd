# cmake -DFOLDER=<dir> -P wheel_run_path.cmake: every shared object in the
# folder that has a run path gets $ORIGIN instead (the build tree's paths are
# longer, so the new one fits in their place).  Objects without one need none.
cmake_minimum_required(VERSION 3.21)  # file(RPATH_SET)
file(GLOB objects ${FOLDER}/*.so ${FOLDER}/*.so.*)
foreach(object ${objects})
  unset(runpath)
  unset(rpath)
  file(READ_ELF ${object} RUNPATH runpath RPATH rpath)
  if(runpath OR rpath)
    file(RPATH_SET FILE ${object} NEW_RPATH "\$ORIGIN")
  endif()
endforeach()
