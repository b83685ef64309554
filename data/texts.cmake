# The language texts: data/texts/texts.txt (lines "N=text", UTF-8) becomes Texts\texts.bin of Data1.
set(_zk_texts_out ${ZK_GENERATED_ROOT}/Data1/Texts/texts.bin)
add_custom_command(
  OUTPUT ${_zk_texts_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZK_GENERATED_ROOT}/Data1/Texts
  COMMAND $<TARGET_FILE:zktool> texts build ${CMAKE_CURRENT_SOURCE_DIR}/texts/texts.txt ${_zk_texts_out}
  DEPENDS zktool ${CMAKE_CURRENT_SOURCE_DIR}/texts/texts.txt
  COMMENT "Building texts.bin"
  VERBATIM)
zk_generated_file(Data1 Texts/texts.bin)
