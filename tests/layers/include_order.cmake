# Fails when an include runs against the order of the layers. The programs'
# folders under src/ rank
#   platform <- engine <- instance <- frontend <- make, and instance <- keys,
# and inside the engine
#   base <- text <- screen <- commands <- loop.
# A file may include its own layer and the layers it builds on, nothing else.
# Every include of a project header counts, whatever its form: "a/b.h" and
# <a/b.h> from src/, and "../b.h" or "b.h" from the including file's folder.
# The one request that runs upward, the text asking the screen for a redraw
# or a message, goes through engine/screen/redraw.h, which the text layer
# alone may include.
#   cmake -DSOURCE_DIR=<tree> -P include_order.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(SRC "${SOURCE_DIR}/src")

set(ENGINE_LAYERS base text screen commands loop)
# What each program folder may include besides itself.
set(USES_platform "")
set(USES_engine platform)
set(USES_instance platform engine)
set(USES_frontend platform engine instance)
set(USES_make platform engine instance frontend)
set(USES_keys platform engine instance)
set(PROGRAM_LAYERS platform engine instance frontend make keys)
set(UPWARD_EXCEPTION "text:engine/screen/redraw.h")

# The program folder of a path relative to src/ ("" outside them) and, in
# the engine, the rank of its layer (-1 elsewhere).
function(layer_of path out_program out_engine)
  set(program "")
  set(engine -1)
  string(REGEX MATCH "^([a-z_]+)/" m "${path}")
  if(m AND "${CMAKE_MATCH_1}" IN_LIST PROGRAM_LAYERS)
    set(program "${CMAKE_MATCH_1}")
  endif()
  string(REGEX MATCH "^engine/([a-z_]+)/" m "${path}")
  if(m)
    list(FIND ENGINE_LAYERS "${CMAKE_MATCH_1}" engine)
  endif()
  set(${out_program} "${program}" PARENT_SCOPE)
  set(${out_engine} ${engine} PARENT_SCOPE)
endfunction()

# The project header an include names, as a path relative to src/, or ""
# when it names none (a system or library header).
function(project_header file name out)
  set(found "")
  get_filename_component(dir "${SRC}/${file}" DIRECTORY)
  cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE beside)
  cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY "${SRC}" NORMALIZE OUTPUT_VARIABLE from_src)
  # A name beside the file wins, as the compiler looks there first for "".
  foreach(candidate "${beside}" "${from_src}")
    if(EXISTS "${candidate}" AND NOT found)
      file(RELATIVE_PATH rel "${SRC}" "${candidate}")
      if(NOT rel MATCHES "^\\.\\./")
        set(found "${rel}")
      endif()
    endif()
  endforeach()
  # A header that does not exist yet still counts by its folder.
  if(NOT found)
    file(RELATIVE_PATH rel "${SRC}" "${beside}")
    layer_of("${name}" named_program ignored)
    if(named_program)
      set(found "${name}")
    elseif(NOT rel MATCHES "^\\.\\./" AND name MATCHES "\\.\\./")
      set(found "${rel}")
    endif()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
list(SORT files)
set(violations "")
foreach(file ${files})
  layer_of("${file}" from_program from_engine)
  if(NOT from_program)
    continue()
  endif()
  file(STRINGS "${SRC}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^<\"]*[<\"]([^>\"]+)[>\"].*$" "\\1" name "${line}")
    project_header("${file}" "${name}" target)
    layer_of("${target}" to_program to_engine)
    if(NOT to_program)
      continue()
    endif()
    set(wrong FALSE)
    if(NOT to_program STREQUAL from_program)
      if(NOT to_program IN_LIST USES_${from_program})
        set(wrong TRUE)
      endif()
    elseif(from_engine GREATER -1 AND to_engine GREATER from_engine)
      list(GET ENGINE_LAYERS ${from_engine} from_name)
      if(NOT "${from_name}:${target}" IN_LIST UPWARD_EXCEPTION)
        set(wrong TRUE)
      endif()
    endif()
    if(wrong)
      set(written "")
      if(NOT name STREQUAL target)
        set(written " (written \"${name}\")")
      endif()
      string(APPEND violations "  src/${file} includes ${target}${written}\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the order of the layers:\n${violations}")
endif()
message(STATUS "The includes run one way through the layers.")
