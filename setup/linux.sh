# The Linux recipe: the Debian packages the engine builds, tests and runs
# with; SDL3, SDL3_image and SDL3_ttf (3.2.x), from the system archive when
# it has them (libsdl3-dev, ...), else built from the $SOURCE_SUITE source
# packages into
#   $DEPS_DIR/<name>-<version>
# and inih, always built from its $SOURCE_SUITE source package into
#   $DEPS_DIR/inih-<version>
# so that both platforms read settings files with the same release of it
# (Debian 12's release cannot be had for Windows).
# Sourced by deps.sh after common.sh, not run.

# Bump when the build options below change, so cached builds are redone.
readonly LINUX_RECIPE=1

readonly FONT_SANS=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
readonly FONT_DOS=/usr/share/fonts/pc/Px_IBM_VGA8.ttf

LINUX_PACKAGES=(
    # toolchain
    build-essential g++ cmake ninja-build pkg-config git xz-utils
    ca-certificates curl dpkg-dev debian-archive-keyring python3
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
    libbox2d-dev libsndfile1-dev
    # fonts: sans serif, and a DOS-style fixed-width TrueType font
    fonts-dejavu-core fonts-pc
)
readonly SDL_SYSTEM_PACKAGES=(libsdl3-dev libsdl3-image-dev libsdl3-ttf-dev)

# Prints the prefix of the newest finished 3.2.x install of dependency $1.
find_stamped_prefix() {
    local name="$1" dir found=""
    for dir in "$DEPS_DIR/$name"-3.2.*; do
        [[ -f "$dir/$STAMP_NAME" ]] || continue
        grep -qx "recipe=$LINUX_RECIPE" "$dir/$STAMP_NAME" || continue
        compgen -G "$dir/lib/cmake/*/*Config.cmake" >/dev/null || continue
        found+="$dir"$'\n'
    done
    [[ -n "$found" ]] || return 1
    printf '%s' "$found" | sort -V | tail -n 1
}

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
    debver="$(source_version_in "$srcpkg" "$SOURCE_SUITE")"
    [[ -n "$debver" ]] || { log "no source package $srcpkg in $SOURCE_SUITE"; false; }
    upver="$(upstream_version "$debver")"
    if [[ ! "$upver" =~ ^3\.2\.[0-9]+$ ]]; then
        log "$srcpkg is version $debver, but a 3.2.x release is needed"
        false
    fi

    local prefix="$DEPS_DIR/$name-$upver"
    local work="$DEPS_DIR/build/$name-$upver"
    local buildlog="$work.build.log"
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    : >"$buildlog"
    fetch_source "$srcpkg" "$debver" "$work/src" "$buildlog"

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
        "$name" "$upver" "$debver" "$LINUX_RECIPE" >"$prefix/$STAMP_NAME"
    mv -f "$buildlog" "$DEPS_DIR/logs/$name-$upver.build.log"
    rm -rf "$work"
    rmdir "$DEPS_DIR/build" 2>/dev/null || true
    log "$label $upver installed in $prefix (log: $DEPS_DIR/logs/$name-$upver.build.log)"
    BUILT_PREFIX="$prefix"
}

# Builds inih from $SOURCE_SUITE into the cache, once; sets INIH_PREFIX and
# INIH_SOURCE_VERSION.
INIH_PREFIX=""
INIH_SOURCE_VERSION=""
linux_inih() {
    local dir
    for dir in "$DEPS_DIR"/inih-*; do
        [[ -f "$dir/$STAMP_NAME" ]] && grep -qx "recipe=$LINUX_RECIPE" "$dir/$STAMP_NAME" || continue
        INIH_PREFIX="$dir"
        INIH_SOURCE_VERSION="$(sed -n 's/^debian-version=//p' "$dir/$STAMP_NAME")"
        log "inih: already built in $dir"
        return 0
    done
    setup_source_apt
    local debver upver
    debver="$(source_version_in libinih "$SOURCE_SUITE")"
    [[ -n "$debver" ]] || { log "no source package libinih in $SOURCE_SUITE"; false; }
    upver="$(upstream_version "$debver")"
    local prefix="$DEPS_DIR/inih-$upver" work="$DEPS_DIR/build/inih-$upver"
    local buildlog="$DEPS_DIR/logs/inih-$upver.build.log"
    rm -rf "$work" "$prefix"
    : >"$buildlog"
    fetch_source libinih "$debver" "$work/src" "$buildlog"
    step "building inih $upver into $prefix" "read $buildlog; fix the cause and re-run"
    build_inih "$work/src" "$prefix" gcc ar "$upver" "$buildlog"
    printf 'name=inih\nversion=%s\ndebian-version=%s\nrecipe=%s\n' \
        "$upver" "$debver" "$LINUX_RECIPE" >"$prefix/$STAMP_NAME"
    rm -rf "$work"
    rmdir "$DEPS_DIR/build" 2>/dev/null || true
    log "inih $upver installed in $prefix"
    INIH_PREFIX="$prefix"
    INIH_SOURCE_VERSION="$debver"
}

