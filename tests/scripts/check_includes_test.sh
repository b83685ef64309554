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
echo "check_includes_test: passed"
