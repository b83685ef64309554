# The pictures of the end screens and the campaign screen, written by "zktool endpictures" into the
# folder "Interface" of the game archive: each nation's Victory\, debriefing\ and Tree\ pictures.
# The victory pad of each nation stands for the set in the build's dependencies.
set(_zk_end_pictures Amer/Victory/pad.tga Rus/Victory/pad.tga Arab/Victory/pad.tga Alien/Victory/pad.tga)
list(TRANSFORM _zk_end_pictures PREPEND "${ZK_GENERATED_ROOT}/Data1/Interface/" OUTPUT_VARIABLE _zk_end_outputs)
add_custom_command(
  OUTPUT ${_zk_end_outputs}
  COMMAND zktool endpictures "${ZK_GENERATED_ROOT}/Data1/Interface"
  DEPENDS zktool
  COMMENT "Generating end-screen pictures"
  VERBATIM)
foreach(_picture ${_zk_end_pictures})
  zk_generated_file(Data1 "Interface/${_picture}")
endforeach()
add_custom_target(zk_end_pictures ALL DEPENDS ${_zk_end_outputs})
