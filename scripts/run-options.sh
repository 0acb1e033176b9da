# Sourced by scripts/run.sh and by the checks of the test command: the configuration the run
# command builds, so that the test command proves the same one.
zar_run_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAR_BUILD_TESTS=OFF -DZAR_BUILD_BENCH=OFF)
