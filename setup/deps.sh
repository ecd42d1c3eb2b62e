#!/usr/bin/env bash
# Installs everything the engine needs to build, test and run.
#
#   bash setup/deps.sh && PREFIX=$(cat ~/.cache/halvorn-engine/deps/prefix-path)
#
# - Debian packages come from the machine's own apt archive.
# - SDL3, SDL3_image and SDL3_ttf (3.2.x) come from the system archive when it
#   has them (libsdl3-dev, ...). Otherwise they are built from the Debian 13
#   ("trixie") source packages into a per-user cache:
#     ${XDG_CACHE_HOME:-$HOME/.cache}/halvorn-engine/deps/<name>-<version>
#   and the ';'-separated CMAKE_PREFIX_PATH of those installs is written to
#     ${XDG_CACHE_HOME:-$HOME/.cache}/halvorn-engine/deps/prefix-path
#   (empty when the system packages are used).
#
# Idempotent: a second run only checks. Progress goes to stderr; stdout gets a
# single final line.
set -Eeuo pipefail

# Bump when the build options below change, so cached builds are redone.
readonly RECIPE=1
readonly SOURCE_SUITE=trixie

readonly DEPS_DIR="${XDG_CACHE_HOME:-$HOME/.cache}/halvorn-engine/deps"
readonly PREFIX_FILE="$DEPS_DIR/prefix-path"
readonly STAMP_NAME=".deps-stamp"

readonly FONT_SANS=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
readonly FONT_DOS=/usr/share/fonts/pc/Px_IBM_VGA8.ttf

APT_PACKAGES=(
    # toolchain
    build-essential g++ cmake ninja-build pkg-config git xz-utils
    ca-certificates dpkg-dev debian-archive-keyring python3
    # tests
    libgtest-dev libgmock-dev xvfb xauth x11-utils xdotool
    # fuzzing: clang with libFuzzer and the sanitizer runtimes
    clang-14 libclang-rt-14-dev
    # what SDL3 needs for its video / audio / input back ends
    libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev
    libxi-dev libxss-dev libxtst-dev libxkbcommon-dev libwayland-dev
    wayland-protocols libegl-dev libgl-dev libgles-dev libdrm-dev libgbm-dev
    libdecor-0-dev libasound2-dev libpulse-dev libpipewire-0.3-dev
    libudev-dev libdbus-1-dev libibus-1.0-dev
    # what SDL3_ttf and SDL3_image need
    libfreetype-dev libharfbuzz-dev libpng-dev libjpeg-dev libtiff-dev
    libwebp-dev zlib1g-dev
    # other engine libraries
    libinih-dev libbox2d-dev libsndfile1-dev
    # fonts: sans serif, and a DOS-style fixed-width TrueType font
    fonts-dejavu-core fonts-pc
)
readonly SDL_SYSTEM_PACKAGES=(libsdl3-dev libsdl3-image-dev libsdl3-ttf-dev)

# ---------------------------------------------------------------- helpers ---

STEP="starting"
HINT="re-run 'bash setup/deps.sh'"

log() { printf '[setup] %s\n' "$*" >&2; }
step() { STEP="$1"; HINT="${2:-re-run 'bash setup/deps.sh'}"; log "$STEP"; }

on_err() {
    local rc=$?
    # Report once, from the main shell only (subshells inherit the trap).
    if [[ "${BASH_SUBSHELL:-0}" -eq 0 ]]; then
        log "FAILED (exit $rc) while: $STEP"
        log "what to do: $HINT"
    fi
    exit "$rc"
}
trap on_err ERR

TMP_DIR=""
cleanup() { if [[ -n "$TMP_DIR" ]]; then rm -rf "$TMP_DIR"; fi; }
trap cleanup EXIT

