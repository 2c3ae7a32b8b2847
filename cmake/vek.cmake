# Helpers shared by the engine folders, the game, the tests and the benchmarks.

# vek_sources(<variable> [<subfolder>...])
# Every .cpp of the current source folder and of the named subfolders.
function(vek_sources variable)
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(subdir IN LISTS ARGN)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# vek_library(<name> [DEPS <lib>...] [PACKAGES <imported target>...] [SUBDIRS <folder>...])
# One library per source folder, made of every .cpp in that folder and in its
# named subfolders: static, or shared where VEK_SHARED_LIBS is on.
function(vek_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PACKAGES;SUBDIRS" ${ARGN})
  vek_sources(sources ${ARG_SUBDIRS})
  if(VEK_SHARED_LIBS)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PACKAGES})
  set_property(GLOBAL APPEND PROPERTY VEK_LIBRARIES ${name})
endfunction()

# vek_link_whole(<target> <lib>...)
# Units that only register types or skin documents from static initialisers
# would be dropped by the linker from a static library; programs therefore
# take the engine libraries whole.
function(vek_link_whole target)
  if(VEK_SHARED_LIBS)
    # A shared library is loaded whole, its initialisers with it.
    target_link_libraries(${target} PRIVATE ${ARGN})
    return()
  endif()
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

# vek_optimise_hot_sources(<file>...)
# The match-3 board, its pieces, the sprites they tick, what draws them and
# the bot that plays them run millions of steps in the story and map tests;
# unoptimised under the sanitizers they took most of the tests' time. The sanitized debug
# build compiles these files with -O1 (sanitizers stay on, line tables
# too); other builds keep their own level.
function(vek_optimise_hot_sources)
  if(VEK_SANITIZE)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS $<$<CONFIG:Debug>:-O1>)
  endif()
endfunction()
