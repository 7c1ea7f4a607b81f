# The normal build's settings, shared by tools/run.sh and tools/test.sh (sourced, not run): both
# use the folder build/ with the same settings, so that neither rebuilds what the other built.
# Line tables only: enough for stack traces, in a third less build time than full debugging
# information.
normal_build_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
                    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
                    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
# Every core, unless VQ2_BUILD_JOBS says how many jobs to run at once.
build_jobs="${VQ2_BUILD_JOBS:-$(nproc)}"
# Runs a stage of the build or the tests and says at its end how long it took, in wall-clock and
# in processor time (user and system, its own and its children's):
#   timed "the normal build" cmake --build build
timed() {
  local TIMEFORMAT="[time] $1: %lR wall, %lU user + %lS system"
  shift
  time "$@"
}
