# The editor's sample terrain textures: "textures\textures.gmg" (two textures) and
# "textures\dummy.dat" (37 two-colour patterns), written by zktool editor-art into the game archive.
set(_zk_editor_textures ${ZK_GENERATED_ROOT}/Data1/textures/textures.gmg ${ZK_GENERATED_ROOT}/Data1/textures/dummy.dat)
add_custom_command(
  OUTPUT ${_zk_editor_textures}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZK_GENERATED_ROOT}/Data1
  COMMAND $<TARGET_FILE:zktool> editor-art ${ZK_GENERATED_ROOT}/Data1
  DEPENDS zktool
  COMMENT "Writing the editor's sample terrain textures"
  VERBATIM)
zk_generated_file(Data1 textures/textures.gmg)
zk_generated_file(Data1 textures/dummy.dat)
