# The sample sprite sets: drawn in code by zk_sprite_art (tools/sample-data/sprite_art) from the
# rule set of Data1 into the folders of the game archive ("people", "vehicles", "buildings",
# "enviroment", "efects", "misc", "cursors", "grass").
set(_zk_sprite_stamp ${ZK_GENERATED_ROOT}/sprite_art.stamp)
file(GLOB _zk_sprite_rules CONFIGURE_DEPENDS ${ZK_SAMPLE_SOURCE}/Data1/data/gameinit/*)
add_custom_command(
  OUTPUT ${_zk_sprite_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZK_GENERATED_ROOT}/Data1
  COMMAND $<TARGET_FILE:zk_sprite_art> ${ZK_SAMPLE_SOURCE}/Data1 ${ZK_GENERATED_ROOT}/Data1
  COMMAND ${CMAKE_COMMAND} -E touch ${_zk_sprite_stamp}
  DEPENDS zk_sprite_art ${_zk_sprite_rules}
  COMMENT "Drawing the sample sprite sets"
  VERBATIM)
# The sets are packed with the rest of Data1; the stamp stands for all of them.
set_property(GLOBAL APPEND PROPERTY ZK_GENERATED_Data1 ${_zk_sprite_stamp})
add_custom_target(zk_sample_sprites ALL DEPENDS ${_zk_sprite_stamp})
