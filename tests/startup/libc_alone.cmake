# cmake -DREADELF=<readelf> -DPROGRAM=<file> [-DEXPECT=<library>] -P libc_alone.cmake
#
# Fails unless the dynamic section of PROGRAM names libc and no other
# library (the dynamic loader is no NEEDED entry). With EXPECT, the check is
# turned round: it passes only when a library of that name is among the
# others, so that the check itself is seen to find one.
execute_process(COMMAND ${READELF} -d ${PROGRAM}
                RESULT_VARIABLE status OUTPUT_VARIABLE section ERROR_VARIABLE trouble)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed: ${trouble}")
endif()

string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" entries "${section}")
set(needed "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[(.*)\\].*" "\\1" library "${entry}")
  list(APPEND needed "${library}")
endforeach()

set(libc_seen FALSE)
set(others "")
foreach(library IN LISTS needed)
  if(library MATCHES "^libc\\.so(\\.[0-9]+)*$")
    set(libc_seen TRUE)
  else()
    list(APPEND others "${library}")
  endif()
endforeach()

if(DEFINED EXPECT)
  foreach(library IN LISTS others)
    string(FIND "${library}" "${EXPECT}.so" at)
    if(at EQUAL 0)
      message(STATUS "${PROGRAM}: ${library} reported, as it should be")
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${PROGRAM}: ${EXPECT} not reported; NEEDED: ${needed}")
endif()

if(NOT libc_seen)
  message(FATAL_ERROR "${PROGRAM}: libc is not among the NEEDED entries (${needed})")
endif()
if(others)
  message(FATAL_ERROR "${PROGRAM} needs more than libc: ${others}")
endif()
message(STATUS "${PROGRAM}: NEEDED ${needed}")
