# The test bed a program of a test runs on (tools/winebed.sh): the one CTest gave the test as its
# "displays" resource, else bed 0. Sourced by the wrappers that run Windows programs.
#   lathe_bed_env BUILD_DIR   prints the path of that bed's environment file
lathe_bed_env() {
  local id=0
  if [[ ${CTEST_RESOURCE_GROUP_0_DISPLAYS:-} =~ id:([0-9]+) ]]; then id=${BASH_REMATCH[1]}; fi
  if [ "$id" = 0 ]; then echo "$1/winebed.env"; else echo "$1/winebed-bed$id.env"; fi
}
