# The Windows recipe: Debian's MinGW-w64 cross compilers and Wine, and every
# Windows library the engine links, cross-built from Debian source packages
# into one prefix:
#   $DEPS_DIR/windows-x86_64-r<recipe>
# The SDL family and inih come from the same source versions as the Linux
# build, the other libraries from the versions of this release that the
# Linux build links. Only zlib is a prebuilt Debian package.
# Sourced by deps.sh after common.sh and linux.sh (for the SDL and inih
# versions), not run.

# Bump when the build options below change, so the prefix is built again.
readonly WINDOWS_RECIPE=1
readonly WINDOWS_PREFIX="$DEPS_DIR/windows-x86_64-r$WINDOWS_RECIPE"
readonly MINGW_HOST=x86_64-w64-mingw32

WINDOWS_PACKAGES=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 mingw-w64-tools mingw-w64-x86-64-dev
    libz-mingw-w64-dev wine64 wine autoconf automake libtool
)

WINDOWS_TOOLCHAIN=""   # set by windows_setup
WINDOWS_REBUILD=0      # set once a library was built: everything after it links it

# win_dep NAME SRCPKG DEBIAN_VERSION KIND [options...]
# KIND is "cmake[:SUBDIR]" (options are CMake options), "autotools" (options
# go to configure) or "inih". Skips the library when its stamp names this
# source version and no library before it was rebuilt.
win_dep() {
    local name="$1" srcpkg="$2" debver="$3" kind="$4"; shift 4
    local stamp="$WINDOWS_PREFIX/.stamps/$name"
    [[ -n "$debver" ]] || { log "no source version known for $srcpkg"; false; }
    if [[ "$WINDOWS_REBUILD" -eq 0 && -f "$stamp" ]] && grep -qx "debian-version=$debver" "$stamp"; then
        log "Windows $name: already built ($debver)"
        return 0
    fi
    WINDOWS_REBUILD=1
    local work="$DEPS_DIR/build/windows-$name"
    local buildlog="$DEPS_DIR/logs/windows-$name.build.log"
    rm -rf "$work"
    mkdir -p "$work"
    : >"$buildlog"
    fetch_source "$srcpkg" "$debver" "$work/src" "$buildlog"

    step "building Windows $name $(upstream_version "$debver") into $WINDOWS_PREFIX" \
         "read $buildlog; fix the cause and re-run"
    # Only the prefix's own pkg-config files: the host's must not leak in.
    local env_cross=(env PKG_CONFIG_LIBDIR="$WINDOWS_PREFIX/lib/pkgconfig" PKG_CONFIG_PATH=)
    case "$kind" in
        cmake*)
            local subdir="${kind#cmake}"
            subdir="${subdir#:}"
            run_logged "$buildlog" "${env_cross[@]}" cmake -S "$work/src/$subdir" -B "$work/build" -G Ninja \
                -DCMAKE_TOOLCHAIN_FILE="$WINDOWS_TOOLCHAIN" \
                -DHALVORN_WINDOWS_PREFIX="$WINDOWS_PREFIX" \
                -DCMAKE_BUILD_TYPE=Release \
                -DCMAKE_INSTALL_PREFIX="$WINDOWS_PREFIX" \
                -DCMAKE_INSTALL_LIBDIR=lib \
                -DCMAKE_PREFIX_PATH="$WINDOWS_PREFIX" \
                "$@"
            run_logged "$buildlog" "${env_cross[@]}" cmake --build "$work/build" --parallel "$JOBS"
            run_logged "$buildlog" cmake --install "$work/build"
            ;;
        autotools)
            (cd "$work/src" && run_logged "$buildlog" "${env_cross[@]}" ./configure \
                --host="$MINGW_HOST" CC="$MINGW_HOST-gcc-posix" CXX="$MINGW_HOST-g++-posix" \
                --prefix="$WINDOWS_PREFIX" --disable-shared --enable-static "$@" \
                && run_logged "$buildlog" make -j "$JOBS" \
                && run_logged "$buildlog" make install)
            ;;
        inih)
            build_inih "$work/src" "$WINDOWS_PREFIX" "$MINGW_HOST-gcc-posix" "$MINGW_HOST-ar" \
                "$(upstream_version "$debver")" "$buildlog"
            ;;
        *)
            log "unknown build kind $kind"
            false
            ;;
    esac
    mkdir -p "$WINDOWS_PREFIX/.stamps"
    printf 'name=%s\ndebian-version=%s\nrecipe=%s\n' "$name" "$debver" "$WINDOWS_RECIPE" >"$stamp"
    rm -rf "$work"
    rmdir "$DEPS_DIR/build" 2>/dev/null || true
    log "Windows $name installed (log: $buildlog)"
}

