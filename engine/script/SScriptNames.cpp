/*
 * Holds the script language's built-in vocabulary as three constant tables, for events, game
 * variables and named constants, and answers look-ups in both directions. Going from a name to a
 * number, a Find function asks a case-insensitive index that is built from its table on the first
 * call and kept from then on. Going from a number to its properties, the accessors index the table
 * directly after a range check. Events and game variables are numbered by their position in the
 * table, counted from 1, whereas a constant carries its value in its row. The tables are thus the
 * single source for both directions, and the order of the first two is part of their meaning.
 */
#include "engine/script/SScriptNames.h"

#include "engine/script/SScriptNameIndex.h"

namespace zk {

// The row's position is the event's number, so row 0 is event 1 and the trailing comments must
// stay in step. Inserting, removing or swapping a row renumbers events, and a handler would then
// sit in the slot of a different event: TScriptMemory::HandlerSlot uses the same numbering, with
// event 5 in slot 4. The second field is the parameter count. The bound 62 is repeated in the
// index loop and in both range checks below, and it equals kScriptEventCount, which sizes the
// handler slots, so all of these have to change together when an event is added.
const TScriptEventInfo ScriptEventNames[62] = {
    {"UnitGoesToRed", 1},  // 1
    {"UnitDestroyed", 1},  // 2
    {"UnitKamikazed", 1},  // 3
    {"UnitGoesToSleep", 1},  // 4
    {"VehicleConstructed", 2},  // 5
    {"VehicleConstructionStarted", 5},  // 6
    {"WeaponPlaced", 2},  // 7
    {"BuildingComplete", 1},  // 8
    {"UpgradeComplete", 1},  // 9
    {"ResearchComplete", 2},  // 10
    {"SibDepositContaminated", 3},  // 11
    {"SiberiteRocketExploded", 3},  // 12
    {"VehicleCaptured", 4},  // 13
    {"BuildingCaptured", 3},  // 14
    {"UnitTeleported", 2},  // 15
    {"DestinationUnreachable", 1},  // 16
    {"ApemanTamed", 2},  // 17
    {"MastodonTamed", 2},  // 18
    {"TigerTamed", 2},  // 19
    {"SiberiteDepositDestroyed", 2},  // 20
    {"EndTheMissionRaised", 0},  // 21
    {"DialogueSkipped", 1},  // 22
    {"VeskEvent", 1},  // 23
    {"McDone", 2},  // 24
    {"Deinvisibled", 1},  // 25
    {"HumanDestroyed", 8},  // 26
    {"VehicleDestroyed", 10},  // 27
    {"EnterBuilding", 2},  // 28
    {"LeaveBuilding", 2},  // 29
    {"Contact", 2},  // 30
    {"ActiveUnitChanged", 1},  // 31
    {"McRegistryResultChanges", 3},  // 32
    {"McDefendTakesUnit", 2},  // 33
    {"McDefendReturnsUnit", 2},  // 34
    {"McAttackOutOfFuel", 2},  // 35
    {"McAttackDone", 2},  // 36
    {"McPatrolOutOfFuel", 2},  // 37
    {"McPatrolSeesEnemy", 2},  // 38
    {"BuildingStarted", 2},  // 39
    {"ArtifactResearchComplete", 1},  // 40
    {"ArtifactUsed", 4},  // 41
    {"ArtifactLoaded", 2},  // 42
    {"ArtifactUnloaded", 2},  // 43
    {"BehemothConstructed", 1},  // 44
    {"SpontaneousTeleported", 1},  // 45
    {"SpecResearchComplete", 1},  // 46
    {"SpecResearchCancel", 2},  // 47
    {"Command", 1},  // 48
    {"McSVehicleAdded", 4},  // 49
    {"McSNeedCrates", 2},  // 50
    {"McRepairTakesUnit", 2},  // 51
    {"McRepairReturnsUnit", 2},  // 52
    {"McRepairCapturedVehicle", 2},  // 53
    {"McRepairSavedVehicle", 2},  // 54
    {"McWithdrawTakesUnit", 2},  // 55
    {"McWithdrawReturnsUnit", 2},  // 56
    {"ResearchStarted", 2},  // 57
    {"ResearchCancel", 2},  // 58
    {"UnitGoesFromRed", 1},  // 59
    {"StartHeal", 2},  // 60
    {"EvacuateVehicle", 2},  // 61
    {"DiplomacyChanged", 3},  // 62
};

// As with events, a variable's number is its position plus one: "tick" is 1 and "VESK_randseed",
// in row 65, is 66. A new variable belongs at the end, with kScriptGameVariableCount raised to
// match, because a row placed earlier shifts the numbers of the rows after it. Too many rows for
// the count fail to compile, but too few do not: the language fills the rest with zeroed rows, and
// GameVariableIndex would then try to index rows that have no name. The bool is the read-only flag
// that IsGameVariableReadOnly returns.
const TScriptGameVariableInfo ScriptGameVariables[kScriptGameVariableCount] = {
    {"tick", false, 'I'},  // 1
    {"your_side", false, 'I'},  // 2
    {"all_units", true, 'L'},  // 3
    {"multiplayer", true, 'B'},  // 4
    {"multi_players", true, 'I'},  // 5
    {"mp_game_type", true, 'I'},  // 6
    {"mp_player_side", true, 'I'},  // 7
    {"mp_player_team", true, 'I'},  // 8
    {"mp_people", true, 'I'},  // 9
    {"mp_names", true, 'V'},  // 10
    {"mp_nations", true, 'L'},  // 11
    {"mp_teams", true, 'L'},  // 12
    {"mp_selectmsg", false, 'B'},  // 13
    {"mp_with_score", false, 'B'},  // 14
    {"mp_sides_teams", true, 'L'},  // 15
    {"mp_sides_nations", true, 'L'},  // 16
    {"mp_sides_positions", true, 'L'},  // 17
    {"mp_sides_players_counts", true, 'L'},  // 18
    {"mp_sides_players_names", true, 'L'},  // 19
    {"uc_side", false, 'I'},  // 20
    {"uc_nation", false, 'I'},  // 21
    {"uc_x", false, 'I'},  // 22
    {"uc_y", false, 'I'},  // 23
    {"uc_direction", false, 'I'},  // 24
    {"uc_placed", false, 'B'},  // 25
    {"hc_name", false, 'S'},  // 26
    {"hc_sex", false, 'I'},  // 27
    {"hc_class", false, 'I'},  // 28
    {"hc_attr", false, 'L'},  // 29
    {"hc_basic_skills", false, 'L'},  // 30
    {"hc_skills", false, 'L'},  // 31
    {"hc_importance", false, 'I'},  // 32
    {"hc_gallery", false, 'S'},  // 33
    {"hc_face_number", false, 'I'},  // 34
    {"hc_agressivity", false, 'I'},  // 35
    {"hc_last_mission", false, 'I'},  // 36
    {"vc_chassis", false, 'I'},  // 37
    {"vc_control", false, 'I'},  // 38
    {"vc_engine", false, 'I'},  // 39
    {"vc_weapon", false, 'I'},  // 40
    {"vc_fuel_battery", false, 'I'},  // 41
    {"bc_type", false, 'I'},  // 42
    {"bc_level", false, 'I'},  // 43
    {"bc_kind1", false, 'I'},  // 44
    {"bc_kind2", false, 'I'},  // 45
    {"bc_tread", false, 'B'},  // 46
    {"display_strings", false, 'V'},  // 47
    {"debug_strings", false, 'V'},  // 48
    {"com_queue", false, 'B'},  // 49
    {"disable_prediction", false, 'B'},  // 50
    {"enable_human_prediction", false, 'B'},  // 51
    {"ingame_video", false, 'B'},  // 52
    {"hide_interface_automaticaly", false, 'B'},  // 53
    {"interface_hidden", false, 'B'},  // 54
    {"stop_action", false, 'B'},  // 55
    {"stop_talking", false, 'B'},  // 56
    {"end_the_mission_allowed", false, 'B'},  // 57
    {"stored_tick", false, 'I'},  // 58
    {"dialogue_skipped", false, 'B'},  // 59
    {"mission_result", false, 'V'},  // 60
    {"gained_medals", false, 'V'},  // 61
    {"missing_medals", false, 'V'},  // 62
    {"end_of_mission", true, 'I'},  // 63
    {"max_undisplayed_ticks", false, 'I'},  // 64
    {"game_speed", false, 'I'},  // 65
    {"VESK_randseed", false, 'I'},  // 66
    {"difficulty", false, 'I'},  // 67
    {"mission_name", true, 'V'},  // 68
    {"campaign_id", true, 'V'},  // 69
    {"mission_number", true, 'V'},  // 70
    {"music_nat", false, 'I'},  // 71
    {"music_class", false, 'I'},  // 72
    {"holdfreemode", true, 'B'},  // 73
    {"autoenemy", false, 'B'},  // 74
    {"godmode", false, 'B'},  // 75
    {"hc_noskilllimit", false, 'B'},  // 76
};

// Here the value is written out in each row, so the order of rows carries no meaning: "b_eon" with
// 38 stands before "b_behemoth" with 37 without harm. Values are unique neither in the table nor
// within a prefix. "us_medium_wheeled" and "us_machine_gun" are both 2, and "mat_artefact" and
// "mat_artifact" are two spellings of 4, so a value can't be turned back into one name. Names, on
// the other hand, must differ by more than case. If two rows had the same name, the index would
// keep the value of the earlier one and drop the later one silently. Zero and negative values are
// ordinary entries.
const TScriptConstantInfo ScriptConstants[kScriptConstantCount] = {
    {"unit_human", 1},
    {"unit_vehicle", 2},
    {"unit_building", 3},
    {"unit_crate", 4},
    {"nation_nature", 0},
    {"nation_american", 1},
    {"nation_arabian", 2},
    {"nation_russian", 3},
    {"nation_arabian_music", 4},
    {"hranice_umirani", 250},
    {"hranice_zraneni", 500},
    {"hranice_zdravi", 1000},
    {"sex_male", 1},
    {"sex_female", 2},
    {"attr_stamina", 1},
    {"attr_speed", 2},
    {"skill_combat", 1},
    {"skill_engineering", 2},
    {"skill_mechanical", 3},
    {"skill_scientistic", 4},
    {"class_soldier", 1},
    {"class_engineer", 2},
    {"class_mechanic", 3},
    {"class_scientistic", 4},
    {"class_sniper", 5},
    {"class_mortar", 8},
    {"class_bazooker", 9},
    {"class_desert_warior", 11},
    {"class_apeman", 12},
    {"class_baggie", 13},
    {"class_tiger", 14},
    {"class_apeman_soldier", 15},
    {"class_apeman_engineer", 16},
    {"class_apeman_kamikaze", 17},
    {"class_phororhacos", 18},
    {"class_frog", 19},
    {"class_fish", 20},
    {"classtype_soldier", 1},
    {"classtype_engineer", 2},
    {"classtype_mechanic", 3},
    {"classtype_scientist", 4},
    {"classtype_noble", 5},
    {"classtype_apeman", 6},
    {"classtype_critter", 7},
    {"classtype_tiger", 8},
    {"b_depot", 0},
    {"b_warehouse", 1},
    {"b_workshop", 2},
    {"b_factory", 3},
    {"b_armoury", 4},
    {"b_barracks", 5},
    {"b_lab", 6},
    {"b_lab_half", 7},
    {"b_lab_full", 8},
    {"b_lab_basic", 9},
    {"b_lab_weapon", 10},
    {"b_lab_siberium", 11},
    {"b_lab_computer", 12},
    {"b_lab_biological", 13},
    {"b_lab_spacetime", 14},
    {"b_lab_opto", 15},
    {"b_ext_track", 16},
    {"b_ext_gun", 17},
    {"b_ext_rocket", 18},
    {"b_ext_noncombat", 19},
    {"b_ext_radar", 20},
    {"b_ext_siberium", 21},
    {"b_ext_radio", 22},
    {"b_ext_stitch", 23},
    {"b_ext_computer", 24},
    {"b_ext_laser", 25},
    {"b_oil_power", 26},
    {"b_solar_power", 27},
    {"b_siberite_power", 28},
    {"b_oil_mine", 29},
    {"b_siberite_mine", 30},
    {"b_breastwork", 31},
    {"b_bunker", 32},
    {"b_turret", 33},
    {"b_teleport", 34},
    {"b_fort", 35},
    {"b_control_tower", 36},
    {"b_eon", 38},
    {"b_behemoth", 37},
    {"b_alien_tower", 39},
    {"engine_combustion", 1},
    {"engine_solar", 2},
    {"engine_siberite", 3},
    {"control_manual", 1},
    {"control_remote", 2},
    {"control_computer", 3},
    {"control_rider", 4},
    {"control_apeman", 5},
    {"us_light_wheeled", 1},
    {"us_medium_wheeled", 2},
    {"us_medium_tracked", 3},
    {"us_heavy_tracked", 4},
    {"us_morphling", 5},
    {"us_machine_gun", 2},
    {"us_light_gun", 3},
    {"us_gatling_gun", 4},
    {"us_double_gun", 5},
    {"us_heavy_gun", 6},
    {"us_rocket_launcher", 7},
    {"us_siberium_rocket", 8},
    {"us_siberium_rocket_remainder", 15},
    {"us_laser", 9},
    {"us_double_laser", 10},
    {"us_radar", 11},
    {"us_cargo_bay", 12},
    {"us_crane", 13},
    {"us_bulldozer", 14},
    {"ar_hovercraft", 11},
    {"ar_light_trike", 12},
    {"ar_medium_trike", 13},
    {"ar_half_tracked", 14},
    {"ar_multimissile_ballista", 22},
    {"ar_light_gun", 23},
    {"ar_double_machine_gun", 24},
    {"ar_gatling_gun", 25},
    {"ar_flame_thrower", 26},
    {"ar_gun", 27},
    {"ar_rocket_launcher", 28},
    {"ar_selfpropelled_bomb", 29},
    {"ar_radar", 30},
    {"ar_control_tower", 31},
    {"ar_cargo_bay", 32},
    {"ru_medium_wheeled", 21},
    {"ru_medium_tracked", 22},
    {"ru_heavy_wheeled", 23},
    {"ru_heavy_tracked", 24},
    {"ru_heavy_machine_gun", 42},
    {"ru_gatling_gun", 43},
    {"ru_gun", 44},
    {"ru_rocket_launcher", 45},
    {"ru_heavy_gun", 46},
    {"ru_rocket", 47},
    {"ru_siberium_rocket", 48},
    {"ru_siberium_rocket_remainder", 55},
    {"ru_time_lapser", 49},
    {"ru_cargo_bay", 51},
    {"ru_crane", 52},
    {"ru_bulldozer", 53},
    {"att_neutral", 0},
    {"att_friend", 1},
    {"att_enemy", 2},
    {"mat_cans", 1},
    {"mat_oil", 2},
    {"mat_siberit", 3},
    {"mat_none", 0},
    {"mat_artefact", 4},
    {"mat_artifact", 4},
    {"mat_multi", 5},
    {"source_oil", 1},
    {"source_siberium", 2},
    {"cargo_unit", 10},
    {"tech_SolPow", 35},
    {"tech_SolEng", 45},
    {"tech_OilPow", 46},
    {"tech_OilEng", 47},
    {"tech_ApeLang", 1},
    {"tech_ApePsych", 2},
    {"tech_ApeAgres", 11},
    {"tech_ApeNeural", 3},
    {"tech_ApeBrain", 4},
    {"tech_StimDrugs", 5},
    {"tech_Radar", 6},
    {"tech_MatDet", 7},
    {"tech_BioDet", 8},
    {"tech_MatPred", 9},
    {"tech_LasSight", 12},
    {"tech_Soporific", 13},
    {"tech_Laser", 10},
    {"tech_LasDouble", 14},
    {"tech_RemCont", 15},
    {"tech_RemCharge", 18},
    {"tech_PartInvis", 16},
    {"tech_HidCam", 17},
    {"tech_SibDet", 20},
    {"tech_SibLoc", 19},
    {"tech_SibPow", 21},
    {"tech_SibEng", 22},
    {"tech_Behemoth", 23},
    {"tech_Artifact", 24},
    {"tech_SibFiss", 25},
    {"tech_SibContam", 26},
    {"tech_TauRad", 28},
    {"tech_SpacAnom", 29},
    {"tech_TauField", 30},
    {"tech_Lapser", 31},
    {"tech_LimTeleport", 37},
    {"tech_TargTeleport", 38},
    {"tech_AI", 32},
    {"tech_AdvAI", 27},
    {"tech_Virus", 33},
    {"tech_AdvChassis", 36},
    {"tech_Flame", 70},
    {"tech_Gatling", 69},
    {"tech_Gun", 39},
    {"tech_AdvMet", 34},
    {"tech_Rocket", 40},
    {"tech_AdvRocket", 71},
    {"tech_Mortar", 41},
    {"tech_Explos", 42},
    {"tech_SelfDest", 43},
    {"tech_Bazooka", 44},
    {"tech_Tech1", 48},
    {"tech_Tech2", 49},
    {"tech_Tech3", 50},
    {"tech_Weap1", 51},
    {"tech_Weap2", 52},
    {"tech_Weap3", 53},
    {"tech_Sib1", 54},
    {"tech_Sib2", 55},
    {"tech_Sib3", 56},
    {"tech_Comp1", 57},
    {"tech_Comp2", 58},
    {"tech_Comp3", 59},
    {"tech_Opto1", 60},
    {"tech_Opto2", 61},
    {"tech_Opto3", 62},
    {"tech_ST1", 63},
    {"tech_ST2", 64},
    {"tech_ST3", 65},
    {"tech_Bio1", 66},
    {"tech_Bio2", 67},
    {"tech_Bio3", 68},
    {"state_disabled", 0},
    {"state_enabled", 1},
    {"state_researched", 2},
    {"f_and", 1},
    {"f_or", 2},
    {"f_not", 3},
    {"f_type", 21},
    {"f_side", 22},
    {"f_nation", 23},
    {"f_lives", 24},
    {"f_class", 25},
    {"f_sex", 26},
    {"f_minskill", 28},
    {"f_maxskill", 29},
    {"f_btype", 30},
    {"f_chassis", 31},
    {"f_engine", 32},
    {"f_control", 33},
    {"f_weapon", 34},
    {"f_bweapon", 35},
    {"f_ok", 50},
    {"f_alive", 51},
    {"f_placed", 52},
    {"f_ready", 53},
    {"f_inside", 54},
    {"f_driving", 55},
    {"f_outside", 56},
    {"f_constructed", 57},
    {"f_empty", 58},
    {"f_occupied", 59},
    {"f_hastask", 60},
    {"f_linked", 61},
    {"f_enemy", 81},
    {"f_ally", 82},
    {"f_neutral", 83},
    {"f_dist", 91},
    {"f_distxy", 92},
    {"f_inarea", 95},
    {"f_exceptarea", 96},
    {"f_see", 101},
    {"bfo_defend_bonus_human", 1},
    {"bfo_defend_bonus_vehicle", 2},
    {"bfo_defend_bonus_building", 3},
    {"bfo_range", 10},
    {"bfo_height", 20},
    {"sel_hired", -1},
    {"sel_not_hired", -2},
    {"sel_changeable", -3},
    {"sel_not_changeable", -4},
    {"sel_change_class", -5},
    {"sel_dont_change_class", -6},
    {"sel_ignore_class_nation", -7},
    {"sel_dont_ignore_class_nation", -8},
    {"mc_move_wait", 1},
    {"mc_move_through", 2},
    {"mc_move_waitwp", 3},
    {"mc_move_dontshoot", 4},
    {"mc_move_dontcapture", 5},
    {"mc_move_agressive", 6},
    {"mc_move_ownstuck", 7},
    {"mc_base_cont", 1},
    {"mc_reg_refresh_time", 1},
    {"mc_reg_area_to_guard", 2},
    {"mc_reg_area_to_protect", 3},
    {"mc_reg_units_to_protect", 4},
    {"mc_reg_units_to_guard", 10},
    {"mc_reg_expire_stops_to_attack", 5},
    {"mc_reg_expire_leaves_area", 6},
    {"mc_reg_ignore_fog", 7},
    {"mc_reg_only_important", 8},
    {"mc_reg_buildings", 9},
    {"mc_def_advantage", 1},
    {"mc_area_dont_leave", 2},
    {"mc_def_change_to_soldiers", 3},
    {"mc_def_change_to_mechanics", 4},
    {"mc_retreat_lives_people", 5},
    {"mc_retreat_lives_vehicles", 6},
    {"mc_retreat_area_people", 7},
    {"mc_retreat_area_vehicles", 8},
    {"mc_out_of_fuel", 9},
    {"mc_no_stop", 10},
    {"mc_pat_aggresive", 11},
    {"mc_murder", 12},
    {"mc_done_killed_by_reg", -2},
    {"mc_done_killed", -1},
    {"mc_done_normal", 0},
    {"mc_done_no_people", 1},
    {"mcs_Build", 1},
    {"mcs_Upgrade", 2},
    {"mcs_Tech", 3},
    {"mcs_Veh", 4},
    {"mcs_Fort", 5},
    {"mcs_Fort_Upgrade", 6},
    {"mcs_Mat", 7},
    {"mcs_Blank", 8},
    {"mcs_depot_pos", 1},
    {"mcs_armoury_pos", 2},
    {"mcs_fact_pos", 3},
    {"mcs_lab_pos", 4},
    {"mcs_power_pos", 5},
    {"mcs_defend_pos", 6},
    {"mcs_ext_pos", 7},
    {"mcs_oilmine_pos", 8},
    {"mcs_sibmine_pos", 9},
    {"mcs_teleport_pos", 10},
    {"mcs_tower_pos", 11},
    {"mcs_behemoth_pos", 12},
    {"mcs_PosList", 1},
    {"mcs_Strategy", 2},
    {"mcs_Parking", 3},
    {"mcr_hum_area", 1},
    {"mcr_veh_area", 2},
    {"mcr_area_only", 3},
    {"mcr_hum_limit", 4},
    {"mcr_veh_limit", 5},
    {"mcr_bui_limit", 6},
    {"mcr_safety", 7},
    {"mcr_repv_area", 8},
    {"mcr_capv_area", 9},
    {"mcr_repb_area", 10},
    {"mcr_capb_area", 11},
    {"mcw_hum_lo", 4},
    {"mcw_hum_hi", 5},
    {"mcw_veh_lo", 6},
    {"mcw_veh_hi", 7},
    {"mcw_hum_area", 1},
    {"mcw_veh_area", 2},
    {"mcw_corpse_area", 8},
    {"bs_error", 0},
    {"bs_build", 1},
    {"bs_idle", 2},
    {"bs_working", 3},
    {"bs_pause", 4},
    {"bs_suspend", 5},
    {"bs_need_people", 6},
    {"bs_need_power", 7},
    {"bs_need_extension", 8},
    {"bs_need_ape", 10},
    {"bs_waiting", 9},
    {"art_no", 0},
    {"art_gray", 1},
    {"art_instant", 2},
    {"art_place", 3},
    {"art_unit", 4},
    {"art_human", 5},
    {"art_vehicle", 6},
    {"art_building", 7},
    {"art_friend_unit", 8},
    {"art_friend_human", 9},
    {"art_friend_vehicle", 10},
    {"art_friend_building", 11},
    {"art_enemy_unit", 12},
    {"art_enemy_human", 13},
    {"art_enemy_vehicle", 14},
    {"art_enemy_building", 15},
    {"art_exp_left", 1},
    {"art_exp_mid", 2},
    {"art_exp_right", 3},
    {"art_use_eye", 4},
    {"art_use_sibexplosion", 5},
    {"art_use_teleport", 6},
    {"art_use_atom", 7},
    {"art_use_cube", 8},
    {"art_use_power", 9},
    {"art_use_human", 10},
    {"art_use_dead", 11},
    {"art_use_exclamation", 12},
    {"art_use_hand", 13},
    {"art_use_tau", 14},
    {"art_use_sibdestruct", 15},
    {"music_auto", 0},
    {"music_combat", 1},
    {"music_prep", 2},
    {"music_recon", 3},
    {"music_victory", 4},
    {"music_menu", 5},
};

namespace {

// Gives the index from event name to event number. The function-local static is filled by the
// lambda on the first call, and the language guarantees that this happens once even if several
// threads arrive together. Callers get a const reference to an object that lives until the program
// ends, so later look-ups only read it and need no rebuilding.
const TNameIndex& EventIndex() {
  static const TNameIndex index = [] {
    TNameIndex n;
    // The + 1 turns the row into the event number: "UnitDestroyed" in row 1 is stored as 2, the
    // number that ScriptEventName(2) maps back to row 1. The hash table doubles before it gets
    // more than three quarters full, starting at 16 slots, so these 62 names end up in 128 slots.
    for (int32_t i = 0; i < 62; ++i) n.Add(ScriptEventNames[i].name, i + 1);
    return n;
  }();
  return index;
}

// Works like EventIndex but keeps its own table, so a word used both as an event and as a game
// variable would not collide, and filling one index never triggers the building of the other.
const TNameIndex& GameVariableIndex() {
  static const TNameIndex index = [] {
    TNameIndex n;
    // Stores position plus one, which has to mirror the number - 1 in IsGameVariableReadOnly.
    // "all_units" in row 2 is stored as 3, and asking about 3 reads row 2 again. Changing the base
    // in one place alone would make the flag come from a neighbouring variable.
    for (int32_t i = 0; i < kScriptGameVariableCount; ++i) n.Add(ScriptGameVariables[i].name, i + 1);
    return n;
  }();
  return index;
}

// Built once on first use in the same way as the other two, but it maps a name to the value in its
// row and not to a position.
const TNameIndex& ConstantIndex() {
  static const TNameIndex index = [] {
    TNameIndex n;
    // TNameIndex::Add discards the result of the table's Add, so a repeated name gives no error
    // here. The loop runs over the whole array, which means that kScriptConstantCount must equal
    // the number of rows for the same reason as with the game variables: a zeroed row would have
    // no name to add.
    for (const auto& c : ScriptConstants) n.Add(c.name, c.value);
    return n;
  }();
  return index;
}

}  // namespace

// Returns whether the name is an event and, if so, sets number to 1 to 62. Case is ignored for
// ASCII letters, so "unitdestroyed" and "UNITDESTROYED" both give 2. On failure number is left as
// it was, so a caller has to test the result before using it and can't expect a 0. The name has to
// match in full: "Unit" finds nothing.
bool FindScriptEvent(std::string_view name, int32_t& number) { return EventIndex().Find(name, number); }
// Follows the same contract for game variables: "YOUR_SIDE" gives 2, and an unknown name leaves
// number unchanged. The number is what IsGameVariableReadOnly expects.
bool FindGameVariable(std::string_view name, int32_t& number) { return GameVariableIndex().Find(name, number); }
// Success can be told only from the return value, since value may properly be 0 or below:
// "nation_nature" gives 0 and "sel_hired" gives -1. An unknown name returns false and leaves value
// unchanged.
bool FindScriptConstant(std::string_view name, int32_t& value) { return ConstantIndex().Find(name, value); }

// Takes the number that FindGameVariable gives. For 3, "all_units", it reads row 2 and returns
// true; for 1, "tick", it returns false. A number outside the table also returns false, so false
// alone does not prove that the variable exists or may be written, and the number has to be known
// as valid beforehand.
bool IsGameVariableReadOnly(int32_t number) {
  // The two range tests must stay in front of the table access: && stops at the first false one,
  // so 0 never becomes row -1.
  return number >= 1 && number <= kScriptGameVariableCount && ScriptGameVariables[number - 1].readOnly;
}

// Reverses FindScriptEvent: 1 gives "UnitGoesToRed" in the table's own spelling, whatever case a
// script used. Outside 1 to 62 the result is nullptr, which a caller must check before printing or
// comparing it. The text is a string literal, so it stays valid for the whole run and must not be
// freed.
const char* ScriptEventName(int32_t number) {
  return number >= 1 && number <= 62 ? ScriptEventNames[number - 1].name : nullptr;
}

// Returns how many parameters the event has: 10 for event 27, "VehicleDestroyed". Both an invalid
// number and event 21, "EndTheMissionRaised", which takes no parameters, give 0. Where that
// difference matters, ScriptEventName tells them apart, as it returns nullptr just for the invalid
// number.
int32_t ScriptEventParameterCount(int32_t number) {
  return number >= 1 && number <= 62 ? ScriptEventNames[number - 1].parameterCount : 0;
}

}  // namespace zk
