# Shared by the platform recipes (linux.sh, windows.sh): progress and
# failure reports, root, apt, and the download of signature-checked Debian
# source packages. Sourced by deps.sh, not run.
#
# Sources are only ever downloaded through a private apt whose source indexes
# apt has verified against the archive keyring; apt then checks every
# downloaded file against the hashes of that index.

readonly DEPS_DIR="${XDG_CACHE_HOME:-$HOME/.cache}/halvorn-engine/deps"
# The suite the SDL family (and inih) come from: the release after this one.
readonly SOURCE_SUITE=trixie
JOBS="$(nproc)"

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

# Installs those of "$@" that are missing.
install_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    if [[ ${#missing[@]} -eq 0 ]]; then
        return 0
    fi
    apt_update_once
    step "installing apt packages: ${missing[*]}" \
         "see $DEPS_DIR/logs/apt.log; run as root (or with sudo), check the apt sources and free disk space"
    run_logged "$DEPS_DIR/logs/apt.log" as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
}

# The Debian source version of installed binary package $1.
installed_source_version() {
    dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null
}

# --------------------------------------------- private apt for the sources ---

# Prints "URI SUITE" for every suite of the running release (the release
# itself, its updates and its security suite) that the apt sources name.
find_release_sources() {
    local codename="" f
    # shellcheck disable=SC1091
    codename="$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")"
    [[ -n "$codename" ]] || return 1
    {
        for f in /etc/apt/sources.list.d/*.sources; do
            [[ -f "$f" ]] || continue
            awk -v want="$codename" '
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
                    split(uris, u, /[ \t]+/)
                    n = split(suites, s, /[ \t]+/)
                    for (j = 1; j <= n; j++) {
                        if (s[j] == want || index(s[j], want "-") == 1) print u[1], s[j]
                    }
                }' "$f"
        done
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [[ -f "$f" ]] || continue
            awk -v want="$codename" '
                $1 == "deb" || $1 == "deb-src" {
                    i = 2
                    if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                    s = $(i + 1)
                    if (s == want || index(s, want "-") == 1) print $i, s
                }' "$f"
        done
    } | awk '!seen[$0]++'
}

APT_SRC_OPTS=()

# Makes the private apt: the source indexes of this release's suites and of
# $SOURCE_SUITE, fetched and verified once per run.
setup_source_apt() {
    [[ ${#APT_SRC_OPTS[@]} -eq 0 ]] || return 0
    step "finding the Debian archive in the apt sources" \
         "add the Debian archive of this release to /etc/apt/sources.list(.d)"
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    local sources main_uri=""
    sources="$(find_release_sources)"
    [[ -n "$sources" ]] || { log "the apt sources name no suite of this release"; false; }
    # The release's own suite is on the main archive, which also has $SOURCE_SUITE.
    # shellcheck disable=SC1091
    main_uri="$(awk -v want="$(. /etc/os-release && printf '%s' "$VERSION_CODENAME")" \
        '$2 == want { print $1; exit }' <<<"$sources")"
    [[ -n "$main_uri" ]] || { log "the apt sources do not name this release's main suite"; false; }
    log "archive suites (sources only): $(awk '{ printf "%s ", $2 }' <<<"$sources")$SOURCE_SUITE"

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
    step "fetching and verifying the source package lists" \
         "see $DEPS_DIR/logs/apt-sources.log. A signature error means $keyring cannot verify a suite: upgrade the debian-archive-keyring package (apt-get install --only-upgrade debian-archive-keyring). Otherwise check that the machine's apt sources name a reachable Debian archive"
    : >"$DEPS_DIR/logs/apt-sources.log"
    {
        local uri suite
        while read -r uri suite; do
            printf 'deb-src [signed-by=%s] %s %s main\n' "$keyring" "$uri" "$suite"
        done <<<"$sources"
        printf 'deb-src [signed-by=%s] %s %s main\n' "$keyring" "$main_uri" "$SOURCE_SUITE"
    } >"$TMP_DIR/sources.list"
    run_logged "$DEPS_DIR/logs/apt-sources.log" apt-get "${APT_SRC_OPTS[@]}" --error-on=any update
}

# Prints the newest version of source package $1 in suite $2.
source_version_in() {
    local srcpkg="$1" suite="$2" list
    for list in "$TMP_DIR"/lists/*_dists_"${suite}"_main_source_Sources*; do
        [[ -f "$list" ]] || continue
        /usr/lib/apt/apt-helper cat-file "$list" | awk -v want="$srcpkg" '
            /^Package:/ { pkg = $2 }
            /^Version:/ && pkg == want { print $2 }'
    done | sort -V | tail -n 1
}

# The upstream part of Debian version $1: no epoch, revision or repack tag.
upstream_version() {
    local v="${1#*:}"
    v="${v%-*}"
    printf '%s' "${v%%[+~]*}"
}

# build_inih SRC PREFIX CC AR VERSION LOGFILE
# inih is one C file, built with the reader's shipped defaults (its upstream
# build is meson, which would pass none either), installed with its header
# and a pkg-config file.
build_inih() {
    local src="$1" prefix="$2" cc="$3" ar="$4" version="$5" logfile="$6"
    run_logged "$logfile" "$cc" -O2 -c "$src/ini.c" -o "$src/ini.o"
    run_logged "$logfile" "$ar" rcs "$src/libinih.a" "$src/ini.o"
    mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
    cp -f "$src/libinih.a" "$prefix/lib/"
    cp -f "$src/ini.h" "$prefix/include/"
    # shellcheck disable=SC2016
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: inih\nDescription: simple .INI file parser\nVersion: %s\nLibs: -L${libdir} -linih\nCflags: -I${includedir}\n' \
        "$prefix" "$version" >"$prefix/lib/pkgconfig/inih.pc"
}

# fetch_source SRCPKG DEBIAN_VERSION DEST LOGFILE
# Downloads the source package and unpacks it into DEST with Debian's
# patches applied. Every file is checked against the size and SHA-256 that
# the verified source index gives; upstream signature files (.asc), which
# the build does not use and some mirrors lack, are not fetched.
fetch_source() {
    local srcpkg="$1" debver="$2" dest="$3" logfile="$4"
    setup_source_apt
    step "downloading $srcpkg $debver" \
         "check network access and that the archive still has $srcpkg $debver; see $DEPS_DIR/logs/apt-sources.log"
    local dl="$TMP_DIR/download/$srcpkg" uris
    rm -rf "$dl"
    mkdir -p "$dl"
    uris="$(apt-get "${APT_SRC_OPTS[@]}" source --print-uris "$srcpkg=$debver" 2>>"$DEPS_DIR/logs/apt-sources.log" \
        | grep "^'")" || { log "apt knows no source package $srcpkg $debver"; false; }
    local uri name size hash
    while read -r uri name size hash; do
        uri="${uri//\'/}"
        [[ "$name" == *.asc ]] && continue
        [[ "$hash" == SHA256:* ]] || { log "no SHA-256 for $name in the source index"; false; }
        run_logged "$DEPS_DIR/logs/apt-sources.log" curl -sSfL --retry 3 -o "$dl/$name" "$uri"
        if [[ "$(stat -c %s "$dl/$name")" != "$size" ]] \
                || [[ "$(sha256sum "$dl/$name" | cut -d' ' -f1)" != "${hash#SHA256:}" ]]; then
            log "$name does not match the verified source index (size or SHA-256); not building it"
            false
        fi
    done <<<"$uris"

    step "unpacking $srcpkg $debver" "see $logfile"
    local orig component
    orig="$(compgen -G "$dl/*.orig.tar.*" | head -n 1 || true)"
    [[ -n "$orig" ]] || { log "no .orig tarball was downloaded for $srcpkg"; false; }
    rm -rf "$dest"
    mkdir -p "$dest"
    tar -xf "$orig" --strip-components=1 -C "$dest"
    # Further upstream tarballs go into the folder of their component name.
    for component in "$dl"/*.orig-*.tar.*; do
        [[ -f "$component" ]] || continue
        name="${component##*.orig-}"
        name="${name%%.tar.*}"
        mkdir -p "$dest/$name"
        tar -xf "$component" --strip-components=1 -C "$dest/$name"
    done
    # Debian's own fixes on top of the release (security fixes and the like).
    local debian_tar series patchfile options strip
    debian_tar="$(compgen -G "$dl/*.debian.tar.*" | head -n 1 || true)"
    [[ -n "$debian_tar" ]] || return 0
    tar -xf "$debian_tar" -C "$dest"
    series="$dest/debian/patches/series"
    [[ -f "$series" ]] || return 0
    while read -r patchfile options; do
        [[ -z "$patchfile" || "$patchfile" == \#* ]] && continue
        strip=1
        [[ "$options" =~ -p([0-9]+) ]] && strip="${BASH_REMATCH[1]}"
        echo "applying $patchfile" >>"$logfile"
        run_logged "$logfile" patch -d "$dest" "-p$strip" --forward --batch \
            -i "$dest/debian/patches/$patchfile"
    done <"$series"
}

# ------------------------------------------------ building source packages ---

# A finished install leaves a stamp of "key=value" lines: name, version (the
# upstream one), debian-version and recipe. A prefix of one library holds its
# stamp as .deps-stamp; the Windows prefix, shared by all its libraries, holds
# one stamp per library in .stamps/.
stamp_file() {  # TARGET PREFIX NAME
    if [[ "$1" == windows ]]; then
        printf '%s' "$2/.stamps/$3"
    else
        printf '%s' "$2/.deps-stamp"
    fi
}

# Prints the value of KEY in stamp FILE.
stamp_value() {  # FILE KEY
    sed -n "s/^$2=//p" "$1"
}

# A target's build settings, set by <TARGET>_build_tools PREFIX PREFIX_PATH
# of its recipe file: the recipe number, the environment and the extra
# options of the builds, the C compiler and the archiver.
BUILD_RECIPE=""
BUILD_ENV=()
BUILD_CMAKE_ARGS=()
BUILD_CONFIGURE_ARGS=()
BUILD_CC=""
BUILD_AR=""

# Prefixes that a library was built into during this run.
declare -A BUILT_INTO=()

# build_dep TARGET NAME SRCPKG DEBIAN_VERSION PREFIX PREFIX_PATH KIND [options...]
# Builds source package SRCPKG at DEBIAN_VERSION for TARGET (linux or
# windows) into PREFIX, on the libraries installed in the ';'-separated
# PREFIX_PATH. KIND is "cmake[:SUBDIR]" (options are CMake options),
# "autotools" (options go to configure) or "inih". Skipped when the stamp
# records this source version and the target's recipe, unless a library was
# built into PREFIX earlier in this run: the later ones link it. The options
# given here belong to both recipes.
build_dep() {
    local target="$1" name="$2" srcpkg="$3" debver="$4" prefix="$5" prefix_path="$6" kind="$7"
    shift 7
    [[ -n "$debver" ]] || { log "no source version known for $srcpkg"; false; }
    "${target}_build_tools" "$prefix" "$prefix_path"
    local stamp upver
    stamp="$(stamp_file "$target" "$prefix" "$name")"
    upver="$(upstream_version "$debver")"
    if [[ -z "${BUILT_INTO[$prefix]:-}" && -f "$stamp" ]] \
            && [[ "$(stamp_value "$stamp" debian-version)" == "$debver" ]] \
            && [[ "$(stamp_value "$stamp" recipe)" == "$BUILD_RECIPE" ]]; then
        log "$target $name: already built ($debver)"
        return 0
    fi
    BUILT_INTO[$prefix]=1
    local work="$DEPS_DIR/build/$target-$name-$upver"
    local buildlog="$DEPS_DIR/logs/$target-$name-$upver.build.log"
    rm -rf "$work"
    mkdir -p "$work"
    : >"$buildlog"
    fetch_source "$srcpkg" "$debver" "$work/src" "$buildlog"

    step "building $target $name $upver into $prefix" \
         "read $buildlog; fix the cause (often a missing -dev package) and re-run"
    case "$kind" in
        cmake*)
            local subdir="${kind#cmake}"
            subdir="${subdir#:}"
            run_logged "$buildlog" env "${BUILD_ENV[@]}" cmake -S "$work/src/$subdir" -B "$work/build" -G Ninja \
                "${BUILD_CMAKE_ARGS[@]}" \
                -DCMAKE_BUILD_TYPE=Release \
                -DCMAKE_INSTALL_PREFIX="$prefix" \
                -DCMAKE_INSTALL_LIBDIR=lib \
                -DCMAKE_PREFIX_PATH="$prefix_path" \
                "$@"
            run_logged "$buildlog" env "${BUILD_ENV[@]}" cmake --build "$work/build" --parallel "$JOBS"
            run_logged "$buildlog" cmake --install "$work/build"
            ;;
        autotools)
            (cd "$work/src" && run_logged "$buildlog" env "${BUILD_ENV[@]}" ./configure \
                "${BUILD_CONFIGURE_ARGS[@]}" --prefix="$prefix" "$@" \
                && run_logged "$buildlog" make -j "$JOBS" \
                && run_logged "$buildlog" make install)
            ;;
        inih)
            build_inih "$work/src" "$prefix" "$BUILD_CC" "$BUILD_AR" "$upver" "$buildlog"
            ;;
        *)
            log "unknown build kind $kind"
            false
            ;;
    esac
    mkdir -p "$(dirname "$stamp")"
    printf 'name=%s\nversion=%s\ndebian-version=%s\nrecipe=%s\n' \
        "$name" "$upver" "$debver" "$BUILD_RECIPE" >"$stamp"
    rm -rf "$work"
    rmdir "$DEPS_DIR/build" 2>/dev/null || true
    log "$target $name $upver installed in $prefix (log: $buildlog)"
}
