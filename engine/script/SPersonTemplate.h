// Preparing the person template: the sex, class, attributes and skills of the person creation
// record drawn around a requested level from the script's random stream, so generated people
// differ from one another and every machine draws the same ones.
#pragma once
#include <cstdint>
#include <vector>

namespace zk {

// The main skill (1..4) of a class by its rule row's class type; 0 for none.
int32_t ClassMainSkill(int32_t cls);
void PrepareAttributes(int32_t favoured);
void PrepareClassSkills(int32_t cls, int32_t level);
void PrepareCustomSkills(const std::vector<int32_t>& levels);
void PrepareHuman(int32_t sex, int32_t cls, int32_t level);

// Registers built-ins 373 to 384.
void RegisterPersonTemplateBuiltins();

}  // namespace zk
