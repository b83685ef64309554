#!/usr/bin/env bash
# The layer check on a small tree: it passes while every include keeps its layer and fails, naming
# the line, when one goes upward, into a program, or into SDL from the simulation.
set -euo pipefail
check="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check-includes"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/engine/foundation "$tree"/engine/world "$tree"/engine/graphics "$tree"/platform/fs \
  "$tree"/programs/game
cat >"$tree/CMakeLists.txt" <<'CM'
zk_subsystem(zk_foundation engine/foundation zk_platform ZLIB::ZLIB)
zk_subsystem(zk_world engine/world
  zk_foundation)
zk_subsystem(zk_graphics engine/graphics zk_world)
CM
printf '#include "platform/fs/Fs.h"\n#include <vector>\n' >"$tree/engine/foundation/Base.h"
printf '#include "engine/foundation/Base.h"\n#include "Map.h"\n' >"$tree/engine/world/Map.cpp"
printf '#include "engine/world/Map.h"\n#include <SDL.h>\n' >"$tree/engine/graphics/Draw.cpp"
printf '#include "engine/graphics/Draw.h"\n' >"$tree/programs/game/Main.cpp"
printf '#include <string>\n' >"$tree/platform/fs/Fs.cpp"

fail() { echo "check_includes_test: $*" >&2; exit 1; }
expect_fail() {  # FILE TEXT WANTED: plants TEXT as the first line of FILE, expects WANTED in the report
  local file="$1" text="$2" wanted="$3" saved out
  saved="$(cat "$tree/$file")"
  printf '%s\n%s\n' "$text" "$saved" >"$tree/$file"
  if out="$(bash "$check" "$tree" 2>&1)"; then fail "passed with $text in $file"; fi
  grep -qF "$file:1: includes" <<<"$out" || fail "no line for $file in: $out"
  grep -qF "$wanted" <<<"$out" || fail "no '$wanted' in: $out"
  printf '%s\n' "$saved" >"$tree/$file"
}

bash "$check" "$tree" >/dev/null || fail "the clean tree does not pass"
expect_fail engine/world/Map.cpp '#include "engine/graphics/Draw.h"' "zk_world does not link zk_graphics"
expect_fail engine/foundation/Base.h '#include "engine/world/Map.h"' "zk_foundation does not link zk_world"
expect_fail engine/world/Map.cpp '#include <SDL.h>' "the simulation (subsystems 1-6)"
expect_fail engine/world/Map.cpp '#include "platform/display/Display.h"' "the simulation (subsystems 1-6)"
expect_fail engine/graphics/Draw.cpp '#include "programs/game/Main.h"' "programs, tools and tests sit above"
expect_fail platform/fs/Fs.cpp '#include "engine/foundation/Base.h"' "platform/ sits below every subsystem"
expect_fail platform/fs/Fs.cpp '#include <SDL.h>' "the headless platform uses no SDL or Qt"
bash "$check" "$tree" >/dev/null || fail "the restored tree does not pass"
# The game's program linking an editor library, through a library of its own, fails too.
saved="$(cat "$tree/CMakeLists.txt")"
printf '%s\nzk_subsystem(zk_editor_map editor/map zk_graphics)\nadd_library(zk_game_startup OBJECT a.cpp)\n%s\n%s\n' \
  "$saved" 'target_link_libraries(zk_game_startup PUBLIC zk_graphics zk_editor_map)' \
  'zk_program(ZerkFull programs/game zk_game_startup)' >"$tree/CMakeLists.txt"
if out="$(bash "$check" "$tree" 2>&1)"; then fail "passed with the game linking the editor"; fi
grep -qF "ZerkFull links zk_editor_map (through zk_game_startup)" <<<"$out" || fail "no link line in: $out"
printf '%s\n' "$saved" >"$tree/CMakeLists.txt"
bash "$check" "$tree" >/dev/null || fail "the restored tree does not pass"
echo "check_includes_test: passed"