# The Debian source version the Linux build links for binary package $1.
linked_version() {
    local v
    v="$(installed_source_version "$1")"
    [[ -n "$v" ]] || { log "package $1 is not installed"; false; }
    printf '%s' "$v"
}

# Installs the cross tools and Wine and builds the Windows libraries; run
# after linux_setup. Sets WINDOWS_PREFIX_PATH.
WINDOWS_PREFIX_PATH=""
windows_setup() {
    local setup_dir
    setup_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
    WINDOWS_TOOLCHAIN="$setup_dir/../cmake/mingw-w64-x86_64.cmake"
    WINDOWS_TOOLCHAIN="$(cd "$(dirname "$WINDOWS_TOOLCHAIN")" && pwd)/$(basename "$WINDOWS_TOOLCHAIN")"

    step "checking the Windows cross tools and Wine" "is this a Debian machine with dpkg?"
    install_packages "${WINDOWS_PACKAGES[@]}"
    log "Windows cross tools and Wine: all installed"

    # In link order: each library is built after the ones it uses.
    win_dep sdl3 libsdl3 "${SDL_SOURCE_VERSIONS[sdl3]}" cmake \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF \
        -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF -DSDL_INSTALL_DOCS=OFF \
        -DSDL_RENDER_D3D=OFF -DSDL_RENDER_D3D11=OFF -DSDL_RENDER_D3D12=OFF \
        -DSDL_GPU=OFF -DSDL_RENDER_VULKAN=OFF
    win_dep freetype freetype "$(linked_version libfreetype-dev)" cmake \
        -DBUILD_SHARED_LIBS=OFF \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
    win_dep harfbuzz harfbuzz "$(linked_version libharfbuzz-dev)" cmake \
        -DBUILD_SHARED_LIBS=OFF \
        -DHB_HAVE_FREETYPE=ON -DHB_BUILD_TESTS=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF
    win_dep sdl3-ttf libsdl3-ttf "${SDL_SOURCE_VERSIONS[sdl3-ttf]}" cmake \
        -DBUILD_SHARED_LIBS=ON \
        -DSDLTTF_VENDORED=OFF -DSDLTTF_STRICT=ON \
        -DSDLTTF_HARFBUZZ=ON -DSDLTTF_PLUTOSVG=OFF -DSDLTTF_SAMPLES=OFF
    # PNG and JPEG through the decoders and encoders SDL3_image carries.
    win_dep sdl3-image libsdl3-image "${SDL_SOURCE_VERSIONS[sdl3-image]}" cmake \
        -DBUILD_SHARED_LIBS=ON \
        -DSDLIMAGE_VENDORED=OFF -DSDLIMAGE_STRICT=ON -DSDLIMAGE_BACKEND_STB=ON \
        -DSDLIMAGE_SAMPLES=OFF -DSDLIMAGE_TESTS=OFF \
        -DSDLIMAGE_AVIF=OFF -DSDLIMAGE_JXL=OFF -DSDLIMAGE_TIF=OFF -DSDLIMAGE_WEBP=OFF \
        -DSDLIMAGE_PNG=ON -DSDLIMAGE_PNG_SAVE=ON \
        -DSDLIMAGE_JPG=ON -DSDLIMAGE_JPG_SAVE=ON
    win_dep ogg libogg "$(linked_version libogg0)" cmake \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DINSTALL_DOCS=OFF
    win_dep vorbis libvorbis "$(linked_version libvorbis0a)" cmake \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF
    win_dep flac flac "$(linked_version libflac12)" cmake \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON
    win_dep opus opus "$(linked_version libopus0)" autotools \
        --disable-doc --disable-extra-programs
    win_dep mpg123 mpg123 "$(linked_version libmpg123-0)" cmake:ports/cmake \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF
    win_dep lame lame "$(linked_version libmp3lame0)" autotools \
        --disable-frontend --disable-decoder
    # -DFLAC__NO_DLL: the static FLAC's symbols are not DLL imports.
    win_dep sndfile libsndfile "$(linked_version libsndfile1-dev)" cmake \
        -DBUILD_SHARED_LIBS=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON \
        -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DINSTALL_MANPAGES=OFF \
        -DCMAKE_C_FLAGS=-DFLAC__NO_DLL
    # Built as Debian builds it (no NDEBUG), so that its assertions stay.
    win_dep box2d box2d "$(linked_version libbox2d-dev)" cmake \
        -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O2 -DBUILD_SHARED_LIBS=OFF \
        -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
    win_dep inih libinih "$INIH_SOURCE_VERSION" inih
    win_dep googletest googletest "$(linked_version libgtest-dev)" cmake \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON

    WINDOWS_PREFIX_PATH="$WINDOWS_PREFIX"
}
