#!/usr/bin/env bash
# Sets up everything the project needs, builds the program and runs it from
# its build output folder; arguments are passed on to the program.
set -Eeuo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=setup/build.sh
source "$here/setup/build.sh"

halvorn_setup
halvorn_build "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd "$here/build/bin"
halvorn_log "starting $here/build/bin/HalvornEngine $*"
exec ./HalvornEngine "$@"
