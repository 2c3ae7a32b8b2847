# Helpers shared by the engine folders, the game, the tests and the benchmarks.

# vek_library(<name> [DEPS <lib>...] [PACKAGES <imported target>...])
# One static library per source folder, made of every .cpp in that folder.
function(vek_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PACKAGES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PACKAGES})
  set_property(GLOBAL APPEND PROPERTY VEK_LIBRARIES ${name})
endfunction()

# vek_link_whole(<target> <lib>...)
# Units that only register types or skin documents from static initialisers
# would be dropped by the linker from a static library; programs therefore
# take the engine libraries whole.
function(vek_link_whole target)
  set(files)
  foreach(lib IN LISTS ARGN)
    list(APPEND files "$<TARGET_FILE:${lib}>")
  endforeach()
  # One option string: a CMake list here would split it at the semicolons.
  list(JOIN files " " files)
  target_link_libraries(${target} PRIVATE ${ARGN})
  target_link_options(${target} PRIVATE
    "SHELL:LINKER:--whole-archive ${files} LINKER:--no-whole-archive")
endfunction()
