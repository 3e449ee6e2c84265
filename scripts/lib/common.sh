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
  # A Node.js installed from elsewhere (NodeSource's nodejs) carries its own
  # npm and conflicts with Debian's: ask for npm only when there is none.
  local npm=npm
  command -v npm >/dev/null && npm=
  apt_install g++ cmake ninja-build pkg-config libjsoncpp-dev libgtest-dev libbenchmark-dev binutils \
    qemu-user clang-format python3 git locales libboost-dev python3-websockets chromium fonts-dejavu-core \
    nodejs $npm libstb-dev clang-tidy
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

# check_naming BUILD_DIR [FILE...]: checks the names declared in the C++
# files that BUILD_DIR's compilation database compiles in the folders with a
# DEPS file (or in the FILEs alone), and in the headers they include, against
# the scheme at the top of .clang-tidy, with clang-tidy's
# readability-identifier-naming. BUILD_DIR is configured first if it has no
# database. Names each violation once and fails when there is one, or when a
# FILE is not in the database (it would be checked without its flags).
check_naming() {
  local dir=$1
  shift
  if ! command -v clang-tidy >/dev/null; then
    echo "check-naming: clang-tidy is missing (Debian: clang-tidy)" >&2
    return 1
  fi
  [ -f "$dir/compile_commands.json" ] || cmake -S "$root" -B "$dir" -G Ninja >/dev/null
  # contract/ is among the folders; its own .clang-tidy exempts it.
  local folders only list files report
  folders=$(cd "$root" && ls -d -- */DEPS | cut -d/ -f1 | paste -sd'|')
  only="^$root/($folders)/"
  list=$(/usr/bin/python3 - "$dir/compile_commands.json" "$only" "$@" <<'EOF'
import json, os, re, sys
database, only = sys.argv[1], re.compile(sys.argv[2])
wanted = [os.path.realpath(f) for f in sys.argv[3:]]
compiled = {os.path.realpath(os.path.join(e["directory"], e["file"]))
            for e in json.load(open(database))}
missing = [f for f in wanted if f not in compiled]
if missing:
    sys.exit("check-naming: " + database + " does not compile " + " ".join(missing))
entry = json.load(open(database))[0]
print(entry["arguments"][0] if "arguments" in entry else entry["command"].split()[0])
print("\n".join(sorted(wanted or (f for f in compiled if only.match(f)))))
EOF
  )
  mapfile -t files <<<"$list"
  # clang finds its own C++ library, but not a cross compiler's: hand it the
  # C++ headers of the compiler the database names (the Windows build's).
  local cxx=${files[0]} extra
  files=("${files[@]:1}")
  mapfile -t extra < <("$cxx" -xc++ -E -v /dev/null 2>&1 |
    sed -n '/search starts here:/,/End of search/p' | grep '/c++' | sed 's/^ */--extra-arg=-isystem/')
  # clang-tidy exits 1 on any finding, which xargs reports as 123; 124 and
  # above mean that a run was killed or could not start.
  local output status=0
  output=$(printf '%s\n' "${files[@]}" |
    xargs -P "$jobs" -n 4 clang-tidy -p "$dir" --quiet --header-filter="$only" "${extra[@]}" 2>/dev/null) ||
    status=$?
  if [ "$status" -ge 124 ]; then
    echo "check-naming: clang-tidy did not finish (xargs status $status)" >&2
    return 1
  fi
  report=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' <<<"$output" | sed "s#^$root/##" | sort -u || true)
  if [ -n "$report" ]; then
    echo "$report"
    echo "check-naming: $(wc -l <<<"$report") names break the scheme at the top of .clang-tidy" >&2
    return 1
  fi
  echo "check-naming: the names in ${#files[@]} files follow .clang-tidy"
}
