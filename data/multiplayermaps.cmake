# The sample multiplayer maps "Ford" (two sides), "TwoRivers" (two teams or two sides) and
# "Sprint" (two sides, over after three seconds of play): the
# skirmish's world, built at build time by make_sample_map into each map's mission folder.
file(GLOB _zk_mp_gameinit CONFIGURE_DEPENDS ${ZK_SAMPLE_SOURCE}/Data1/data/gameinit/*)
foreach(_zk_mp_map Ford TwoRivers Sprint)
  set(_zk_mp_dir ${ZK_GENERATED_ROOT}/Data1/Missions/_Multiplayer/${_zk_mp_map})
  add_custom_command(
    OUTPUT ${_zk_mp_dir}/map.bin ${_zk_mp_dir}/nodes.bin
    COMMAND $<TARGET_FILE:make_sample_map> ${ZK_SAMPLE_SOURCE}/Data1 ${_zk_mp_dir} 80 80 20261215 skirmish
    DEPENDS make_sample_map ${_zk_mp_gameinit}
    COMMENT "Building the multiplayer map ${_zk_mp_map}"
    VERBATIM)
  zk_generated_file(Data1 Missions/_Multiplayer/${_zk_mp_map}/map.bin)
  zk_generated_file(Data1 Missions/_Multiplayer/${_zk_mp_map}/nodes.bin)
endforeach()
