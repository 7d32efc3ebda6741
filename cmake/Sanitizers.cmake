# What the sanitizer builds add to every program, applied once every folder has been added.
#
# AddressSanitizer builds: tests/sanitizers/KeepGlDriversLoaded.cpp in each executable (tests, tools
# and the programs tests start), which keeps the OpenGL driver's module loaded so that LeakSanitizer
# sees the state the driver keeps for the process (see that file).
function(lorimane_sanitizer_programs)
  if(NOT LORIMANE_SANITIZER MATCHES "address")
    return()
  endif()
  set(directories ${CMAKE_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${children})
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/sanitizers/KeepGlDriversLoaded.cpp)
        target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
        target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
      endif()
    endforeach()
  endwhile()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lorimane_sanitizer_programs)