# Installs the Linux packages, SDL and inih; sets LINUX_PREFIX_PATH, the
# ';'-separated CMAKE_PREFIX_PATH of the SDL installs (none with the system
# packages) and inih, and SDL_SOURCE_VERSIONS[name] to the Debian source
# version of each SDL library.
LINUX_PREFIX_PATH=""
declare -A SDL_SOURCE_VERSIONS=()
linux_setup() {
    step "checking installed packages" "is this a Debian machine with dpkg?"
    local packages=("${LINUX_PACKAGES[@]}")

    local sdl_mode="" sdl_missing p
    mapfile -t sdl_missing < <(missing_packages "${SDL_SYSTEM_PACKAGES[@]}")
    if [[ ${#sdl_missing[@]} -eq 0 ]]; then
        sdl_mode=system
    elif find_stamped_prefix sdl3 >/dev/null && find_stamped_prefix sdl3-image >/dev/null \
            && find_stamped_prefix sdl3-ttf >/dev/null; then
        sdl_mode=cache
    else
        # Package lists that are there already are enough to tell; only a
        # machine that has none needs an update first.
        if ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
            apt_update_once
        fi
        step "checking whether apt has SDL3 packages" "check the machine's apt sources"
        sdl_mode=system
        for p in "${SDL_SYSTEM_PACKAGES[@]}"; do
            apt-cache show --no-all-versions "$p" >/dev/null 2>&1 || sdl_mode=build
        done
        if [[ "$sdl_mode" == system ]]; then
            packages+=("${sdl_missing[@]}")
        fi
    fi

    install_packages "${packages[@]}"
    log "Linux packages: all installed"

    step "checking fonts" "reinstall fonts-dejavu-core and fonts-pc"
    local font
    for font in "$FONT_SANS" "$FONT_DOS"; do
        [[ -f "$font" ]] || { log "missing font file $font"; false; }
    done

    linux_inih
    if [[ "$sdl_mode" == system ]]; then
        log "SDL3, SDL3_image, SDL3_ttf: using the system packages"
        SDL_SOURCE_VERSIONS[sdl3]="$(installed_source_version libsdl3-dev)"
        SDL_SOURCE_VERSIONS[sdl3-image]="$(installed_source_version libsdl3-image-dev)"
        SDL_SOURCE_VERSIONS[sdl3-ttf]="$(installed_source_version libsdl3-ttf-dev)"
        LINUX_PREFIX_PATH="$INIH_PREFIX"
        return 0
    fi
    build_dep sdl3 SDL3 libsdl3 "" \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF \
        -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF \
        -DSDL_INSTALL_DOCS=OFF -DSDL_X11=ON -DSDL_WAYLAND=ON
    local sdl3_prefix="$BUILT_PREFIX"
    build_dep sdl3-image SDL3_image libsdl3-image "$sdl3_prefix" \
        -DBUILD_SHARED_LIBS=ON \
        -DSDLIMAGE_VENDORED=OFF -DSDLIMAGE_STRICT=ON -DSDLIMAGE_DEPS_SHARED=OFF \
        -DSDLIMAGE_SAMPLES=OFF -DSDLIMAGE_TESTS=OFF \
        -DSDLIMAGE_BACKEND_STB=OFF \
        -DSDLIMAGE_AVIF=OFF -DSDLIMAGE_JXL=OFF \
        -DSDLIMAGE_PNG=ON -DSDLIMAGE_PNG_SAVE=ON \
        -DSDLIMAGE_JPG=ON -DSDLIMAGE_JPG_SAVE=ON
    local image_prefix="$BUILT_PREFIX"
    build_dep sdl3-ttf SDL3_ttf libsdl3-ttf "$sdl3_prefix;$image_prefix" \
        -DBUILD_SHARED_LIBS=ON \
        -DSDLTTF_VENDORED=OFF -DSDLTTF_STRICT=ON \
        -DSDLTTF_HARFBUZZ=ON -DSDLTTF_PLUTOSVG=OFF \
        -DSDLTTF_SAMPLES=OFF
    local ttf_prefix="$BUILT_PREFIX"
    for p in "$sdl3_prefix" "$image_prefix" "$ttf_prefix"; do
        SDL_SOURCE_VERSIONS["$(sed -n 's/^name=//p' "$p/$STAMP_NAME")"]="$(sed -n 's/^debian-version=//p' "$p/$STAMP_NAME")"
    done
    LINUX_PREFIX_PATH="$sdl3_prefix;$image_prefix;$ttf_prefix;$INIH_PREFIX"
}