# Runs "$@" as root: directly when root, else through sudo.
as_root() {
    if [[ "$(id -u)" -eq 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "root is needed for: $* (run this script as root, or install sudo)" >&2
        return 1
    fi
}

JOBS="$(nproc)"

# Runs "$@" with output appended to log file $1; on failure shows its tail.
run_logged() {
    local logfile="$1"; shift
    if ! "$@" >>"$logfile" 2>&1; then
        log "command failed: $*"
        log "log: $logfile (last 30 lines follow)"
        tail -n 30 "$logfile" >&2 || true
        return 1
    fi
}

# Prints the packages of "$@" that dpkg does not report as installed.
missing_packages() {
    local -A installed=()
    local name status
    while read -r name status; do
        [[ "$status" == installed ]] && installed["$name"]=1
    done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null || true)
    for name in "$@"; do
        [[ -n "${installed[$name]:-}" ]] || printf '%s\n' "$name"
    done
}

APT_UPDATED=0
apt_update_once() {
    if [[ "$APT_UPDATED" -eq 0 ]]; then
        step "updating apt package lists" \
             "run as root (or with sudo) and check that 'apt-get update' works"
        run_logged "$DEPS_DIR/logs/apt.log" as_root apt-get update
        APT_UPDATED=1
    fi
}

# Prints the prefix of the newest finished 3.2.x install of dependency $1.
find_stamped_prefix() {
    local name="$1" dir found=""
    for dir in "$DEPS_DIR/$name"-3.2.*; do
        [[ -f "$dir/$STAMP_NAME" ]] || continue
        grep -qx "recipe=$RECIPE" "$dir/$STAMP_NAME" || continue
        compgen -G "$dir/lib/cmake/*/*Config.cmake" >/dev/null || continue
        found+="$dir"$'\n'
    done
    [[ -n "$found" ]] || return 1
    printf '%s' "$found" | sort -V | tail -n 1
}

# --------------------------------------------- private apt for the sources ---

APT_SRC_OPTS=()

# Prints the archive URI of the running Debian release from the apt sources.
find_archive_uri() {
    local codename="" f uri
    # shellcheck disable=SC1091
    codename="$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")"
    [[ -n "$codename" ]] || return 1
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$f" ]] || continue
        uri="$(awk -v want="$codename" '
            BEGIN { RS = ""; FS = "\n" }
            {
                types = ""; uris = ""; suites = ""; enabled = "yes"
                for (i = 1; i <= NF; i++) {
                    line = $i
                    if (line ~ /^[ \t]*#/) continue
                    key = tolower(line); sub(/:.*/, "", key)
                    val = line; sub(/^[^:]*:[ \t]*/, "", val)
                    if (key == "types") types = val
                    else if (key == "uris") uris = val
                    else if (key == "suites") suites = val
                    else if (key == "enabled") enabled = tolower(val)
                }
                if (enabled == "no" || uris == "") next
                if ((" " types " ") !~ / deb(-src)? /) next
                n = split(suites, s, /[ \t]+/)
                for (j = 1; j <= n; j++) if (s[j] == want) {
                    split(uris, u, /[ \t]+/); print u[1]; exit
                }
            }' "$f")"
        if [[ -n "$uri" ]]; then printf '%s\n' "$uri"; return 0; fi
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f "$f" ]] || continue
        uri="$(awk -v want="$codename" '
            $1 == "deb" || $1 == "deb-src" {
                i = 2
                if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                if ($(i + 1) == want) { print $i; exit }
            }' "$f")"
        if [[ -n "$uri" ]]; then printf '%s\n' "$uri"; return 0; fi
    done
    return 1
}

