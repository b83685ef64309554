# The map of the sample mission "SampleWorld", built at build time by make_sample_map
# (tools/sample-data) from the sample rule set into the mission folder of the game archive.
set(_zk_sample_map_dir ${ZK_GENERATED_ROOT}/Data1/Missions/SampleWorld)
file(GLOB _zk_gameinit_files CONFIGURE_DEPENDS ${ZK_SAMPLE_SOURCE}/Data1/data/gameinit/*)
add_custom_command(
  OUTPUT ${_zk_sample_map_dir}/map.bin ${_zk_sample_map_dir}/nodes.bin
  COMMAND $<TARGET_FILE:make_sample_map> ${ZK_SAMPLE_SOURCE}/Data1 ${_zk_sample_map_dir}
  DEPENDS make_sample_map ${_zk_gameinit_files}
  COMMENT "Building the sample mission map"
  VERBATIM)
zk_generated_file(Data1 Missions/SampleWorld/map.bin)
zk_generated_file(Data1 Missions/SampleWorld/nodes.bin)

# A mission's own world: make_sample_map WIDTH HEIGHT SEED [VARIANT] into its mission folder.
function(zk_mission_world mission comment)
  set(dir ${ZK_GENERATED_ROOT}/Data1/Missions/${mission})
  add_custom_command(
    OUTPUT ${dir}/map.bin ${dir}/nodes.bin
    COMMAND $<TARGET_FILE:make_sample_map> ${ZK_SAMPLE_SOURCE}/Data1 ${dir} ${ARGN}
    DEPENDS make_sample_map ${_zk_gameinit_files}
    COMMENT "${comment}"
    VERBATIM)
  zk_generated_file(Data1 Missions/${mission}/map.bin)
  zk_generated_file(Data1 Missions/${mission}/nodes.bin)
endfunction()

# The language sample "VeskSample" plays on a small world of its own (40 x 40 hexes, another seed).
zk_mission_world(VeskSample "Building the map of VeskSample" 40 40 20261217)
# "Meadow" shows the ground cover: a world of its own (40 x 40 hexes) grown with patches of the
# three grass kinds of the sample rules.
zk_mission_world(Meadow "Building the map of Meadow" 40 40 20261218 meadow)
# "Menagerie" shows a ridden mastodont, a behemoth and a body in its pool on a world of its own.
zk_mission_world(Menagerie "Building the map of Menagerie" 40 40 20261219)

# A mission that plays on another mission's map: its folder gets a copy of that map.
function(zk_mission_map_copy mission from_dir comment)
  set(dir ${ZK_GENERATED_ROOT}/Data1/Missions/${mission})
  add_custom_command(
    OUTPUT ${dir}/map.bin ${dir}/nodes.bin
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${from_dir}/map.bin ${from_dir}/nodes.bin ${dir}
    DEPENDS ${from_dir}/map.bin ${from_dir}/nodes.bin
    COMMENT "${comment}"
    VERBATIM)
  zk_generated_file(Data1 Missions/${mission}/map.bin)
  zk_generated_file(Data1 Missions/${mission}/nodes.bin)
endfunction()

# "FactoryYard" plays on the sample world's map with a power plant its script adds.
zk_mission_map_copy(FactoryYard ${_zk_sample_map_dir} "Copying the sample world's map for FactoryYard")
