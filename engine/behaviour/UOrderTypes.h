// The 51 order types, the test whether a unit can carry one out on a unit or on a hex, and the
// order type of a right click. The same test runs on the clicking machine and again on every
// machine when the order is executed, so it reads only the simulated world.
#pragma once
#include "engine/world/UUnitTable.h"

#include <cstdint>

namespace zk {

enum TOrderType : int32_t {
  kOrderNone = 0,
  kOrderMove = 1,
  kOrderAttack = 2,
  kOrderHeal = 3,
  kOrderRepairVehicle = 4,
  kOrderBuild = 5,
  kOrderRepairBuilding = 6,
  kOrderDelayedCharge = 7,
  kOrderRemoteCharge = 8,
  kOrderLinkToController = 9,
  kOrderRemoteVehicle = 10,
  kOrderTameApeman = 11,
  kOrderTransportCans = 12,
  kOrderTransportOil = 13,
  kOrderTransportSiberite = 14,
  kOrderTransportAny = 15,
  kOrderSpaceShift = 16,
  kOrderTimeShift = 17,
  kOrderRefuel = 18,
  kOrderPushVehicle = 19,
  kOrderBoardVehicle = 20,
  kOrderHelpConstruct = 21,
  kOrderPickUpCrate = 22,
  kOrderEnterBuilding = 23,
  kOrderUnloadAtStore = 24,
  kOrderTameBeast = 25,
  kOrderTeleportExit = 26,
  kOrderChooseTeleport = 27,
  kOrderUseTeleport = 28,
  kOrderInfect = 29,
  kOrderApproachInvisible = 30,
  kOrderFetchFromStore = 31,
  kOrderHiddenCamera = 32,
  kOrderContaminate = 33,
  kOrderSoporificShot = 34,
  kOrderTakeFuel = 35,
  kOrderDismantle = 37,
  kOrderRecycle = 38,
  kOrderChooseScientist = 39,
  kOrderTeleportExitByScientist = 40,
  kOrderPlaceBehemoth = 41,
  kOrderGiveCargo = 42,
  kOrderAttackRemembered = 43,
  kOrderCollectRemembered = 44,
  kOrderAttackGround = 45,
  kOrderLinkVehicle = 46,
  kOrderUnlinkVehicle = 47,
  kOrderUseArtifact = 48,
  kOrderLinkToBase = 49,
  kOrderCapture = 50,
  kOrderEngineerToRemembered = 51,
};

// Whether actor can carry out the order type on target, or (with no target) on the hex. With
// friendship required, orders that help a unit need IsFriendSide(actor, target). The types that
// look at remembered buildings under the fog (43, 51) replace the hex by the remembered
// building's position.
bool CanDoAction(const tclovek* actor, const tclovek* target, int32_t& column, int32_t& row, int32_t type,
                 bool friendship, bool queued);
// The same with column and row 0.
bool CanDoActionOn(const tclovek* actor, const tclovek* target, int32_t type, bool friendship, bool queued);
// The order type of a right click on target or (with no target) on the hex; 0 for none. The hex
// may be replaced as by CanDoAction.
int32_t ChooseDefaultAction(const tclovek* actor, const tclovek* target, int32_t& column, int32_t& row, bool queued);
int32_t ChooseDefaultActionOn(const tclovek* actor, const tclovek* target, bool queued);

}  // namespace zk
