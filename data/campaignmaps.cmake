# The maps of the sample campaign "Am" (Data1/Missions/__Am/01 and 02), built at build time by
# make_sample_map like the sample mission's map: the first is the sample world itself, the second
# a smaller world of another seed.
file(GLOB _zk_campaign_gameinit CONFIGURE_DEPENDS ${ZK_SAMPLE_SOURCE}/Data1/data/gameinit/*)
foreach(_zk_campaign_map "01" "02")
  set(_zk_campaign_dir ${ZK_GENERATED_ROOT}/Data1/Missions/__Am/${_zk_campaign_map})
  if(_zk_campaign_map STREQUAL "01")
    set(_zk_campaign_args "")
  else()
    set(_zk_campaign_args 64 56 20261216)
  endif()
  add_custom_command(
    OUTPUT ${_zk_campaign_dir}/map.bin ${_zk_campaign_dir}/nodes.bin
    COMMAND $<TARGET_FILE:make_sample_map> ${ZK_SAMPLE_SOURCE}/Data1 ${_zk_campaign_dir} ${_zk_campaign_args}
    DEPENDS make_sample_map ${_zk_campaign_gameinit}
    COMMENT "Building the sample campaign map ${_zk_campaign_map}"
    VERBATIM)
  zk_generated_file(Data1 Missions/__Am/${_zk_campaign_map}/map.bin)
  zk_generated_file(Data1 Missions/__Am/${_zk_campaign_map}/nodes.bin)
endforeach()
