# Shared by the project's shell scripts: packages, builds and Wine prefixes. Source it from bash.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
wine_dir=$root/build/wine

build_packages=(cmake ninja-build clang-19 lld-19 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest
                wine wine64 wine64-tools libwine-dev fonts-wine libgnutls30 util-linux)
check_packages=(clang-format-19 xvfb xauth mount e2fsprogs xdotool x11-apps x11-utils imagemagick)
tidy_packages=(clang-tidy-19)

# need_packages NAME...: installs those of the Debian packages that are missing.
need_packages() {
  local missing=() installed name sudo=()
  installed=$(dpkg-query -W -f='${db:Status-Abbrev}${Package}\n' "$@" 2>/dev/null || true)
  for name in "$@"; do
    grep -qxF "ii $name" <<<"$installed" || missing+=("$name")
  done
  [ ${#missing[@]} -gt 0 ] || return 0

  echo "Installing missing packages: ${missing[*]}" >&2
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -qq -y --no-install-recommends "${missing[@]}" >&2
}

# build PRESET [TARGET...]: configures the preset the first time, then builds.
build() {
  local preset=$1
  shift
  [ -f "$root/build/$preset/build.ninja" ] || (cd "$root" && cmake --preset "$preset" --log-level=WARNING)
  cmake --build "$root/build/$preset" ${1:+--target "$@"}
}

# steady_layout SCRIPT [ARG...]: runs the calling bash script again, unless it already runs so, with the address space
# of it and of every program it starts laid out the same way each time. With the layout randomised, about one start of
# a Wine program in 4,000 fails before the program runs (status 1, nothing printed; Wine's own error is "failed to map
# the shared user data"); in 30,000 starts without randomisation none did. Where the system refuses, nothing changes.
steady_layout() {
  local personality no_randomise=0x0040000
  personality=$(cat /proc/self/personality 2>/dev/null) || return 0
  ((0x$personality & no_randomise)) && return 0
  setarch "$(uname -m)" --addr-no-randomize true 2>/dev/null || return 0
  exec setarch "$(uname -m)" --addr-no-randomize "$BASH" "$@"
}

# use_prefix DIR: points Wine at one of the project's prefixes. With its debugger on, Wine lets a
# crashed program exit with 0.
use_prefix() {
  export WINEPREFIX=$1 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="winemenubuilder.exe,winedbg.exe=d"
  export LC_ALL=${ORN_LOCALE:-C.UTF-8}
}

# make_template DIR: a new prefix there, set up as all tests expect. False when a step fails.
make_template() {
  WINEPREFIX=$1 wineserver -k 2>/dev/null || true
  WINEPREFIX=$1 wineserver -w
  rm -rf "$1"
  use_prefix "$1"
  WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d" wine wineboot -i &&
    wine winecfg -v win10 &&
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11,null /f &&
    wineserver -w
}

# Makes the prefix from which all others are cloned, once. Wine's first start in a new prefix has been seen to fail
# as it exits (an assertion of the dynamic loader, status 127), so a failed start is tried once more from scratch.
need_template_prefix() {
  local template=$wine_dir/template
  [ ! -f "$template/.ready" ] || return 0
  mkdir -p "$wine_dir"
  (
    flock 9
    [ ! -f "$template/.ready" ] || exit 0
    echo "Preparing a Wine prefix in build/wine" >&2
    unset DISPLAY ORN_LOCALE
    {
      make_template "$template" || {
        echo "Preparing the prefix failed with status $?; once more" >&2
        make_template "$template"
      }
    } >"$wine_dir/template.log" 2>&1 </dev/null 9>&- || {
      echo "Preparing a Wine prefix failed; build/wine/template.log tells why" >&2
      exit 1
    }
    # Wine links Documents, Desktop and the like to the real home folder.
    find "$template/drive_c/users" -type l -exec sh -c 'rm "$1" && mkdir "$1"' - {} \;
    touch "$template/.ready"
  ) 9>"$wine_dir/template.lock"
}

# clone_prefix DIR: a copy of the template that shares its large, unchanging files.
clone_prefix() {
  local template=$wine_dir/template copy=$1.new
  rm -rf "$copy"
  mkdir -p "$copy"
  cp -a "$template"/{dosdevices,*.reg,.update-timestamp} "$copy"
  cp -al "$template/drive_c" "$copy"
  cp --remove-destination "$template"/drive_c/windows/*.ini "$copy/drive_c/windows"
  mv "$copy" "$1"
}

# start_prefix DIR: uses the prefix, cloning and booting it when needed. Its server stays up for a
# while after the last program, so that the next one starts at once. Wine's services are started
# here because they would otherwise inherit, and hold open, the first program's output.
start_prefix() {
  need_template_prefix
  [ -d "$1" ] || clone_prefix "$1"
  use_prefix "$1"
  if wineserver -p30 2>/dev/null; then
    # Wine asks for a second try when it met its server's files half written.
    wine wineboot >/dev/null 2>&1 </dev/null || {
      echo "start_prefix: wineboot failed with status $? in $1; trying once more" >&2
      wine wineboot >/dev/null 2>&1 </dev/null
    }
  fi
}

# start_test_prefix POOL: takes the first prefix of the pool that no other test holds, and starts it; its path is then
# in test_prefix. The hold is a lock on descriptor 8, which lasts until the caller ends; give programs that may outlive
# the caller 8>&-.
start_test_prefix() {
  local slot
  mkdir -p "$wine_dir"
  for ((slot = 0; ; slot++)); do
    exec 8>"$wine_dir/$1-$slot.lock"
    if flock -n 8; then break; fi
  done
  test_prefix=$wine_dir/$1-$slot
  start_prefix "$test_prefix" 8>&-
}

# remove_prefix DIR: ends the prefix's programs and deletes it.
remove_prefix() {
  [ -d "$1" ] || return 0
  WINEPREFIX=$1 wineserver -k 2>/dev/null || true
  WINEPREFIX=$1 wineserver -w
  rm -rf "$1"
}
