# The release archives: CPack packs what the install rules of
# cmake/Packaging.cmake name. Sourced after common.sh and windows.sh.

dist_dir() { echo "$root/dist"; }

# install_package_tools: dpkg-shlibdeps, which finds what the .deb depends on.
install_package_tools() {
  apt_install dpkg-dev
}

# package_tree BUILD_DIR: builds the deliverables of a configured build
# folder and packs them into dist/ with the generators it is configured for.
package_tree() {
  local dir=$1
  cmake --build "$dir" -j "$jobs" --target Harbex Pellory Tamsel
  cpack --config "$dir/CPackConfig.cmake" -B "$dir/cpack" -D CPACK_OUTPUT_FILE_PREFIX="$(dist_dir)"
}

# test_packages: unpacks each archive of dist/ into an empty folder and
# checks the bridge from there, the zip under Wine (with the Windows test
# build's harbex_runner and Wine prefix).
test_packages() {
  local windows=$root/build-windows
  cmake --build "$windows" -j "$jobs" --target harbex_runner
  /usr/bin/python3 "$root/tests/package_test.py" "$(dist_dir)" "$windows/bin/harbex_runner.exe" \
    /usr/lib/wine/wine64 "$windows/wine"
}
