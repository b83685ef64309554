#!/usr/bin/env bash
# "scripts/run" builds the target zk_programs_and_data: the programs and the sample game folder.
# Its commands must compile or link no test program and no benchmark.
set -euo pipefail
build="${1:?the build folder}"
commands="$(ninja -C "$build" -t commands zk_programs_and_data)" || {
  echo "the build has no target zk_programs_and_data" >&2
  exit 1
}
grep -q "bin/ZerkFull" <<<"$commands" || { echo "ZerkFull is not built" >&2; exit 1; }
grep -q "Packing Data1.zkp\|pak build" <<<"$commands" || { echo "the sample game is not built" >&2; exit 1; }
if grep -E "zk_test_|bench_|gtest" <<<"$commands" | head -3 | grep -q .; then
  echo "test programs are built:" >&2
  grep -E "zk_test_|bench_|gtest" <<<"$commands" | head -3 >&2
  exit 1
fi
echo "zk_programs_and_data builds the programs and the sample data only"