setup_source_apt() {
    [[ ${#APT_SRC_OPTS[@]} -eq 0 ]] || return 0
    step "finding the Debian archive in the apt sources" \
         "add the Debian archive of this release to /etc/apt/sources.list(.d)"
    local uri keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    uri="$(find_archive_uri)"
    log "archive: $uri (suite $SOURCE_SUITE, sources only)"

    TMP_DIR="$(mktemp -d)"
    mkdir -p "$TMP_DIR/parts" "$TMP_DIR/lists/partial" \
             "$TMP_DIR/cache/archives/partial" "$TMP_DIR/download"
    APT_SRC_OPTS=(
        -o "Dir::Etc::sourcelist=$TMP_DIR/sources.list"
        -o "Dir::Etc::sourceparts=$TMP_DIR/parts"
        -o "Dir::State::Lists=$TMP_DIR/lists"
        -o "Dir::Cache=$TMP_DIR/cache"
    )
    if [[ "$(id -u)" -eq 0 ]]; then
        # The private folders are root-only; do not drop to the _apt user.
        APT_SRC_OPTS+=(-o "APT::Sandbox::User=root")
    fi

    step "checking the archive keyring" \
         "install the debian-archive-keyring package (apt-get install debian-archive-keyring)"
    [[ -s "$keyring" ]] || { log "missing $keyring"; false; }

    # Only sources whose index apt verified against the archive keyring are
    # ever downloaded and built: a list that fails its signature check (or
    # any other check, --error-on=any) stops the set-up here.
    step "fetching and verifying the $SOURCE_SUITE source package lists" \
         "see $DEPS_DIR/logs/apt-sources.log. A signature error means $keyring cannot verify $SOURCE_SUITE: upgrade the debian-archive-keyring package (apt-get install --only-upgrade debian-archive-keyring). Otherwise check that the machine's apt sources name a reachable Debian archive"
    : >"$DEPS_DIR/logs/apt-sources.log"
    printf 'deb-src [signed-by=%s] %s %s main\n' "$keyring" "$uri" "$SOURCE_SUITE" \
        >"$TMP_DIR/sources.list"
    run_logged "$DEPS_DIR/logs/apt-sources.log" apt-get "${APT_SRC_OPTS[@]}" --error-on=any update
}

# Prints the newest version of source package $1 in the private lists.
source_version() {
    apt-cache "${APT_SRC_OPTS[@]}" showsrc --only-source "$1" 2>/dev/null \
        | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

# ------------------------------------------------------------ SDL builds ---

# build_dep NAME LABEL SRCPKG PREFIX_PATH [cmake args...]
# Sets BUILT_PREFIX to the install prefix (reused from the cache when stamped).
BUILT_PREFIX=""
build_dep() {
    local name="$1" label="$2" srcpkg="$3" prefix_path="$4"; shift 4
    local found
    if found="$(find_stamped_prefix "$name")"; then
        log "$label: already built in $found"
        BUILT_PREFIX="$found"
        return 0
    fi

    setup_source_apt
    step "looking up source package $srcpkg in $SOURCE_SUITE" \
         "check that $SOURCE_SUITE still has source package $srcpkg"
    local debver upver
    debver="$(source_version "$srcpkg")"
    [[ -n "$debver" ]] || { log "no source package $srcpkg in $SOURCE_SUITE"; false; }
    upver="${debver#*:}"; upver="${upver%-*}"; upver="${upver%%[+~]*}"
    if [[ ! "$upver" =~ ^3\.2\.[0-9]+$ ]]; then
        log "$srcpkg is version $debver, but a 3.2.x release is needed"
        false
    fi

    local prefix="$DEPS_DIR/$name-$upver"
    local work="$DEPS_DIR/build/$name-$upver"
    local buildlog="$work/build.log"
    rm -rf "$work" "$prefix"
    mkdir -p "$work/src"
    : >"$buildlog"

    step "downloading $srcpkg $debver" \
         "check network access; see $DEPS_DIR/logs/apt-sources.log"
    local dl="$TMP_DIR/download/$srcpkg"
    mkdir -p "$dl"
    (cd "$dl" && run_logged "$DEPS_DIR/logs/apt-sources.log" \
        apt-get "${APT_SRC_OPTS[@]}" source --download-only "$srcpkg=$debver")

    step "unpacking $srcpkg $debver" "see $buildlog"
    local orig debian_tar
    orig="$(compgen -G "$dl/*.orig.tar.*" | head -n 1)"
    [[ -n "$orig" ]] || { log "no .orig tarball was downloaded for $srcpkg"; false; }
    tar -xf "$orig" --strip-components=1 -C "$work/src"
    # Debian's own fixes on top of the release (security fixes and the like).
    debian_tar="$(compgen -G "$dl/*.debian.tar.*" | head -n 1 || true)"
    if [[ -n "$debian_tar" ]]; then
        tar -xf "$debian_tar" -C "$work/src"
        local series="$work/src/debian/patches/series" patchfile
        if [[ -f "$series" ]]; then
            while read -r patchfile _; do
                [[ -z "$patchfile" || "$patchfile" == \#* ]] && continue
                echo "applying $patchfile" >>"$buildlog"
                run_logged "$buildlog" patch -d "$work/src" -p1 --forward --batch \
                    -i "$work/src/debian/patches/$patchfile"
            done <"$series"
        fi
    fi

    step "building $label $upver into $prefix" \
         "read $buildlog; fix the cause (often a missing -dev package) and re-run"
    run_logged "$buildlog" cmake -S "$work/src" -B "$work/build" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_INSTALL_LIBDIR=lib \
        -DCMAKE_PREFIX_PATH="$prefix_path" \
        -DCMAKE_INSTALL_RPATH="${prefix_path//;//lib;}${prefix_path:+/lib;}$prefix/lib" \
        "$@"
    run_logged "$buildlog" cmake --build "$work/build" --parallel "$JOBS"
    run_logged "$buildlog" cmake --install "$work/build"
    printf 'name=%s\nversion=%s\ndebian-version=%s\nrecipe=%s\n' \
        "$name" "$upver" "$debver" "$RECIPE" >"$prefix/$STAMP_NAME"
    cp -f "$buildlog" "$DEPS_DIR/logs/$name-$upver.build.log"
    rm -rf "$work"
    rmdir "$DEPS_DIR/build" 2>/dev/null || true
    log "$label $upver installed in $prefix (log: $DEPS_DIR/logs/$name-$upver.build.log)"
    BUILT_PREFIX="$prefix"
}

# ------------------------------------------------------------------- main ---

mkdir -p "$DEPS_DIR/logs"
exec 9>"$DEPS_DIR/.lock"
step "waiting for other runs of this script to finish" "remove $DEPS_DIR/.lock if no other run is active"
flock 9

step "checking installed packages" "is this a Debian machine with dpkg?"
mapfile -t MISSING < <(missing_packages "${APT_PACKAGES[@]}")

SDL_MODE=""
mapfile -t SDL_SYS_MISSING < <(missing_packages "${SDL_SYSTEM_PACKAGES[@]}")
if [[ ${#SDL_SYS_MISSING[@]} -eq 0 ]]; then
    SDL_MODE=system
elif find_stamped_prefix sdl3 >/dev/null && find_stamped_prefix sdl3-image >/dev/null \
        && find_stamped_prefix sdl3-ttf >/dev/null; then
    SDL_MODE=cache
else
    # Package lists that are there already are enough to tell; only a machine
    # that has none needs an update first.
    if ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
        apt_update_once
    fi
    step "checking whether apt has SDL3 packages" "check the machine's apt sources"
    SDL_MODE=system
    for p in "${SDL_SYSTEM_PACKAGES[@]}"; do
        apt-cache show --no-all-versions "$p" >/dev/null 2>&1 || SDL_MODE=build
    done
    if [[ "$SDL_MODE" == system ]]; then
        MISSING+=("${SDL_SYS_MISSING[@]}")
    fi
fi

if [[ ${#MISSING[@]} -eq 0 ]]; then
    log "apt packages: all installed"
else
    apt_update_once
    step "installing apt packages: ${MISSING[*]}" \
         "see $DEPS_DIR/logs/apt.log; run as root (or with sudo), check the apt sources and free disk space"
    run_logged "$DEPS_DIR/logs/apt.log" as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${MISSING[@]}"
fi

step "checking fonts" "reinstall fonts-dejavu-core and fonts-pc"
for font in "$FONT_SANS" "$FONT_DOS"; do
    [[ -f "$font" ]] || { log "missing font file $font"; false; }
done

PREFIX_PATH=""
if [[ "$SDL_MODE" == system ]]; then
    log "SDL3, SDL3_image, SDL3_ttf: using the system packages"
else
    build_dep sdl3 SDL3 libsdl3 "" \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF \
        -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF \
        -DSDL_INSTALL_DOCS=OFF -DSDL_X11=ON -DSDL_WAYLAND=ON
    SDL3_PREFIX="$BUILT_PREFIX"
    build_dep sdl3-image SDL3_image libsdl3-image "$SDL3_PREFIX" \
        -DBUILD_SHARED_LIBS=ON \
        -DSDLIMAGE_VENDORED=OFF -DSDLIMAGE_STRICT=ON -DSDLIMAGE_DEPS_SHARED=OFF \
        -DSDLIMAGE_SAMPLES=OFF -DSDLIMAGE_TESTS=OFF \
        -DSDLIMAGE_BACKEND_STB=OFF \
        -DSDLIMAGE_AVIF=OFF -DSDLIMAGE_JXL=OFF \
        -DSDLIMAGE_PNG=ON -DSDLIMAGE_PNG_SAVE=ON \
        -DSDLIMAGE_JPG=ON -DSDLIMAGE_JPG_SAVE=ON
    IMAGE_PREFIX="$BUILT_PREFIX"
    build_dep sdl3-ttf SDL3_ttf libsdl3-ttf "$SDL3_PREFIX;$IMAGE_PREFIX" \
        -DBUILD_SHARED_LIBS=ON \
        -DSDLTTF_VENDORED=OFF -DSDLTTF_STRICT=ON \
        -DSDLTTF_HARFBUZZ=ON -DSDLTTF_PLUTOSVG=OFF \
        -DSDLTTF_SAMPLES=OFF
    TTF_PREFIX="$BUILT_PREFIX"
    PREFIX_PATH="$SDL3_PREFIX;$IMAGE_PREFIX;$TTF_PREFIX"
fi

step "writing $PREFIX_FILE"
printf '%s\n' "$PREFIX_PATH" >"$PREFIX_FILE.tmp"
mv -f "$PREFIX_FILE.tmp" "$PREFIX_FILE"

STEP="done"
printf '[setup] done; CMAKE_PREFIX_PATH=%s\n' "${PREFIX_PATH:-(system packages)}"
