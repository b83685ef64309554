# The sample films: made in code by zk_film_art (tools/sample-data/film_art) into the game
# archive ("videos\", "intro\font.bmp") and, as a loose file of the game folder, the first intro
# film "data4.zkp" (an AVI container written through libavformat).
set(_zk_film_stamp ${ZK_GENERATED_ROOT}/film_art.stamp)
add_custom_command(
  OUTPUT ${_zk_film_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZK_GENERATED_ROOT}/Data1 ${ZK_SAMPLE_GAME_DIR}
  COMMAND $<TARGET_FILE:zk_film_art> ${ZK_GENERATED_ROOT}/Data1 ${ZK_SAMPLE_GAME_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${_zk_film_stamp}
  DEPENDS zk_film_art
  COMMENT "Making the sample films"
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY ZK_GENERATED_Data1 ${_zk_film_stamp})
add_custom_target(zk_sample_films ALL DEPENDS ${_zk_film_stamp})
