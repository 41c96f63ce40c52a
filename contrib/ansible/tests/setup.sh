# shellcheck shell=bash
# Sourced by the collection's test scripts, with the Debian packages they need beyond
# ansible-core in the array extra_packages: builds the program and the simulator when needed,
# installs the packages that are missing (else the script skips), and makes $work, a
# folder that goes at exit with every simulator started into $pids. Sets here
# (contrib/ansible), root and build_dir.
here=$(cd "$(dirname "${BASH_SOURCE[1]}")/.." && pwd)
root=$(cd "$here/../.." && pwd)
build_dir=${KONFIDOR_BUILD_DIR:-$root/build}
script=$(basename "${BASH_SOURCE[1]}")

# The test command has built everything already (KONFIDOR_BUILT).
if [ -z "${KONFIDOR_BUILT:-}" ]; then
    KONFIDOR_BUILD_DIR=$build_dir KONFIDOR_BUILD_TARGETS="konfidor konfidor-devsim" \
        "$root/tools/bootstrap.sh" >/dev/null
fi

missing=()
for package in ansible-core "${extra_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    if [ "$(id -u)" = 0 ] && apt-get update -qq >/dev/null 2>&1 &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1; then
        :
    else
        echo "$script: skipped: ${missing[*]} not installed and cannot be installed"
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

# start_simulator NAME ADDRESS PORT CONFIG: konfidor-devsim serving CONFIG on
# ADDRESS:PORT (0: a free port), its applies in $work/applied-NAME.xml and its pid in
# $work/pid-NAME; sets simulator_port to the port it listens on.
start_simulator() {
    "$build_dir/bin/konfidor-devsim" --listen "$2" --port "$3" --reset-delay 200 --config "$4" \
        --apply-file "$work/applied-$1.xml" >"$work/devsim-$1.out" 2>&1 &
    pids+=($!)
    echo $! >"$work/pid-$1"
    for _ in $(seq 100); do
        grep -qs listening "$work/devsim-$1.out" && break
        sleep 0.1
    done
    simulator_port=$(sed -n 's/.*listening on .*:\([0-9]*\)$/\1/p' "$work/devsim-$1.out")
    [ -n "$simulator_port" ] || { echo "$script: simulator $1 did not start"; cat "$work/devsim-$1.out"; exit 1; }
}
