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

# What build_dep builds Windows libraries with: the MinGW-w64 cross tools,
# static libraries, and only the prefix's own pkg-config files (the host's
# must not leak in).
windows_build_tools() {  # PREFIX PREFIX_PATH
    local prefix="$1"
    BUILD_RECIPE="$WINDOWS_RECIPE"
    BUILD_ENV=(PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=)
    BUILD_CMAKE_ARGS=(-DCMAKE_TOOLCHAIN_FILE="$WINDOWS_TOOLCHAIN" -DHALVORN_WINDOWS_PREFIX="$prefix")
    BUILD_CONFIGURE_ARGS=(--host="$MINGW_HOST" CC="$MINGW_HOST-gcc-posix" CXX="$MINGW_HOST-g++-posix"
                          --disable-shared --enable-static)
    BUILD_CC="$MINGW_HOST-gcc-posix"
    BUILD_AR="$MINGW_HOST-ar"
}

# win_dep NAME SRCPKG DEBIAN_VERSION KIND [options...]
# Builds the library into $WINDOWS_PREFIX, on the ones already there
# (build_dep).
win_dep() {
    local name="$1" srcpkg="$2" debver="$3" kind="$4"; shift 4
    build_dep windows "$name" "$srcpkg" "$debver" "$WINDOWS_PREFIX" "$WINDOWS_PREFIX" "$kind" "$@"
}

# win_linked_dep NAME SRCPKG PACKAGE KIND [options...]
# win_dep at the source version of installed package PACKAGE, which the Linux
# build links.
win_linked_dep() {
    local name="$1" srcpkg="$2" package="$3" kind="$4"; shift 4
    local debver
    debver="$(installed_source_version "$package")" || true
    if [[ -z "$debver" ]]; then
        step "reading the source version of $package, which the Linux build links" \
             "install $package, or name in setup/windows.sh the package of this release that ships the library"
        log "package $package is not installed"
        false
    fi
    win_dep "$name" "$srcpkg" "$debver" "$kind" "$@"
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
    win_linked_dep freetype freetype libfreetype-dev cmake \
        -DBUILD_SHARED_LIBS=OFF \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
    win_linked_dep harfbuzz harfbuzz libharfbuzz-dev cmake \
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
    win_linked_dep ogg libogg libogg0 cmake \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DINSTALL_DOCS=OFF
    win_linked_dep vorbis libvorbis libvorbis0a cmake \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF
    win_linked_dep flac flac libflac12 cmake \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON
    win_linked_dep opus opus libopus0 autotools \
        --disable-doc --disable-extra-programs
    win_linked_dep mpg123 mpg123 libmpg123-0 cmake:ports/cmake \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF
    win_linked_dep lame lame libmp3lame0 autotools \
        --disable-frontend --disable-decoder
    # -DFLAC__NO_DLL: the static FLAC's symbols are not DLL imports.
    win_linked_dep sndfile libsndfile libsndfile1-dev cmake \
        -DBUILD_SHARED_LIBS=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON \
        -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DINSTALL_MANPAGES=OFF \
        -DCMAKE_C_FLAGS=-DFLAC__NO_DLL
    # Built as Debian builds it (no NDEBUG), so that its assertions stay.
    win_linked_dep box2d box2d libbox2d-dev cmake \
        -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O2 -DBUILD_SHARED_LIBS=OFF \
        -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
    win_dep inih libinih "$INIH_SOURCE_VERSION" inih
    win_linked_dep googletest googletest libgtest-dev cmake \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON

    WINDOWS_PREFIX_PATH="$WINDOWS_PREFIX"
}
