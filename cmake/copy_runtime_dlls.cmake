# cmake -DOBJDUMP=... -DPROGRAM=<exe> -DSEARCH_DIRS=<dir;dir...>
#       [-DOBJCOPY=<objcopy> -DSYMBOLS_DIR=<dir>] -P copy_runtime_dlls.cmake
# Copies every DLL that PROGRAM imports, directly or through another copied
# DLL, from SEARCH_DIRS into PROGRAM's folder. Imports found in none of the
# folders are the system's own (kernel32.dll, ...), which Windows supplies.
# With OBJCOPY and SYMBOLS_DIR, PROGRAM and the copies lose their debug
# sections and the symbols nothing links against; those go to SYMBOLS_DIR as
# <name>.debug, from which a crash address can still be read.
cmake_minimum_required(VERSION 3.25)
get_filename_component(destination "${PROGRAM}" DIRECTORY)

# Writes source to target without its debug sections, which go to
# SYMBOLS_DIR; target may be source itself.
function(ship_stripped source target)
  get_filename_component(name "${target}" NAME)
  set(symbols "${SYMBOLS_DIR}/${name}.debug")
  execute_process(COMMAND "${OBJCOPY}" --only-keep-debug "${source}" "${symbols}" RESULT_VARIABLE failed)
  if(NOT failed)
    execute_process(COMMAND "${OBJCOPY}" --strip-unneeded "--add-gnu-debuglink=${symbols}" "${source}" "${target}"
                    RESULT_VARIABLE failed)
  endif()
  if(failed)
    file(REMOVE "${symbols}")
    message(FATAL_ERROR "${OBJCOPY} could not strip ${source} into ${target}")
  endif()
endfunction()

set(stripping FALSE)
if(OBJCOPY AND SYMBOLS_DIR)
  set(stripping TRUE)
  file(MAKE_DIRECTORY "${SYMBOLS_DIR}")
  ship_stripped("${PROGRAM}" "${PROGRAM}")
endif()

set(pending "${PROGRAM}")
set(copied "")
while(pending)
  list(POP_FRONT pending file)
  execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} could not read ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
  foreach(line IN LISTS imports)
    string(REGEX REPLACE "DLL Name: " "" name "${line}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" key)
    if(key IN_LIST copied)
      continue()
    endif()
    list(APPEND copied "${key}")
    foreach(dir IN LISTS SEARCH_DIRS)
      if(EXISTS "${dir}/${name}")
        if(NOT stripping)
          file(COPY_FILE "${dir}/${name}" "${destination}/${name}" ONLY_IF_DIFFERENT)
        elseif(NOT EXISTS "${SYMBOLS_DIR}/${name}.debug" OR "${dir}/${name}" IS_NEWER_THAN "${destination}/${name}")
          # A stripped copy made after the DLL was built is kept.
          ship_stripped("${dir}/${name}" "${destination}/${name}")
        endif()
        list(APPEND pending "${dir}/${name}")
        break()
      endif()
    endforeach()
  endforeach()
endwhile()
