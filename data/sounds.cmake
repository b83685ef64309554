# The sample sounds: made in code by zk_sound_art (tools/sample-data/sound_art) from the rule set
# of Data1 into the sound archive Data2, with its database.bin.
set(_zk_sound_stamp ${ZK_GENERATED_ROOT}/sound_art.stamp)
file(GLOB _zk_sound_rules CONFIGURE_DEPENDS ${ZK_SAMPLE_SOURCE}/Data1/data/gameinit/* ${ZK_SAMPLE_SOURCE}/Data1/data/env_sounds.txt)
add_custom_command(
  OUTPUT ${_zk_sound_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZK_GENERATED_ROOT}/Data2
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZK_GENERATED_ROOT}/Data2
  COMMAND $<TARGET_FILE:zk_sound_art> ${ZK_SAMPLE_SOURCE}/Data1 ${ZK_GENERATED_ROOT}/Data2
  COMMAND ${CMAKE_COMMAND} -E touch ${_zk_sound_stamp}
  DEPENDS zk_sound_art ${_zk_sound_rules}
  COMMENT "Making the sample sounds"
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY ZK_GENERATED_Data2 ${_zk_sound_stamp})
add_custom_target(zk_sample_sounds ALL DEPENDS ${_zk_sound_stamp})
