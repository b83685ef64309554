// The order builders: every decision of the player that changes the world leaves the interface as
// an order text handed to the order queue as the local player's order (queued for the next tick in
// a single-player game, exchanged through the host in a multiplayer game). The texts are written by
// the order-text writer of the simulation, so a value that does not fit its field, a tick past six
// digits or a text past 255 characters can never reach the decoder: such a text is not sent.
#pragma once
#include "engine/gameui/USelection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

// Fixed-width numbers: a 16-bit value taken as unsigned, a 32-bit value; at least 4, 6 or 10
// digits, a longer number keeps all of its.
std::string ZeroPad4(int32_t v);
std::string ZeroPad6(int32_t v);
std::string ZeroPad10(int32_t v);
char CommandTimeFlag(bool queued);

// The next part of the selection's unit list ("count:id,id,..."), from position (1 the leader)
// on, at most `limit` units and closed when the text reaches 220 characters; position becomes the
// one after the last written, or -1 at the end. With leaderOnly only the leader. ids receives the
// numbers written.
std::string SelectionIdsText(bool leaderOnly, int32_t& position, int32_t limit, std::vector<int32_t>* ids = nullptr);
std::string SelectionIdsTextFirst(bool leaderOnly, std::vector<int32_t>* ids = nullptr);
// A list for the script built-ins and the attitude orders: numbers 0..2000 (others skipped); more
// than 42 give an empty text.
std::string UnitListToCommandText(const std::vector<int32_t>& list);

// The builders (queued: Shift; leaderOnly: Ctrl). Each sends nothing without units.
void SendKeyOrder(int32_t code, bool leaderOnly, bool queued);
void SendUnitOrder(int32_t code, int32_t unit, bool leaderOnly, bool queued);
void SendUnitToOrder(int32_t code, int32_t unit, int32_t x, int32_t y, bool leaderOnly, bool queued);
void SendUnitParOrder(int32_t code, int32_t unit, int32_t par, bool leaderOnly, bool queued);
void SendToOrder(int32_t code, int32_t x, int32_t y, bool leaderOnly, bool queued);
void SendToParOrder(int32_t code, int32_t x, int32_t y, int32_t par, bool leaderOnly, bool queued);
void SendMoveOrder(int32_t x, int32_t y, bool leaderOnly, bool queued);
void SendBuildOrder(int32_t x, int32_t y, int32_t type, int32_t dir, bool leaderOnly, bool queued);
void SendProduceOrder(int32_t value, bool leaderOnly, bool queued);
void SendProfessionOrder(int32_t cls, bool leaderOnly, bool queued);
void SendCombineOrder(int32_t chassis, int32_t engine, int32_t control, int32_t weapon, bool leaderOnly, bool queued);
// The combine order for one named factory (an extension's factory on the extension's behalf).
void SendCombineOrderTo(int32_t unit, int32_t chassis, int32_t engine, int32_t control, int32_t weapon, bool queued);
void SendResearchOrder(int32_t tech, bool leaderOnly, bool queued);
void SendPlaceOrder(bool secondKind, int32_t unit, int32_t x, int32_t y, bool leaderOnly, bool queued);
void SendOnOrder(int32_t option, int32_t value, bool leaderOnly, bool queued);
void SendWeaponOrder(int32_t weapon, bool leaderOnly, bool queued);
void SendSelectOrder(int32_t code, int32_t unit, int32_t par, bool queued);
// One text per 14 members; a member whose target hex lies off the map is left out.
void SendFormationOrder(int32_t x, int32_t y, const TFormation& formation, bool queued);
void SendSideOptionCommand(int32_t option, int32_t value);
// The selection's new leader (0: none), for the script's event on every machine.
void SendLeaderChangeOrder(int32_t leader);

// The order switch: an order type and the unit (a crate is one too; none) or hex under the cursor
// become a text and a click marker. The shift state is the mouse state's.
void OrderFromCursor(int32_t type, pjednotka unit, int32_t col, int32_t row);
// The order pending in mouse mode 2 on the unit (none) or hex; true when it was carried out (the
// pending order then ended).
bool ExecutePendingOrder(pjednotka unit, int32_t col, int32_t row);

}  // namespace zk
