#!/usr/bin/env bash
# One entry point for set-up, build, registration, demo and tests (see README).
#   scripts/bc.sh setup   install missing Debian packages, build the converter, register it
#   scripts/bc.sh demo    setup, then convert the bundled sample
#   scripts/bc.sh test    setup, then every test: the plain build and the sanitizer build
#                         (AddressSanitizer + UndefinedBehaviorSanitizer, which also holds the
#                         fuzz targets), each compiled once with clang, through ccache
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BC_BUILD_DIR:-$ROOT/build}"
JOBS="${BC_JOBS:-$(nproc)}"

PACKAGES=(build-essential cmake pkg-config libxml2-dev libfreetype-dev libpng-dev zlib1g-dev
          libjpeg62-turbo-dev libcairo2-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
          fonts-symbola fonts-droid-fallback fonts-opensymbol fonts-crosextra-carlito
          fonts-crosextra-caladea fonts-urw-base35 nettle-dev libmp3lame-dev
          libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev nodejs npm
          python3-numpy python3-pil ccache ninja-build lld libgtk-3-dev xvfb xauth xdg-user-dirs locales)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # nodejs may come from another repository that already bundles npm.
  if command -v npm >/dev/null 2>&1; then
    missing=("${missing[@]/npm}")
  fi
  local need=()
  for p in "${missing[@]}"; do [ -n "$p" ] && need+=("$p"); done
  if [ ${#need[@]} -gt 0 ]; then
    echo "Installing: ${need[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
  fi
}

configure() { # configure DIR [cmake args...]
  local dir="$1"; shift
  local first=()
  # clang compiles this tree in about two thirds of gcc's time, and the sanitizer build needs
  # it anyway; a folder an older set-up configured with gcc starts afresh.
  if [ -f "$dir/CMakeCache.txt" ] && command -v clang++ >/dev/null 2>&1 &&
     ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  # An older set-up's cache kept CMake's own -g after ours (full debug information, a third
  # slower to compile): put back the flags the project sets.
  if [ -f "$dir/CMakeCache.txt" ] &&
     grep -q '^CMAKE_CXX_FLAGS_RELWITHDEBINFO:STRING=-O2 -g1 -DNDEBUG -O2 -g -DNDEBUG$' "$dir/CMakeCache.txt"; then
    first+=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
  fi
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    if command -v ninja >/dev/null 2>&1; then first+=(-G Ninja); fi
    if command -v clang++ >/dev/null 2>&1; then
      first+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    fi
  fi
  cmake -S "$ROOT" -B "$dir" "${first[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

build() { # build DIR [TARGET...]: everything, or the targets named
  local dir="$1"; shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$dir" -j "$JOBS" "${targets[@]}"
}

# What converting a presentation needs: the command-line host (which pulls in the add-in
# component), the registration tool and the compiler component.
DEMO_TARGETS=(brindlecast bcregsvr tarnquill)

register() { # register DIR: every in-process component of the build
  # The main build is registered for every user of the machine (the machine's registry, which
  # root owns), and for this user too, so that an older registration of the user's own, which
  # would take precedence, names this build. Other builds (the sanitizer build of the tests), and
  # every build of a user who is not root, are registered for this user only.
  local dir="$1" regsvr="$1/bin/bcregsvr" everyone=0 lib
  [ -x "$regsvr" ] || return 0
  if [ "$dir" = "$BUILD" ]; then
    if [ "$(id -u)" -eq 0 ]; then
      everyone=1
    else
      echo "Registering the components for $(id -un) only: as root, scripts/bc.sh setup registers them for every user."
    fi
  fi
  if [ "$everyone" = 1 ]; then
    # Other users load the components from this build: every folder above it must let them in.
    local up="$dir/lib"
    while [ "$up" != "/" ] && [ -n "$up" ]; do
      if [ -n "$(find "$up" -maxdepth 0 ! -perm -o+x 2>/dev/null)" ]; then
        echo "Note: other users cannot enter $up, so only root can convert; clone the project where all can read it."
        break
      fi
      up="$(dirname "$up")"
    done
  fi
  for lib in "$dir"/lib/libtarnquill.so "$dir"/lib/libbrindlecast_addin.so; do
    [ -f "$lib" ] || continue
    if [ "$everyone" = 1 ]; then
      "$regsvr" --all-users "$lib"
    fi
    "$regsvr" "$lib"
  done
  return 0
}

install_desktop_entry() { # install_desktop_entry DIR: file managers offer "brindlecast --gui" on a .ppt
  local dir="$1" apps program
  [ -x "$dir/bin/brindlecast" ] || return 0
  if [ "$(id -u)" -eq 0 ]; then
    apps=/usr/local/share/applications
  else
    apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
  fi
  mkdir -p "$apps"
  # The program's path in double quotes, escaped as the entry's Exec key takes it: within the
  # quotes \ " ` $ get a backslash, which the key's own escaping doubles; % is doubled.
  program=$(printf '%s' "$dir/bin/brindlecast" | sed -e 's/[\\"`$]/\\\\&/g' -e 's/%/%%/g')
  {
    echo "[Desktop Entry]"
    echo "Type=Application"
    echo "Name=Brindlecast"
    echo "GenericName=Flash movie publisher"
    echo "Comment=Publish a PowerPoint 97-2003 presentation as a Flash movie"
    echo "Exec=\"$program\" --gui %f"
    echo "Icon=x-office-presentation"
    echo "Terminal=false"
    echo "MimeType=application/vnd.ms-powerpoint;"
    echo "Categories=Office;Presentation;"
    echo "StartupWMClass=brindlecast"
  } > "$apps/brindlecast.desktop"
  if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$apps" || true
  fi
  return 0
}

setup() {
  install_packages
  configure "$BUILD"
  build "$BUILD" "${DEMO_TARGETS[@]}"
  register "$BUILD"
  install_desktop_entry "$BUILD"
}

# The independent movie checker the compiler tests read their movies back with; installed
# here, so that no test needs the network.
install_checker() { # install_checker DIR
  local dir="$1"
  mkdir -p "$dir"
  cp "$ROOT/tests/compiler/tarnquill/swfsummary.mjs" "$dir/"
  [ -f "$dir/node_modules/swf-parser/package.json" ] && return 0
  if ! npm install --prefix "$dir" --no-audit --no-fund --loglevel=error swf-parser@0.14.1 \
       >"$dir/npm.log" 2>&1; then
    echo "Could not install the movie checker swf-parser with npm (see $dir/npm.log)" >&2
    return 1
  fi
}

run_ctest() { # run_ctest DIR
  (cd "$1" && ctest --output-on-failure -j "$JOBS" --timeout 600)
}

case "${1:-}" in
  setup) setup ;;
  demo)
    setup
    out="$BUILD/demo"
    mkdir -p "$out"
    "$BUILD/bin/brindlecast" "$ROOT/examples/sample.ppt" -o "$out/sample.swf" --yes
    echo "Converted examples/sample.ppt into $out/sample.swf"
    ;;
  test)
    install_packages
    configure "$BUILD"
    build "$BUILD"
    register "$BUILD"
    install_checker "$BUILD/node-tools"
    # Tests keep their own registry so they never touch the user's; it goes when the run ends.
    test_registry="$(mktemp -d)"
    trap 'rm -rf "$test_registry"' EXIT
    export BRINDLECAST_REGISTRY="$test_registry/registry"
    status=0
    "$ROOT/scripts/check-include-order.py" || status=1
    # The movie player beside the project installs itself on first use; do that once here,
    # not in several tests at the same time.
    swfshot="$ROOT/../shared/tools/swfshot/swfshot"
    if [ -x "$swfshot" ]; then
      echo "== Preparing the movie player =="
      "$swfshot" --check /dev/null >/dev/null 2>&1 || true
    fi
    if [ "${BC_SKIP_SANITIZERS:-0}" != 1 ]; then
      echo "== Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer, fuzz targets) =="
      configure "$BUILD-asan" -DBC_SANITIZE=ON -DBC_FUZZ=ON -DBC_BENCHMARKS=OFF
      build "$BUILD-asan"
      if [ "${BC_SKIP_FUZZ:-0}" != 1 ]; then
        # A fixed number of inputs from the seeds alone, in the order of a fixed seed: every
        # machine runs the same inputs, so what passes here passes there. Long exploring runs
        # are fuzz/run.sh's own (see fuzz/README.md).
        echo "== Fuzzing the file readers (${BC_FUZZ_RUNS:-2000} inputs a target, seed ${BC_FUZZ_SEED:-1}) =="
        FUZZ_BUILD_DIR="$BUILD-asan" FUZZ_SEED="${BC_FUZZ_SEED:-1}" FUZZ_JOBS="$JOBS" \
          "$ROOT/fuzz/run.sh" --runs "${BC_FUZZ_RUNS:-2000}" || status=1
      fi
      echo "== Tests, sanitizer build =="
      register "$BUILD-asan"
      ln -sfn "$BUILD/node-tools" "$BUILD-asan/node-tools"
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:intercept_tls_get_addr=0" run_ctest "$BUILD-asan" || status=1
    fi
    # The plain build's summary closes the run.
    echo "== Tests =="
    register "$BUILD"
    run_ctest "$BUILD" || status=1
    exit $status
    ;;
  *) echo "usage: scripts/bc.sh setup|demo|test" >&2; exit 2 ;;
esac
