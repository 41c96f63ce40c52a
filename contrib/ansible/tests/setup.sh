# Sourced by the collection's test scripts: builds the program and the simulator when
# needed, installs ansible-core from Debian when missing (else the script skips), and
# makes $work, a folder that goes at exit with every simulator started into $pids.
# Sets here (contrib/ansible), root and build_dir.
here=$(cd "$(dirname "${BASH_SOURCE[1]}")/.." && pwd)
root=$(cd "$here/../.." && pwd)
build_dir=${KONFIDOR_BUILD_DIR:-$root/build}
script=$(basename "${BASH_SOURCE[1]}")

KONFIDOR_BUILD_DIR=$build_dir KONFIDOR_BUILD_TARGETS="konfidor konfidor-devsim" \
    "$root/tools/bootstrap.sh" >/dev/null

if ! command -v ansible-playbook >/dev/null; then
    if [ "$(id -u)" = 0 ] && apt-get update -qq >/dev/null 2>&1 &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ansible-core >/dev/null 2>&1; then
        :
    else
        echo "$script: skipped: ansible-playbook is not installed and cannot be installed"
        exit 0
    fi
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
