# Shared by the project's scripts: installing Debian packages and building.

jobs=2

# apt_install PACKAGE...: installs the packages that are missing.
apt_install() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

install_native_packages() {
  apt_install g++ cmake ninja-build pkg-config libjsoncpp-dev libgtest-dev libbenchmark-dev binutils \
    qemu-user clang-format python3 git locales libboost-dev python3-websockets chromium fonts-dejavu-core \
    nodejs npm libstb-dev
  install_latin1_locale
}

# install_typescript BUILD_DIR: the TypeScript compiler that checks the
# client library's declarations, from the npm registry, at the version that
# tests/typescript/package-lock.json pins, into BUILD_DIR/typescript.
install_typescript() {
  local into=$1/typescript
  mkdir -p "$into"
  if ! cmp -s "$root/tests/typescript/package-lock.json" "$into/package-lock.json" \
      || [ ! -x "$into/node_modules/.bin/tsc" ]; then
    cp "$root/tests/typescript/package.json" "$root/tests/typescript/package-lock.json" "$into/"
    (cd "$into" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

# The Western code-page test needs a Latin-1 locale, which Debian does not
# generate by default: generate en_US.ISO-8859-1 once.
install_latin1_locale() {
  locale -a 2>/dev/null | grep -qix 'en_US\.iso88591' && return
  echo "generating the locale en_US.ISO-8859-1"
  localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1
}

# source_files: the repository's C++ files, one path a line: those git tracks
# or would track (build folders are ignored); without a usable git, every
# .cpp and .h outside build folders and hidden ones.
source_files() {
  local listed
  if listed=$(git -C "$root" ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' 2>/dev/null); then
    while read -r file; do [ -n "$file" ] && [ -f "$root/$file" ] && echo "$root/$file"; done <<<"$listed"
  else
    find "$root" \( -path "$root/build*" -o -path "$root/.*" \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort
  fi
}

# check_format [--fix]: fails, naming the files, when a C++ file of the
# repository is not formatted as .clang-format says. --fix formats them
# instead.
check_format() {
  local files
  mapfile -t files < <(source_files)
  if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
    return
  fi
  if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "check-format: files above are not formatted; scripts/check-format --fix formats them" >&2
    return 1
  fi
  echo "check-format: ${#files[@]} files formatted"
}

# check_sources: the checks that need no build: format and include rules.
check_sources() {
  check_format
  python3 "$root/scripts/check-includes" "$root"
}

# build_and_test BUILD_DIR CMAKE_ARGS...: configures, builds and runs CTest.
build_and_test() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
  show_test_notes "$dir"
}

# show_test_notes BUILD_DIR: the lines that tests mark "[   NOTE   ]" for the
# run's log (such as the Base64 paths this processor could not run), which
# CTest keeps only in its log when the tests pass.
show_test_notes() {
  grep -h '^\[   NOTE   \]' "$1/Testing/Temporary/LastTest.log" 2>/dev/null || true
}

# check_naming BUILD_DIR [--fix] [FILE...]: checks the names declared in the
# repository's C++ files (or in the FILEs and the headers they include)
# against the scheme at the top of .clang-tidy, with clang-tidy's
# readability-identifier-naming, through the compilation database of
# BUILD_DIR (configured there first if it has none). Names each violation
# once and fails when there is one. --fix renames instead, every use
# included, in the files that database compiles. Files it does not compile
# (the Windows ones, fuzz/) are neither checked nor renamed.
check_naming() {
  local dir=$1 fix=
  shift
  if [ "${1:-}" = --fix ]; then
    fix=--fix
    shift
  fi
  [ -f "$dir/compile_commands.json" ] || cmake -S "$root" -B "$dir" -G Ninja >/dev/null
  # The folders whose includes scripts/check-includes rules: those with a
  # DEPS file. contract/ is among them; its own .clang-tidy exempts it.
  local folders
  folders=$(cd "$root" && ls -d -- */DEPS | cut -d/ -f1 | paste -sd'|')
  local only="^$root/($folders)/"
  if [ -n "$fix" ]; then
    run-clang-tidy -p "$dir" -j "$jobs" -quiet -fix -header-filter="$only" "$only" >/dev/null
    return
  fi
  local files report
  if [ $# -gt 0 ]; then
    files=()
    for file in "$@"; do files+=("$(realpath "$file")"); done
  else
    mapfile -t files < <(/usr/bin/python3 -c '
import json, re, sys
only = re.compile(sys.argv[2])
for entry in json.load(open(sys.argv[1])):
    if only.match(entry["file"]):
        print(entry["file"])' "$dir/compile_commands.json" "$only" | sort -u)
  fi
  report=$(printf '%s\n' "${files[@]}" |
    xargs -P "$jobs" -n 4 clang-tidy -p "$dir" --quiet --header-filter="$only" 2>/dev/null |
    grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sed "s#^$root/##" | sort -u || true)
  if [ -n "$report" ]; then
    echo "$report"
    echo "check-naming: $(wc -l <<<"$report") names break the scheme at the top of .clang-tidy" >&2
    return 1
  fi
  echo "check-naming: the names in ${#files[@]} files follow .clang-tidy"
}
