# Run by ctest before it runs the tests (a test include file): lists the tests of one test program
# and registers them in chunks of a few tests of one suite, each chunk one start of the program.
# The sanitizer build's programs take a large part of a second to start and to check for leaks at
# their end, which for one start a test made that phase several minutes longer. Every test is a
# label of its chunk ("ctest -L Suite.Test" finds it); "ctest -R Suite" finds a suite's chunks, each
# named after its first test.
# Set by the file that includes this one: ZK_CHUNK_PROGRAM, ZK_CHUNK_WORKDIR, ZK_CHUNK_LIST (the
# cached registration), ZK_CHUNK_SIZE. A test sends no datagram beyond loopback (ZK_LOOPBACK_ONLY).
if(NOT EXISTS "${ZK_CHUNK_PROGRAM}")
  add_test("${ZK_CHUNK_PROGRAM}_NOT_BUILT" "${ZK_CHUNK_PROGRAM}")
  return()
endif()
if(NOT EXISTS "${ZK_CHUNK_LIST}" OR "${ZK_CHUNK_PROGRAM}" IS_NEWER_THAN "${ZK_CHUNK_LIST}" OR
   "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${ZK_CHUNK_LIST}")
  execute_process(COMMAND "${ZK_CHUNK_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${ZK_CHUNK_WORKDIR}" OUTPUT_VARIABLE _out RESULT_VARIABLE _rc TIMEOUT 120)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${ZK_CHUNK_PROGRAM} failed (${_rc}):\n${_out}")
  endif()
  get_filename_component(_program_name "${ZK_CHUNK_PROGRAM}" NAME)
  string(REPLACE ";" "\\;" _out "${_out}")
  string(REPLACE "\n" ";" _lines "${_out}")
  set(_script "")
  set(_suite "")
  set(_chunk "")
  set(_count 0)
  # Writes the chunk gathered so far.
  macro(_zk_flush)
    if(_count GREATER 0)
      string(REPLACE ";" ":" _filter "${_chunk}")
      # Named after its first test, which no other program has.
      list(GET _chunk 0 _name)
      if(_count GREATER 1)
        math(EXPR _more "${_count} - 1")
        string(APPEND _name " and ${_more} more")
      endif()
      string(APPEND _script "add_test([=[${_name}]=] [=[${ZK_CHUNK_PROGRAM}]=] [=[--gtest_filter=${_filter}]=])\n")
      string(APPEND _script "set_tests_properties([=[${_name}]=] PROPERTIES WORKING_DIRECTORY [=[${ZK_CHUNK_WORKDIR}]=] ENVIRONMENT ZK_LOOPBACK_ONLY=1 LABELS [=[${_program_name};${_chunk}]=])\n")
    endif()
    set(_chunk "")
    set(_count 0)
  endmacro()
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE " *#.*$" "" _line "${_line}")
    if(_line MATCHES "^  +([^ ]+)$")
      set(_test "${CMAKE_MATCH_1}")
      if(_test MATCHES "^DISABLED_" OR _suite MATCHES "(^|/)DISABLED_")
        continue()
      endif()
      if(_count GREATER_EQUAL ZK_CHUNK_SIZE)
        _zk_flush()
      endif()
      list(APPEND _chunk "${_suite}.${_test}")
      math(EXPR _count "${_count} + 1")
    elseif(_line MATCHES "^([^ ]+)\\.$")
      _zk_flush()
      set(_suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  _zk_flush()
  file(WRITE "${ZK_CHUNK_LIST}" "${_script}")
endif()
include("${ZK_CHUNK_LIST}")
