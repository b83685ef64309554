/*
 * Gives every script built-in a number, a name and an argument signature, and runs the handler
 * registered for that number. Two tables work side by side: a constant one for names and
 * signatures, and a mutable one of handlers that starts empty and is filled through
 * RegisterBuiltinHandler. A call from the script machine enters at CallBuiltin, which finds the
 * handler, checks that the thread's parameter stack is deep enough, converts the cells as the
 * signature says and hands the result over as a TBuiltinCall. Handlers must therefore be
 * registered before a script calls them, while names and signatures can be looked up at any time.
 * InstallBuiltinHooks connects all this to the machine.
 */
#include "engine/script/SBuiltins.h"

#include "engine/script/SScriptNameIndex.h"

#include <array>
#include <cstring>

namespace zk {

// The position fixes the number: entry i belongs to built-in i + 1, so inserting or removing a row
// renumbers everything after it and detaches the handlers registered by number. A signature has
// one letter per argument, in call order: i integer, b truth value, s text, l list, - the cell as
// it stands. PlaceUnitXY with "iiib" takes three integers and a flag. The empty row 514 holds its
// place so that 515 onwards keep their numbers. Rows 111 to 170 and 171 to 230 run in parallel:
// ComMoveXY is 111 and AddComMoveXY is 171, each pair 60 apart with equal signatures.
const TBuiltinInfo BuiltinTable[kBuiltinCount] = {
    {"Replace", "li-"},  // 1
    {"Insert", "li-"},  // 2
    {"Delete", "li"},  // 3
    {"ExclusiveOn", ""},  // 4
    {"ExclusiveOff", ""},  // 5
    {"DialogueOn", ""},  // 6
    {"DialogueOff", ""},  // 7
    {"InGameOn", ""},  // 8
    {"InGameOff", ""},  // 9
    {"Randomize", ""},  // 10
    {"RandomizeAll", ""},  // 11
    {"Rand", "ii"},  // 12
    {"Prob", "i"},  // 13
    {"MultiRand", "iii"},  // 14
    {"RandHex", "b"},  // 15
    {"RandHexArea", "ib"},  // 16
    {"RandHexXYR", "iiib"},  // 17
    {"InitUc", ""},  // 18
    {"InitHc", ""},  // 19
    {"InitVc", ""},  // 20
    {"InitBc", ""},  // 21
    {"SaveForQuickRestart", ""},  // 22
    {"OpenCampaignFile", "s"},  // 23
    {"SaveCampaignFile", "s"},  // 24
    {"NewCharacter", "s"},  // 25
    {"PrepareNewCharacter", "s"},  // 26
    {"TestVariable", "s"},  // 27
    {"TestCharacters", "s"},  // 28
    {"CheckCharacterSet", "s"},  // 29
    {"LoadVariable", "s-"},  // 30
    {"CreateCharacterSet", "s"},  // 31
    {"CreateOneCharacterFromSet", "si"},  // 32
    {"CreateOneCharacterFromSetWithClass", "sii"},  // 33
    {"CreateCharacter", "s"},  // 34
    {"CreateCharacterWithClass", "si"},  // 35
    {"PrepareOneCharacterFromSet", "si"},  // 36
    {"PrepareCharacter", "s"},  // 37
    {"SaveCharacters", "ls"},  // 38
    {"SaveVariable", "-s"},  // 39
    {"DeleteCharacters", "s"},  // 40
    {"DeleteVariable", "s"},  // 41
    {"CharacterSelection", "siill"},  // 42
    {"RewardPeople", "l"},  // 43
    {"CreateHuman", ""},  // 44
    {"CreateVehicle", ""},  // 45
    {"CreateBuilding", ""},  // 46
    {"CreateAndPlaceBuildingXYD", "iii"},  // 47
    {"PlaceUnitXY", "iiib"},  // 48
    {"PlaceUnitArea", "iib"},  // 49
    {"PlaceUnitXYR", "iiiib"},  // 50
    {"PlaceUnitAnywhere", "ib"},  // 51
    {"PlaceHumanInUnit", "ii"},  // 52
    {"LinkVehicleToHuman", "ii"},  // 53
    {"CreateCratesXY", "iiib"},  // 54
    {"CreateCratesArea", "iib"},  // 55
    {"CreateCratesXYR", "iiiib"},  // 56
    {"CreateCratesAnywhere", "ib"},  // 57
    {"CreateResourcesXY", "iiiib"},  // 58
    {"CreateResourcesArea", "iiib"},  // 59
    {"CreateResourcesXYR", "iiiiib"},  // 60
    {"CreateResourcesAnywhere", "iib"},  // 61
    {"CreateDepositXY", "iii"},  // 62
    {"RemoveDepositXY", "ii"},  // 63
    {"RemoveUnit", "i"},  // 64
    {"DestroyUnit", "i"},  // 65
    {"KillUnit", "i"},  // 66
    {"Wait", "i"},  // 67
    {"DWait", "i"},  // 68
    {"FilterAllUnits", "l"},  // 69
    {"FilterUnitsInArea", "il"},  // 70
    {"FilterUnitsExceptArea", "il"},  // 71
    {"UnitFilter", "ll"},  // 72
    {"NearestUnitToXY", "lii"},  // 73
    {"NearestUnitToUnit", "li"},  // 74
    {"AllNearestUnitToUnit", "li"},  // 75
    {"SortListByListAsc", "--"},  // 76
    {"SortListByListDesc", "--"},  // 77
    {"WorstFromListByList", "--"},  // 78
    {"BestFromListByList", "--"},  // 79
    {"SetAttitude", "iiib"},  // 80
    {"GetAttitude", "ii"},  // 81
    {"SetAlliedVictory", "ib"},  // 82
    {"GetAlliedVictory", "i"},  // 83
    {"CenterOnXY", "ii"},  // 84
    {"CenterOnUnits", "l"},  // 85
    {"CenterNowOnXY", "ii"},  // 86
    {"CenterNowOnUnits", "l"},  // 87
    {"Say", "is"},  // 88
    {"SayNoFace", "is"},  // 89
    {"SayNoName", "is"},  // 90
    {"ForceSay", "is"},  // 91
    {"ForceSayNoName", "is"},  // 92
    {"ForceSayNoFace", "is"},  // 93
    {"SayRadio", "is"},  // 94
    {"SayRadioNoName", "is"},  // 95
    {"SayEffect", "s"},  // 96
    {"Query", "s"},  // 97
    {"SelectiveQuery", "sl"},  // 98
    {"BuildQuery", "sl"},  // 99
    {"Msg", "s"},  // 100
    {"AddMedal", "si"},  // 101
    {"GiveMedals", "s"},  // 102
    {"YouWin", ""},  // 103
    {"YouLost", "s"},  // 104
    {"YouDidSomethingExtraordinary", ""},  // 105
    {"YouWinInMultiplayer", ""},  // 106
    {"YouLostInMultiplayer", ""},  // 107
    {"MultiplayerSideAlive", "i"},  // 108
    {"SetTag", "ii"},  // 109
    {"GetTag", "i"},  // 110
    {"ComMoveXY", "lii"},  // 111
    {"ComMoveUnit", "li"},  // 112
    {"ComMoveToArea", "li"},  // 113
    {"ComAgressiveMove", "lii"},  // 114
    {"ComAttackUnit", "li"},  // 115
    {"ComAttackPlace", "lii"},  // 116
    {"ComCollect", "lii"},  // 117
    {"ComTurnXY", "lii"},  // 118
    {"ComTurnUnit", "li"},  // 119
    {"ComEnterUnit", "li"},  // 120
    {"ComExitVehicle", "l"},  // 121
    {"ComExitBuilding", "l"},  // 122
    {"ComChangeProfession", "li"},  // 123
    {"ComResearch", "li"},  // 124
    {"ComConstruct", "liiii"},  // 125
    {"ComPause", "l"},  // 126
    {"ComCancel", "l"},  // 127
    {"ComHeal", "li"},  // 128
    {"ComRepairVehicle", "li"},  // 129
    {"ComRepairBuilding", "li"},  // 130
    {"ComTameXY", "lii"},  // 131
    {"ComPlaceDelayedCharge", "liii"},  // 132
    {"ComPlaceRemoteCharge", "liii"},  // 133
    {"ComFireExplosives", "l"},  // 134
    {"ComLinkTo", "li"},  // 135
    {"ComUnlink", "l"},  // 136
    {"ComCrawl", "l"},  // 137
    {"ComWalk", "l"},  // 138
    {"ComFree", "l"},  // 139
    {"ComHold", "l"},  // 140
    {"ComStop", "l"},  // 141
    {"ComWait", "li"},  // 142
    {"ComRemember", "l"},  // 143
    {"ComReturn", "l"},  // 144
    {"ComBuild", "liiii"},  // 145
    {"ComUpgrade", "l"},  // 146
    {"ComUpgradeLab", "li"},  // 147
    {"ComPlaceWeapon", "li"},  // 148
    {"ComAnim", "li"},  // 149
    {"ComRefuel", "li"},  // 150
    {"ComTransport", "lii"},  // 151
    {"ComInvisible", "l"},  // 152
    {"ComSpaceShift", "lii"},  // 153
    {"ComTimeShift", "lii"},  // 154
    {"ComHack", "li"},  // 155
    {"ComTeleportExit", "liii"},  // 156
    {"ComHiddenCamera", "lii"},  // 157
    {"ComContaminate", "lii"},  // 158
    {"ComUnload", "l"},  // 159
    {"ComGet", "lii"},  // 160
    {"ComGive", "li"},  // 161
    {"ComCarabine", "l"},  // 162
    {"ComSabre", "l"},  // 163
    {"ComVeskEvent", "li"},  // 164
    {"ComStand", "l"},  // 165
    {"ComAttackSoporific", "li"},  // 166
    {"ComDismantle", "li"},  // 167
    {"ComRecycle", "li"},  // 168
    {"ComLinkToBase", "li"},  // 169
    {"ComBuildBehemoth", "liiii"},  // 170
    {"AddComMoveXY", "lii"},  // 171
    {"AddComMoveUnit", "li"},  // 172
    {"AddComMoveToArea", "li"},  // 173
    {"AddComAgressiveMove", "lii"},  // 174
    {"AddComAttackUnit", "li"},  // 175
    {"AddComAttackPlace", "lii"},  // 176
    {"AddComCollect", "lii"},  // 177
    {"AddComTurnXY", "lii"},  // 178
    {"AddComTurnUnit", "li"},  // 179
    {"AddComEnterUnit", "li"},  // 180
    {"AddComExitVehicle", "l"},  // 181
    {"AddComExitBuilding", "l"},  // 182
    {"AddComChangeProfession", "li"},  // 183
    {"AddComResearch", "li"},  // 184
    {"AddComConstruct", "liiii"},  // 185
    {"AddComPause", "l"},  // 186
    {"AddComCancel", "l"},  // 187
    {"AddComHeal", "li"},  // 188
    {"AddComRepairVehicle", "li"},  // 189
    {"AddComRepairBuilding", "li"},  // 190
    {"AddComTameXY", "lii"},  // 191
    {"AddComPlaceDelayedCharge", "liii"},  // 192
    {"AddComPlaceRemoteCharge", "liii"},  // 193
    {"AddComFireExplosives", "l"},  // 194
    {"AddComLinkTo", "li"},  // 195
    {"AddComUnlink", "l"},  // 196
    {"AddComCrawl", "l"},  // 197
    {"AddComWalk", "l"},  // 198
    {"AddComFree", "l"},  // 199
    {"AddComHold", "l"},  // 200
    {"AddComStop", "l"},  // 201
    {"AddComWait", "li"},  // 202
    {"AddComRemember", "l"},  // 203
    {"AddComReturn", "l"},  // 204
    {"AddComBuild", "liiii"},  // 205
    {"AddComUpgrade", "l"},  // 206
    {"AddComUpgradeLab", "li"},  // 207
    {"AddComPlaceWeapon", "li"},  // 208
    {"AddComAnim", "li"},  // 209
    {"AddComRefuel", "li"},  // 210
    {"AddComTransport", "lii"},  // 211
    {"AddComInvisible", "l"},  // 212
    {"AddComSpaceShift", "lii"},  // 213
    {"AddComTimeShift", "lii"},  // 214
    {"AddComHack", "li"},  // 215
    {"AddComTeleportExit", "liii"},  // 216
    {"AddComHiddenCamera", "lii"},  // 217
    {"AddComContaminate", "lii"},  // 218
    {"AddComUnload", "l"},  // 219
    {"AddComGet", "lii"},  // 220
    {"AddComGive", "li"},  // 221
    {"AddComCarabine", "l"},  // 222
    {"AddComSabre", "l"},  // 223
    {"AddComVeskEvent", "li"},  // 224
    {"AddComStand", "l"},  // 225
    {"AddComAttackSoporific", "li"},  // 226
    {"AddComDismantle", "li"},  // 227
    {"AddComRecycle", "li"},  // 228
    {"AddComLinkToBase", "li"},  // 229
    {"AddComBuildBehemoth", "liiii"},  // 230
    {"SetRememberedX", "ii"},  // 231
    {"SetRememberedY", "ii"},  // 232
    {"SetDir", "ii"},  // 233
    {"SetLives", "li"},  // 234
    {"SetSide", "li"},  // 235
    {"SetSideBase", "ii"},  // 236
    {"SetSkill", "lii"},  // 237
    {"GiveSkillBonus", "lii"},  // 238
    {"SetAttr", "lii"},  // 239
    {"SetFuel", "li"},  // 240
    {"SetBLevel", "li"},  // 241
    {"SetMark", "li"},  // 242
    {"TeleportExit", "iii"},  // 243
    {"HiddenCamera", "iii"},  // 244
    {"SetLastMission", "li"},  // 245
    {"GiveMissionExperience", "li"},  // 246
    {"GetType", "i"},  // 247
    {"GetNation", "i"},  // 248
    {"GetIdent", "i"},  // 249
    {"GetX", "i"},  // 250
    {"GetY", "i"},  // 251
    {"GetRememberedX", "i"},  // 252
    {"GetRememberedY", "i"},  // 253
    {"GetDir", "i"},  // 254
    {"GetSide", "i"},  // 255
    {"GetLives", "l"},  // 256
    {"GetClass", "i"},  // 257
    {"GetSex", "i"},  // 258
    {"GetSkill", "li"},  // 259
    {"GetAttr", "li"},  // 260
    {"GetFuel", "l"},  // 261
    {"GetEngine", "i"},  // 262
    {"GetControl", "i"},  // 263
    {"GetWeapon", "i"},  // 264
    {"GetChassis", "i"},  // 265
    {"GetBType", "i"},  // 266
    {"GetBLevel", "i"},  // 267
    {"GetLabKind", "ii"},  // 268
    {"GetBWeapon", "i"},  // 269
    {"GetExtPositions", "i"},  // 270
    {"GetMark", "i"},  // 271
    {"ShiftX", "iii"},  // 272
    {"ShiftY", "iii"},  // 273
    {"GetBase", "i"},  // 274
    {"GetResourceType", "ii"},  // 275
    {"AddResourceType", "iii"},  // 276
    {"SetResourceType", "iii"},  // 277
    {"GetEnergy", "i"},  // 278
    {"GetResources", "i"},  // 279
    {"CanCarry", "i"},  // 280
    {"Carry", "i"},  // 281
    {"CanCarryNext", "i"},  // 282
    {"GetResourceTypeXY", "ii"},  // 283
    {"GetResourceAmountXY", "ii"},  // 284
    {"ChangeResourceAmountXY", "iii"},  // 285
    {"EraseResourceArea", "ii"},  // 286
    {"GetResourceArea", "ii"},  // 287
    {"GetCargoType", "l"},  // 288
    {"GetCargo", "li"},  // 289
    {"SetCargo", "lii"},  // 290
    {"AddCargo", "lii"},  // 291
    {"See", "ii"},  // 292
    {"SeeXY", "iii"},  // 293
    {"SeeArea", "ii"},  // 294
    {"GetFreeMode", "i"},  // 295
    {"GetDistUnits", "ii"},  // 296
    {"GetDistUnitXY", "iii"},  // 297
    {"GetDistXY", "iiii"},  // 298
    {"GetDistUnitArea", "ii"},  // 299
    {"IsLive", "i"},  // 300
    {"IsDead", "i"},  // 301
    {"IsOK", "i"},  // 302
    {"IsDying", "i"},  // 303
    {"IsConstructed", "i"},  // 304
    {"IsPlaced", "i"},  // 305
    {"IsSelected", "l"},  // 306
    {"IsAt", "iii"},  // 307
    {"IsInArea", "ii"},  // 308
    {"InArea", "iii"},  // 309
    {"IsInUnit", "i"},  // 310
    {"IsDrivenBy", "i"},  // 311
    {"IsControledBy", "i"},  // 312
    {"UnitsInside", "i"},  // 313
    {"HasTask", "i"},  // 314
    {"IsBusy", "i"},  // 315
    {"IsIdle", "i"},  // 316
    {"IsTamedBy", "i"},  // 317
    {"Crawls", "l"},  // 318
    {"WantsToAttack", "i"},  // 319
    {"Attacks", "i"},  // 320
    {"GetTech", "ii"},  // 321
    {"SetTech", "iii"},  // 322
    {"GetRestrict", "ii"},  // 323
    {"SetRestrict", "iib"},  // 324
    {"Researched", "ii"},  // 325
    {"GetTechProgress", "ii"},  // 326
    {"SetTechProgress", "iii"},  // 327
    {"GetWorkingProgress", "l"},  // 328
    {"SetWorkingProgress", "li"},  // 329
    {"PlaceSeeing", "iiii"},  // 330
    {"RemoveSeeing", "iii"},  // 331
    {"RevealFogArea", "ii"},  // 332
    {"HideArea", "ii"},  // 333
    {"ShowArea", "ii"},  // 334
    {"ResetFog", ""},  // 335
    {"SetClass", "li"},  // 336
    {"ChangeMissionObjectives", "s"},  // 337
    {"HintSpec", "si"},  // 338
    {"Hint", "s"},  // 339
    {"ChangeMap", "ss"},  // 340
    {"ExitGame", ""},  // 341
    {"GetSideFog", "i"},  // 342
    {"ChangeSideFog", "ii"},  // 343
    {"FogOff", "i"},  // 344
    {"BuildingsInProgress", "i"},  // 345
    {"ReplaceEnvironment", "iiii"},  // 346
    {"RemoveEnvironment", "ii"},  // 347
    {"RemoveEnvironmentWithoutRebuild", "ii"},  // 348
    {"PlaceEnvironment", "iiii"},  // 349
    {"PlaceRandEnvironment", "iii"},  // 350
    {"IsEnvironment", "ii"},  // 351
    {"PlaceTreesToArea", "iliii"},  // 352
    {"ListEnvironmentArea", "i"},  // 353
    {"PlaceEnvironmentList", "l"},  // 354
    {"RemoveEnvironmentArea", "i"},  // 355
    {"SiberiteRocket", "iii-"},  // 356
    {"PrepareSiberiteRocket", ""},  // 357
    {"SiberiteExplosion", "ii"},  // 358
    {"DebugLog", "-"},  // 359
    {"DebugLogAll", ""},  // 360
    {"MultiplayerCRC", ""},  // 361
    {"GetGraphicsGamma", ""},  // 362
    {"SetGraphicsGamma", "i"},  // 363
    {"GetGraphicsBrightness", ""},  // 364
    {"SetGraphicsBrightness", "i"},  // 365
    {"PlaySoundXY", "iis"},  // 366
    {"StopMusic", ""},  // 367
    {"PlayMusic", "s"},  // 368
    {"PlayMusicNoLoop", "s"},  // 369
    {"AddMusic", "s"},  // 370
    {"InsertMusic", "s"},  // 371
    {"MusicIsPlaying", ""},  // 372
    {"PrepareAttr", "i"},  // 373
    {"PrepareClassSkills", "ii"},  // 374
    {"PrepareSoldierSkills", "i"},  // 375
    {"PrepareEngineerSkills", "i"},  // 376
    {"PrepareMechanicSkills", "i"},  // 377
    {"PrepareScientistSkills", "i"},  // 378
    {"PrepareCustomSkills", "l"},  // 379
    {"PrepareHuman", "iii"},  // 380
    {"PrepareSoldier", "ii"},  // 381
    {"PrepareEngineer", "ii"},  // 382
    {"PrepareMechanic", "ii"},  // 383
    {"PrepareScientist", "ii"},  // 384
    {"WaitForMc", "i"},  // 385
    {"ExistMc", "i"},  // 386
    {"KillMc", "i"},  // 387
    {"GetUnitMc", "i"},  // 388
    {"GetMcUnits", "i"},  // 389
    {"AddMcUnits", "il"},  // 390
    {"RemoveMcUnits", "il"},  // 391
    {"ClearMcUnits", "i"},  // 392
    {"GetMcUnitsSpec", "ii"},  // 393
    {"AddMcUnitsSpec", "ili"},  // 394
    {"RemoveMcUnitsSpec", "ili"},  // 395
    {"ClearMcUnitsSpec", "ii"},  // 396
    {"McBase", "illlll"},  // 397
    {"McMove", "illl"},  // 398
    {"McRegistry", "il"},  // 399
    {"McRegistryChangeOptions", "il"},  // 400
    {"McDefend", "iill"},  // 401
    {"McAttack", "iill"},  // 402
    {"McPatrol", "iill"},  // 403
    {"McSkirmish", "ill"},  // 404
    {"McSSetPosList", "il"},  // 405
    {"McSAddVehicles", "illlli"},  // 406
    {"McSChangeVehicles", "iilllli"},  // 407
    {"McSAddFortification", "ill"},  // 408
    {"McSChangeFortification", "iill"},  // 409
    {"McSSetStrategy", "il"},  // 410
    {"McSGetVehList", "ii"},  // 411
    {"McSParking", "ilb"},  // 412
    {"McSConditionalStrategyFilter", "l"},  // 413
    {"McRepair", "illl"},  // 414
    {"McWithdraw", "iill"},  // 415
    {"McCustom", "il"},  // 416
    {"GetBuildList", "-"},  // 417
    {"SetBattleFlag", "iiil"},  // 418
    {"KillBattleFlag", "i"},  // 419
    {"FindBattleFlag", "ii"},  // 420
    {"GetBattleFlagSide", "i"},  // 421
    {"ChangeBattleFlagSide", "ii"},  // 422
    {"ChangeBattleFlagOptions", "il"},  // 423
    {"SetAreaMapShow", "ii"},  // 424
    {"MoveAreaXY", "iii"},  // 425
    {"GetMultiplayerSetting", "i"},  // 426
    {"RaiseVeskEvent", "i"},  // 427
    {"HexInfo", "ii"},  // 428
    {"SendSiberiteRocket", "ii"},  // 429
    {"CanBeResearched", "ii"},  // 430
    {"PlaceWeaponTurret", "ii"},  // 431
    {"UnitsLinked", "i"},  // 432
    {"FindMaxSkill", "li"},  // 433
    {"FindMaxSkill2", "li"},  // 434
    {"GetListOfCratesInArea", "i"},  // 435
    {"GetUnitActivity", "i"},  // 436
    {"GetTaskList", "i"},  // 437
    {"GetUnitNumber", "ii"},  // 438
    {"FindNearestPoint", "lii"},  // 439
    {"GetResourceVisibility", "iii"},  // 440
    {"SetResourceVisibility", "iii"},  // 441
    {"GetListOfResourcesInArea", "i"},  // 442
    {"FindMinSkill", "li"},  // 443
    {"CopyTasks", "ii"},  // 444
    {"AddCopyTasks", "ii"},  // 445
    {"SetTaskList", "il"},  // 446
    {"AddTaskList", "il"},  // 447
    {"CanBeConstructed", "iiiii"},  // 448
    {"CostOfVehicle", "iiii"},  // 449
    {"CostOfBuilding", "ii"},  // 450
    {"CostOfWeapon", "i"},  // 451
    {"SeeGreyArea", "ii"},  // 452
    {"MineExplosion", "iii"},  // 453
    {"PlaceMine", "iiii"},  // 454
    {"LaunchMine", "i"},  // 455
    {"LaunchMineAtPos", "iii"},  // 456
    {"ViewMineAtPos", "iii"},  // 457
    {"MineAtPos", "ii"},  // 458
    {"MineOfUnit", "i"},  // 459
    {"RemoveMineOfUnit", "i"},  // 460
    {"BuildingStatus", "i"},  // 461
    {"ContactTime", "l"},  // 462
    {"InBattle", "l"},  // 463
    {"GetProperties", "i"},  // 464
    {"ImagineProperties", "iii"},  // 465
    {"CanCarryHowMuch", "i"},  // 466
    {"SetArtifactRes", "ib"},  // 467
    {"SetArtifactUse", "iiii"},  // 468
    {"FindArtifact", "i"},  // 469
    {"PriorityAttack", "ii"},  // 470
    {"DoNotAttack", "ii"},  // 471
    {"NormalAttack", "ii"},  // 472
    {"EnableExclamations", ""},  // 473
    {"DisableExclamations", ""},  // 474
    {"AvailableChassisList", "i"},  // 475
    {"AvailableEngineList", "i"},  // 476
    {"AvailableControlList", "i"},  // 477
    {"AvailableWeaponList", "i"},  // 478
    {"GetBuildingTechReq", "ii"},  // 479
    {"GetTechTechsReq", "i"},  // 480
    {"GetTechLab", "i"},  // 481
    {"TechNationAvailable", "ii"},  // 482
    {"TeleportUnit", "iiiib"},  // 483
    {"GetCustomRate", "iii"},  // 484
    {"GetActResearch", "i"},  // 485
    {"SetSpecResearch", "iib"},  // 486
    {"SetNoActivity", "i"},  // 487
    {"ValidHex", "ii"},  // 488
    {"Contaminate", "iii"},  // 489
    {"SelectUnits", "l"},  // 490
    {"DeselectUnits", "l"},  // 491
    {"AddExperience", "iii"},  // 492
    {"RemoveTasks", "l"},  // 493
    {"EffectTeleport", "ii"},  // 494
    {"ArtContamination", "iii"},  // 495
    {"ComForceInvisible", "l"},  // 496
    {"AddComForceInvisible", "l"},  // 497
    {"EnableVideoExclamations", ""},  // 498
    {"DisableVideoExclamations", ""},  // 499
    {"SetBName", "ls"},  // 500
    {"AreaToMatrix", "i"},  // 501
    {"WaypointsFromMatrix", "ll"},  // 502
    {"SideShoot", "i"},  // 503
    {"UnitShoot", "i"},  // 504
    {"SetUnitDisplayNumber", "ii"},  // 505
    {"SetMultiScore", "ii"},  // 506
    {"GetMultiScore", "i"},  // 507
    {"ResetMultiScore", ""},  // 508
    {"Constructable", "iiii"},  // 509
    {"CopySkills", "ii"},  // 510
    {"PlaceMinesToArea", "iiiii"},  // 511
    {"CheckMinesInArea", "il"},  // 512
    {"CheckBuildUpArea", "iil"},  // 513
    {"", ""},  // 514
    {"GetHumansKilled", "i"},  // 515
    {"ClearHumansKilled", ""},  // 516
    {"AreaToList", "ii"},  // 517
    {"IAmServer", ""},  // 518
    {"PlayerCount", ""},  // 519
    {"ClearAllFogForSide", "i"},  // 520
    {"Multiplayer_Loose_Message", ""},  // 521
    {"EnemyCount", ""},  // 522
    {"FriendsCount", ""},  // 523
    {"TeamsCount", ""},  // 524
    {"Multiplayer_GetPlayerSideNum", "i"},  // 525
    {"Multiplayer_GetPlayerSex", "i"},  // 526
    {"LoadCharacter", "sii"},  // 527
    {"RegenerateArea", "iil"},  // 528
    {"RegenerateUnits", "il"},  // 529
    {"Multiplayer_GetPlayerIsSpec", "i"},  // 530
    {"IAmSpec", ""},  // 531
    {"Multiplayer_GetPlayerIsComp", "i"},  // 532
    {"GetBuildingShape", "ii"},  // 533
    {"GetBuildingShape_Enlarge", "iii"},  // 534
    {"RemoveBuildingShapeFromArea", "iiiii-"},  // 535
    {"SetNextMission", "i"},  // 536
    {"TurnFogOff", ""},  // 537
    {"MiniMapVideo_Play", "sbb"},  // 538
    {"MiniMapVideo_Stop", ""},  // 539
    {"MiniMapVideo_IsActive", ""},  // 540
};

namespace {

// Maps a name back to its built-in number. The values stored are the 1-based numbers used
// everywhere else, not table positions, so a caller can pass them on without adjusting them.
const TNameIndex& NameIndex() {
  // The lambda runs once, on the first call, and later lookups share the finished index. The
  // language makes this first initialisation happen once even if several threads arrive together.
  static const TNameIndex index = [] {
    TNameIndex n;
    // Rows without a name are skipped, so 514 gets no entry under the empty string. For the
    // others, "Replace" at i = 0 is stored as 1 and "Rand" at i = 11 as 12.
    for (int32_t i = 0; i < kBuiltinCount; ++i)
      if (BuiltinTable[i].name[0]) n.Add(BuiltinTable[i].name, i + 1);
    return n;
  }();
  return index;
}

// Holds the handlers in one slot more than there are built-ins, so that a number is used as the
// subscript directly; slot 0 stays unused. This differs from BuiltinTable, where 1 has to be
// subtracted. The function returns a reference to the shared array, so a change made through it is
// seen by every later call.
std::array<TBuiltinHandler, kBuiltinCount + 1>& Handlers() {
  // The braces start all slots empty, which is how an unregistered built-in is recognised. Being a
  // local static, the array is built on first use, so code that registers handlers during static
  // initialisation in another source file finds it ready whatever the order of initialisation.
  static std::array<TBuiltinHandler, kBuiltinCount + 1> handlers{};
  return handlers;
}

// The thread of the latest CallBuiltin, for code that runs below a handler and is not given the
// call record. It is a plain pointer that does not keep the thread alive, and it keeps its value
// after the handler returns.
TScriptThread* g_currentBuiltinThread = nullptr;

// True for a number that is in range and has a name. The range test must stand first, because &&
// stops there and the table is then not read outside its bounds. With 1 the row read is 0; 0 and
// negative numbers fail at once; 514 passes the range test but fails on its empty name.
bool Known(int32_t index) { return index >= 1 && index <= kBuiltinCount && BuiltinTable[index - 1].name[0]; }

// Forwards to the public lookup, so the machine sees the same signature that CallBuiltin uses to
// count and convert arguments, and the same null for an unknown number.
const char* HookSignature(int32_t index) { return BuiltinSignature(index); }
const char* HookName(int32_t index) { return BuiltinName(index); }

}  // namespace

// The text belongs to the constant table: it stays valid for the whole run and must not be freed.
// Callers have to expect null, both for a number out of range and for the nameless row 514.
const char* BuiltinName(int32_t index) { return Known(index) ? BuiltinTable[index - 1].name : nullptr; }
// Null and the empty string mean different things here. Null says that there is no such built-in,
// while "" belongs to a known one that takes no arguments, such as ExclusiveOn. A test for an
// empty signature must not stand in for a test for null.
const char* BuiltinSignature(int32_t index) { return Known(index) ? BuiltinTable[index - 1].signature : nullptr; }

// The first lookup also pays for building the index. A number found here is known to the table but
// need not have a handler yet, so a name can resolve and its call still end in the "not available"
// error.
bool FindBuiltin(std::string_view name, int32_t& index) { return NameIndex().Find(name, index); }

// Stores the handler under the built-in's number. Registering the same number again replaces the
// earlier handler, and registering an empty one makes the built-in unavailable again. Nothing here
// locks the array.
void RegisterBuiltinHandler(int32_t index, TBuiltinHandler handler) {
  // A number outside the table is dropped without a report, so a wrong constant shows up later as
  // a missing handler. The test also keeps slot 0 empty. The name is not checked: a handler for
  // 514 would be stored, yet CallBuiltin would still refuse the call because that row has no name.
  if (index >= 1 && index <= kBuiltinCount) Handlers()[static_cast<size_t>(index)] = handler;
}

// Null covers two cases that the caller cannot tell apart by this result: a number outside the
// table and a built-in whose handler has not been registered. BuiltinName can separate them,
// except that it also gives null for the empty row.
TBuiltinHandler BuiltinHandler(int32_t index) {
  return index >= 1 && index <= kBuiltinCount ? Handlers()[static_cast<size_t>(index)] : nullptr;
}

// Null until the first built-in is called. Inside a handler it is the calling thread, unless the
// handler has itself gone through CallBuiltin for another thread, since each call overwrites the
// value and none restores it.
TScriptThread* CurrentBuiltinThread() { return g_currentBuiltinThread; }

// Runs one built-in for a thread. On each early return the handler is not run and this function
// has written nothing to result, so the caller sees there what it put in. Error positions point at
// the start of the instruction: with thread.position at 104 the error is placed at 100, and a
// position below 4 is used unchanged so that it cannot turn negative.
void CallBuiltin(TScriptRuntime& rt, int32_t index, TScriptValue& result, TScriptThread& thread) {
  // Set before any conversion or handler code runs, so everything called from here on can already
  // ask for the current thread.
  g_currentBuiltinThread = &thread;
  // An impossible number ends the call without an error. This has to come before the handler
  // lookup below, because the subscript of std::array is not checked.
  if (index < 1 || index > kBuiltinCount) return;
  // The machine has read the four words of CALL_ZK: errors name the instruction itself.
  const int32_t at = thread.position >= 4 ? thread.position - 4 : thread.position;
  const TBuiltinHandler handler = Handlers()[static_cast<size_t>(index)];
  const char* name = BuiltinName(index);
  // Both are needed: the handler to run, and the name because it proves that the row is in use and
  // that the signature fetched later is not null.
  if (!handler || !name) {
    // The message falls back on the number when there is no name, so a call of 514 reports "514"
    // in the quotes, while an unregistered Rand reports its name.
    ScriptThreadError(rt, thread, at,
                      "VESK function \"" + std::string(name ? name : std::to_string(index)) + "\" is not available");
    return;
  }
  // Cannot be null at this point, since BuiltinName has just passed the same Known test for this
  // number; strlen depends on that. The length is the argument count, for instance 4 for "iiib"
  // and 0 for "".
  const char* signature = BuiltinSignature(index);
  const int32_t n = static_cast<int32_t>(std::strlen(signature));
  // Without this check the subscript computed in the loop could fall below zero: a depth of 2 with
  // 3 arguments would start at -1. More cells than needed are fine, because the surplus lies below
  // the arguments and is left alone.
  if (thread.paramDepth < n) {
    ScriptThreadError(rt, thread, at, "VESK function \"" + std::string(name) + "\" called without its arguments");
    return;
  }
  // The count starts at 0 and the arguments start out value-initialised, so the fields that a
  // letter does not fill keep their defaults. A handler should read just the field that matches
  // its letter in the signature. The args array needs room for the longest signature, which is the
  // seven letters of McSChangeVehicles; the loop does not check this.
  TBuiltinCall call{rt, thread, result, index, 0, {}};
  call.count = n;
  // j is the argument's number as a script author counts it, from 1; the signature and args are
  // both read at j - 1, which keeps letter and argument in step.
  for (int32_t j = 1; j <= n; ++j) {
    // The last argument lies on top of the stack and the first one deepest. With paramDepth 10 and
    // n 3, arguments 1, 2 and 3 come from cells 7, 8 and 9. The cell is taken by reference, not
    // copied, so what is done to it is done to the stack itself.
    TScriptValue& cell = thread.paramStack[static_cast<size_t>(thread.paramDepth - n + (j - 1))];
    TBuiltinCall::TArgument& a = call.args[j - 1];
    switch (signature[j - 1]) {
      case 'i': a.integer = ValueAsInteger(cell); break;
      case 'b': a.flag = ValueIsTrue(cell); break;
      case 's': a.text = ValueToText(cell); break;
      // Keeps the address of the list value that ValueAsList returns rather than a copy, so a
      // handler should treat it as valid for the duration of the call and copy what it wants to
      // keep.
      case 'l': a.cell = &ValueAsList(cell); break;
      // Meant for "-", where the handler gets the cell itself, whatever type it holds, and can
      // write through the pointer to change the argument. Any letter without a case of its own
      // also lands here, so a new signature letter needs a case above or its argument arrives
      // unconverted.
      default: a.cell = &cell; break;
    }
  }
  // Runs to its end before CallBuiltin returns. The call record is a local variable, so no pointer
  // to it may outlive the handler. This function does not take the arguments off the stack
  // afterwards: it leaves paramDepth as it finds it.
  handler(call);
}

// Fills three entries and leaves the rest of hooks as they were. It may run before or after the
// handlers are registered, because CallBuiltin looks the handler up anew at each call.
void InstallBuiltinHooks(TScriptHooks& hooks) {
  hooks.callBuiltin = CallBuiltin;
  // This hook and the name hook read the same table as CallBuiltin, so they should be installed
  // together: a signature from elsewhere could make the machine push a different number of
  // arguments than CallBuiltin takes.
  hooks.builtinSignature = HookSignature;
  hooks.builtinName = HookName;
}

}  // namespace zk
