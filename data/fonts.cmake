# Sample fonts and interface pictures of the graphics core, generated at build time:
# the fonts rasterised from DejaVu with FreeType by "zktool font" into the folder "Fonts" of the
# game archive, the pictures written by "zktool pictures" into its folder "Interface".
set(ZK_FONT_DIR ${ZK_GENERATED_ROOT}/Data1/Fonts)
set(ZK_PICTURE_DIR ${ZK_GENERATED_ROOT}/Data1/Interface)
set(_zk_dejavu /usr/share/fonts/truetype/dejavu)

# name | TrueType file | pixel size
set(_zk_fonts
  "tahoma_bold_10|DejaVuSans-Bold.ttf|10"
  "tahoma_bold_11|DejaVuSans-Bold.ttf|11"
  "tahoma_bold_12|DejaVuSans-Bold.ttf|12"
  "tahoma_bold_13|DejaVuSans-Bold.ttf|13"
  "tahoma_bold_20|DejaVuSans-Bold.ttf|20"
  "condensed_bold_8|DejaVuSansCondensed-Bold.ttf|8"
  "ADMUI3Lg10x10|DejaVuSans.ttf|10"
  "Arial Unicode MS 12,0|DejaVuSans.ttf|12"
  "Arial Unicode MS 14,0|DejaVuSans.ttf|14"
  "Arial Unicode MS 15,0|DejaVuSans.ttf|15"
  "Arial Unicode MS 19,0|DejaVuSans.ttf|19"
  "Arial Unicode MS 21,0|DejaVuSans.ttf|21")

set(_zk_font_outputs "")
foreach(_entry ${_zk_fonts})
  string(REPLACE "|" ";" _parts "${_entry}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _ttf)
  list(GET _parts 2 _px)
  add_custom_command(
    OUTPUT "${ZK_FONT_DIR}/${_name}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ZK_FONT_DIR}"
    COMMAND zktool font "${_zk_dejavu}/${_ttf}" ${_px} "${ZK_FONT_DIR}/${_name}" "${_name}"
    DEPENDS zktool "${_zk_dejavu}/${_ttf}"
    COMMENT "Generating font ${_name}"
    VERBATIM)
  list(APPEND _zk_font_outputs "${ZK_FONT_DIR}/${_name}")
  zk_generated_file(Data1 "Fonts/${_name}")
endforeach()

set(_zk_pictures sipka2.tga sipka_hodiny.tga sipka_dead.tga ScrollbarImage.tga FaceIcons.tga
    Alien/edit/special/server.tga Alien/edit/special/ready.tga Alien/edit/special/notready.tga
  SaveTemplate.tga SaveTemplate640.tga SaveTemplate800.tga SaveTemplate1024.tga)
list(TRANSFORM _zk_pictures PREPEND "${ZK_PICTURE_DIR}/" OUTPUT_VARIABLE _zk_picture_outputs)
# The skin pictures of each nation come with its sizes.txt, which stands for them.
foreach(_nation Amer Rus Arab Alien)
  list(APPEND _zk_picture_outputs "${ZK_PICTURE_DIR}/${_nation}/edit/sizes.txt")
endforeach()
set(_zk_loading_pictures LoadingProgress.tga Loading.tga)
foreach(_width 640 800 1024)
  list(APPEND _zk_loading_pictures LoadImgs/${_width}/Am01.tga LoadImgs/${_width}/Am01_cont.tga)
endforeach()
list(TRANSFORM _zk_loading_pictures PREPEND "${ZK_PICTURE_DIR}/" OUTPUT_VARIABLE _zk_loading_outputs)
list(APPEND _zk_picture_outputs ${_zk_loading_outputs})
# The game screen's pictures of each nation and size; each folder's "toolbar.tga" stands for them.
set(_zk_game_screen_pictures "")
foreach(_nation Amer Rus Arab)
  foreach(_size 1024 800 640)
    foreach(_name toolbar ToolBar_button_pause ToolBtn1 ToolBtn2 ToolBtn3 ToolBtn4 ToolBtn5 ResourceBar InfoPanel
            CommPanel MiniMap sliders FacePanel SelectionUndo SelectionRedo LogButton Panel1 Buttons)
      list(APPEND _zk_game_screen_pictures "${_nation}/${_size}/GameScreen/${_name}.tga")
    endforeach()
  endforeach()
endforeach()
# The faces of vehicles and buildings under each look's Faces\; a depot's face stands for them.
list(APPEND _zk_game_screen_pictures MissingFace.TGA Amer/Faces/1Depot.tga Rus/Faces/1Depot.tga Arab/Faces/1Depot.tga)
foreach(_picture ${_zk_game_screen_pictures})
  list(APPEND _zk_picture_outputs "${ZK_PICTURE_DIR}/${_picture}")
endforeach()
add_custom_command(
  OUTPUT ${_zk_picture_outputs}
  COMMAND zktool pictures "${ZK_PICTURE_DIR}" "${_zk_dejavu}/DejaVuSans-Bold.ttf" "${CMAKE_SOURCE_DIR}/data/texts/texts.txt"
          "${CMAKE_SOURCE_DIR}/data/sample/Data1/data/gameinit/vehicles.txt"
  DEPENDS zktool "${CMAKE_SOURCE_DIR}/data/texts/texts.txt" "${CMAKE_SOURCE_DIR}/data/sample/Data1/data/gameinit/vehicles.txt"
  COMMENT "Generating interface pictures"
  VERBATIM)

foreach(_picture ${_zk_pictures} Amer/edit/sizes.txt Rus/edit/sizes.txt Arab/edit/sizes.txt Alien/edit/sizes.txt
        ${_zk_loading_pictures} ${_zk_game_screen_pictures})
  zk_generated_file(Data1 "Interface/${_picture}")
endforeach()

add_custom_target(zk_sample_fonts ALL DEPENDS ${_zk_font_outputs} ${_zk_picture_outputs})
