# The map of the sample skirmish "Skirmish": the sample world with its two bases, a level way
# between them and level ground before their factories, built at build time by make_sample_map
# like the sample mission's map.
set(_zk_skirmish_map_dir ${ZK_GENERATED_ROOT}/Data1/Missions/Skirmish)
# Its ground: the terrain sections "groundbi\skirmish" with water paths, and the frames of the
# animated ripple at the ford, painted from the map (tools/sample-data/TerrainArt.h).
set(_zk_skirmish_ground ${ZK_GENERATED_ROOT}/Data1/groundbi/skirmish)
file(GLOB _zk_skirmish_gameinit CONFIGURE_DEPENDS ${ZK_SAMPLE_SOURCE}/Data1/data/gameinit/*)
add_custom_command(
  OUTPUT ${_zk_skirmish_map_dir}/map.bin ${_zk_skirmish_map_dir}/nodes.bin ${_zk_skirmish_ground}
  COMMAND $<TARGET_FILE:make_sample_map> ${ZK_SAMPLE_SOURCE}/Data1 ${_zk_skirmish_map_dir} 80 80 20261215 skirmish-game
          --ground skirmish ${ZK_GENERATED_ROOT}/Data1/groundbi
  DEPENDS make_sample_map ${_zk_skirmish_gameinit}
  COMMENT "Building the sample skirmish map"
  VERBATIM)
zk_generated_file(Data1 Missions/Skirmish/map.bin)
zk_generated_file(Data1 Missions/Skirmish/nodes.bin)
zk_generated_file(Data1 groundbi/skirmish)

# The skirmish dialog lists the folders of "missions\_skirmish": the sample skirmish stands there
# too, as "_skirmish\Skirmish", made of the same map and the same mission files.
set(_zk_skirmish_list_dir ${ZK_GENERATED_ROOT}/Data1/Missions/_skirmish/Skirmish)
set(_zk_skirmish_source_dir ${ZK_SAMPLE_SOURCE}/Data1/Missions/Skirmish)
set(_zk_skirmish_list_files map.bin nodes.bin description.txt sources.txt libarysources.txt main.src)
set(_zk_skirmish_list_outputs)
foreach(_f ${_zk_skirmish_list_files})
  list(APPEND _zk_skirmish_list_outputs ${_zk_skirmish_list_dir}/${_f})
endforeach()
add_custom_command(
  OUTPUT ${_zk_skirmish_list_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_zk_skirmish_list_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${_zk_skirmish_map_dir}/map.bin ${_zk_skirmish_map_dir}/nodes.bin
          ${_zk_skirmish_source_dir}/description.txt ${_zk_skirmish_source_dir}/sources.txt
          ${_zk_skirmish_source_dir}/libarysources.txt ${_zk_skirmish_source_dir}/main.src ${_zk_skirmish_list_dir}
  DEPENDS ${_zk_skirmish_map_dir}/map.bin ${_zk_skirmish_map_dir}/nodes.bin ${_zk_skirmish_source_dir}/description.txt
          ${_zk_skirmish_source_dir}/sources.txt ${_zk_skirmish_source_dir}/libarysources.txt
          ${_zk_skirmish_source_dir}/main.src
  COMMENT "Listing the sample skirmish among the skirmish maps"
  VERBATIM)
foreach(_f ${_zk_skirmish_list_files})
  zk_generated_file(Data1 Missions/_skirmish/Skirmish/${_f})
endforeach()

# "SkirmishBattle" plays on the skirmish's world as the multiplayer maps have it (the way between
# the bases levelled, not the ground before the factories); it names the skirmish's ground (what
# it paints of its own is left aside in the build folder).
set(_zk_battle_map_dir ${ZK_GENERATED_ROOT}/Data1/Missions/SkirmishBattle)
add_custom_command(
  OUTPUT ${_zk_battle_map_dir}/map.bin ${_zk_battle_map_dir}/nodes.bin
  COMMAND $<TARGET_FILE:make_sample_map> ${ZK_SAMPLE_SOURCE}/Data1 ${_zk_battle_map_dir} 80 80 20261215 skirmish
          --ground skirmish ${CMAKE_BINARY_DIR}/battle_ground
  DEPENDS make_sample_map ${_zk_skirmish_gameinit}
  COMMENT "Building the SkirmishBattle map"
  VERBATIM)
zk_generated_file(Data1 Missions/SkirmishBattle/map.bin)
zk_generated_file(Data1 Missions/SkirmishBattle/nodes.bin)

# "ArabOutpost" plays on the skirmish's map.
zk_mission_map_copy(ArabOutpost ${_zk_skirmish_map_dir} "Copying the sample skirmish map for ArabOutpost")
