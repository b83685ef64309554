# The sample data of the smaller screens, generated at build time by "zktool screen-art" into
# Data1: the credits sets and pictures, the demo menu's and the outro's pictures, the sequence
# forms' backgrounds, the desktop picture, the help
# pictures, Interface\Help\Help.wri from data/texts/help.txt and the title slides.
set(_zk_screen_root ${ZK_GENERATED_ROOT}/Data1)
set(_zk_screen_files Titles/tit1.bin Titles/tit2.bin Titles/marl/tit1.bin Titles/marl/tit2.bin
  Interface/CreditsBk.tga Interface/CreditsBkMask.tga Interface/black_vosteklogo.tga
  Interface/black_vosteklogo_sel.tga Interface/black_marllogo.tga Interface/black_marllogo_selected.tga
  Interface/loga.tga Interface/demo-outro.tga Interface/demo-outro-youwon.tga
  Interface/receiver.tga Interface/emailback.tga Interface/Menu/Pelt/menu-main.tga
  Interface/Help/Images/NoImg.tga Interface/Help/Images/sample.tga Interface/Help/Images/icon.tga
  Interface/Help/Help.wri Interface/Amer/Titulky/titulky_00.tga Interface/Amer/Titulky/titulky_01.tga
  Interface/Amer/Titulky/titulky_02.tga Interface/Amer/Titulky/titulky_03.tga
  "Interface/Amer/Titulky/titulky 8-10.tga")
list(TRANSFORM _zk_screen_files PREPEND "${_zk_screen_root}/" OUTPUT_VARIABLE _zk_screen_outputs)
add_custom_command(
  OUTPUT ${_zk_screen_outputs}
  COMMAND zktool screen-art "${_zk_screen_root}" /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
          "${CMAKE_CURRENT_SOURCE_DIR}/texts/help.txt"
  DEPENDS zktool "${CMAKE_CURRENT_SOURCE_DIR}/texts/help.txt"
  COMMENT "Generating the screens' sample data"
  VERBATIM)
foreach(_file ${_zk_screen_files})
  zk_generated_file(Data1 "${_file}")
endforeach()
add_custom_target(zk_sample_screens ALL DEPENDS ${_zk_screen_outputs})
