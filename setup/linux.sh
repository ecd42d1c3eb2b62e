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
readonly SDL_VERSION_RE='^3\.2\.[0-9]+$'


# Prints the prefix of the newest finished install of dependency $1 whose
# version matches the regular expression $2.
find_stamped_prefix() {
    local name="$1" version_re="$2" dir stamp version found=""
    for dir in "$DEPS_DIR/$name"-[0-9]*; do
        stamp="$(stamp_file linux "$dir" "$name")"
        [[ -f "$stamp" ]] || continue
        [[ "$(stamp_value "$stamp" recipe)" == "$LINUX_RECIPE" ]] || continue
        version="$(stamp_value "$stamp" version)"
        [[ "$version" =~ $version_re ]] || continue
        found+="$dir"$'\n'
    done
    [[ -n "$found" ]] || return 1
    printf '%s' "$found" | sort -V | tail -n 1
}

# What build_dep builds Linux libraries with: the host's tools, and run paths
# to the libraries they link.
linux_build_tools() {  # PREFIX PREFIX_PATH
    local prefix="$1" prefix_path="$2"
    BUILD_RECIPE="$LINUX_RECIPE"
    BUILD_ENV=()
    BUILD_CMAKE_ARGS=(-DCMAKE_INSTALL_RPATH="${prefix_path//;//lib;}${prefix_path:+/lib;}$prefix/lib")
    BUILD_CONFIGURE_ARGS=()
    BUILD_CC=gcc
    BUILD_AR=ar
}

# linux_dep NAME SRCPKG VERSION_RE KIND PREFIX_PATH [options...]
# Builds the source package SRCPKG of $SOURCE_SUITE, whose upstream version
# must match VERSION_RE, into $DEPS_DIR/NAME-<version> (build_dep). Sets
# BUILT_PREFIX to the install prefix and BUILT_VERSION to the Debian source
# version; a finished install of a matching version is reused without asking
# the archive.
BUILT_PREFIX=""
BUILT_VERSION=""
linux_dep() {
    local name="$1" srcpkg="$2" version_re="$3" kind="$4" prefix_path="$5"; shift 5
    local found
    if found="$(find_stamped_prefix "$name" "$version_re")"; then
        log "linux $name: already built in $found"
        BUILT_PREFIX="$found"
        BUILT_VERSION="$(stamp_value "$(stamp_file linux "$found" "$name")" debian-version)"
        return 0
    fi

    setup_source_apt
    step "looking up source package $srcpkg in $SOURCE_SUITE" \
         "check that $SOURCE_SUITE still has source package $srcpkg"
    local debver upver
    debver="$(source_version_in "$srcpkg" "$SOURCE_SUITE")"
    [[ -n "$debver" ]] || { log "no source package $srcpkg in $SOURCE_SUITE"; false; }
    upver="$(upstream_version "$debver")"
    if [[ ! "$upver" =~ $version_re ]]; then
        log "$srcpkg is version $debver, which this recipe does not build ($version_re)"
        false
    fi
    BUILT_PREFIX="$DEPS_DIR/$name-$upver"
    BUILT_VERSION="$debver"
    rm -rf "$BUILT_PREFIX"
    build_dep linux "$name" "$srcpkg" "$debver" "$BUILT_PREFIX" "$prefix_path" "$kind" "$@"
}

# Installs the Linux packages, SDL and inih; sets LINUX_PREFIX_PATH, the
# ';'-separated CMAKE_PREFIX_PATH of the SDL installs (none with the system
# packages) and inih, INIH_PREFIX, INIH_SOURCE_VERSION, and
# SDL_SOURCE_VERSIONS[name] to the Debian source version of each SDL library.
LINUX_PREFIX_PATH=""
INIH_PREFIX=""
INIH_SOURCE_VERSION=""
declare -A SDL_SOURCE_VERSIONS=()
linux_setup() {
    step "checking installed packages" "is this a Debian machine with dpkg?"
    local packages=("${LINUX_PACKAGES[@]}")

    local sdl_mode="" sdl_missing p
    mapfile -t sdl_missing < <(missing_packages "${SDL_SYSTEM_PACKAGES[@]}")
    if [[ ${#sdl_missing[@]} -eq 0 ]]; then
        sdl_mode=system
    elif find_stamped_prefix sdl3 "$SDL_VERSION_RE" >/dev/null \
            && find_stamped_prefix sdl3-image "$SDL_VERSION_RE" >/dev/null \
            && find_stamped_prefix sdl3-ttf "$SDL_VERSION_RE" >/dev/null; then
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

    linux_dep inih libinih '^[0-9]+$' inih ""
    INIH_PREFIX="$BUILT_PREFIX"
    INIH_SOURCE_VERSION="$BUILT_VERSION"
    if [[ "$sdl_mode" == system ]]; then
        log "SDL3, SDL3_image, SDL3_ttf: using the system packages"
        SDL_SOURCE_VERSIONS[sdl3]="$(installed_source_version libsdl3-dev)"
        SDL_SOURCE_VERSIONS[sdl3-image]="$(installed_source_version libsdl3-image-dev)"
        SDL_SOURCE_VERSIONS[sdl3-ttf]="$(installed_source_version libsdl3-ttf-dev)"
        LINUX_PREFIX_PATH="$INIH_PREFIX"
        return 0
    fi
    linux_dep sdl3 libsdl3 "$SDL_VERSION_RE" cmake "" \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF \
        -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF \
        -DSDL_INSTALL_DOCS=OFF -DSDL_X11=ON -DSDL_WAYLAND=ON
    local sdl3_prefix="$BUILT_PREFIX"
    SDL_SOURCE_VERSIONS[sdl3]="$BUILT_VERSION"
    linux_dep sdl3-image libsdl3-image "$SDL_VERSION_RE" cmake "$sdl3_prefix" \
        -DBUILD_SHARED_LIBS=ON \
        -DSDLIMAGE_VENDORED=OFF -DSDLIMAGE_STRICT=ON -DSDLIMAGE_DEPS_SHARED=OFF \
        -DSDLIMAGE_SAMPLES=OFF -DSDLIMAGE_TESTS=OFF \
        -DSDLIMAGE_BACKEND_STB=OFF \
        -DSDLIMAGE_AVIF=OFF -DSDLIMAGE_JXL=OFF \
        -DSDLIMAGE_PNG=ON -DSDLIMAGE_PNG_SAVE=ON \
        -DSDLIMAGE_JPG=ON -DSDLIMAGE_JPG_SAVE=ON
    local image_prefix="$BUILT_PREFIX"
    SDL_SOURCE_VERSIONS[sdl3-image]="$BUILT_VERSION"
    linux_dep sdl3-ttf libsdl3-ttf "$SDL_VERSION_RE" cmake "$sdl3_prefix;$image_prefix" \
        -DBUILD_SHARED_LIBS=ON \
        -DSDLTTF_VENDORED=OFF -DSDLTTF_STRICT=ON \
        -DSDLTTF_HARFBUZZ=ON -DSDLTTF_PLUTOSVG=OFF \
        -DSDLTTF_SAMPLES=OFF
    SDL_SOURCE_VERSIONS[sdl3-ttf]="$BUILT_VERSION"
    local ttf_prefix="$BUILT_PREFIX"
    LINUX_PREFIX_PATH="$sdl3_prefix;$image_prefix;$ttf_prefix;$INIH_PREFIX"
}
