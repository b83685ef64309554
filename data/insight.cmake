# The script editor's completion list "Insight.dat" beside the archives, in the program's folder:
# "zktool insight" makes it from the built-in function table and the script's names.
set(_zk_insight ${ZK_SAMPLE_GAME_DIR}/Insight.dat)
add_custom_command(
  OUTPUT ${_zk_insight}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZK_SAMPLE_GAME_DIR}
  COMMAND $<TARGET_FILE:zktool> insight ${_zk_insight}
  DEPENDS zktool
  COMMENT "Generating Insight.dat"
  VERBATIM)
add_custom_target(zk_sample_insight ALL DEPENDS ${_zk_insight})
