# The sample face archive: drawn in code by zk_face_art (tools/sample-data/face_art) into the face
# archive's folders ("male", "female", "ape"), with the sample gallery in the game archive.
set(_zk_face_stamp ${ZK_GENERATED_ROOT}/face_art.stamp)
add_custom_command(
  OUTPUT ${_zk_face_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZK_GENERATED_ROOT}/Data3 ${ZK_GENERATED_ROOT}/Data1
  COMMAND $<TARGET_FILE:zk_face_art> ${ZK_GENERATED_ROOT}/Data3 ${ZK_GENERATED_ROOT}/Data1
  COMMAND ${CMAKE_COMMAND} -E touch ${_zk_face_stamp}
  DEPENDS zk_face_art
  COMMENT "Drawing the sample faces"
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY ZK_GENERATED_Data3 ${_zk_face_stamp})
set_property(GLOBAL APPEND PROPERTY ZK_GENERATED_Data1 ${_zk_face_stamp})
add_custom_target(zk_sample_faces ALL DEPENDS ${_zk_face_stamp})
