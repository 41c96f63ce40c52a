#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own: a silent
# per-user install (/S), the installed program started from the installed
# folder with nothing but what the installer brought (no Qt or MinGW on the
# path), a Start menu entry and an uninstall entry; setup and uninstall refused
# while the program runs, setup refused in a folder of the user's own; then a
# silent uninstall that leaves nothing behind but the user's data, and one from a
# nested folder that removes the folders its install made.
#
#   tools/windows/test-installer.sh INSTALLER.exe
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
installer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
# A fresh Wine prefix of the script's own each time, so that what the install adds
# and the uninstall leaves is told against a machine that never saw the program.
own_prefix=${XDG_CACHE_HOME:-$HOME/.cache}/konfidor/wine-install
export KONFIDOR_WINEPREFIX=${KONFIDOR_INSTALL_WINEPREFIX:-$own_prefix}
if [ "$KONFIDOR_WINEPREFIX" = "$own_prefix" ]; then
    WINEPREFIX=$own_prefix wineserver -k 2>/dev/null || true
    rm -rf "$own_prefix"
fi
konfidor_root=$root
. "$root/tools/windows/wine-env.sh"
unset WINEPATH # the installed program finds its libraries itself

failed=0
check() { # check DESCRIPTION COMMAND...
    local description=$1
    shift
    if "$@"; then
        echo "installer: $description: yes" >&2
    else
        echo "installer: $description: NO" >&2
        failed=1
    fi
}

# Everything in the prefix but Wine's own bookkeeping (registry files, caches,
# temporary files), to tell what the install added and the uninstall left.
snapshot() {
    (cd "$WINEPREFIX" && find . \( -path ./drive_c/users/*/Temp -o -path ./drive_c/windows/temp \
        -o -path ./drive_c/windows/Installer \) -prune -o -print | grep -v '\.reg$' | LC_ALL=C sort)
}
# NSIS's uninstaller runs a copy of itself and returns at once: what it removes
# goes when that copy is done (within a minute).
wait_gone() {
    for _ in $(seq 600); do
        [ -e "$1" ] || return 0
        sleep 0.1
    done
}
user=$(whoami)
profile=$WINEPREFIX/drive_c/users/$user
data=$profile/AppData/Local/konfidor
programs=$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/Konfidor
menu=$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Konfidor'

before=$(snapshot)
echo "installer: $(file -b "$installer")" >&2
check "the installer is a Windows program (PE32+)" grep -q '^PE32' <<<"$(file -b "$installer")"
wine "$installer" /S
check "installed into the user's own programs folder" test -f "$programs/konfidor.exe"
check "a Start menu entry" test -f "$menu/Konfidor.lnk"
check "an uninstall entry for the user" \
    bash -c "wine reg query '$uninstall_key' /v UninstallString >/dev/null 2>&1"

# The installed program, alone: it prints in the console it was started from and
# its status reaches the caller.
expected_version="konfidor $(sed -n 's/^project(Konfidor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
version=$(cd "$programs" && wine ./konfidor.exe --version | tr -d '\r')
check "konfidor.exe --version prints '$version'" test "$version" = "$expected_version"
# Typed as "konfidor" at a command prompt, the console twin runs (.com before .exe),
# waits for the program and hands its status on: 0 for --version, 3 for a check
# without a device.
prompt=$(cd "$programs" && wine cmd /v:on /c \
    'konfidor --version & echo status=!ERRORLEVEL! & konfidor --check & echo status=!ERRORLEVEL!' \
    2>&1 | tr -d '\r' || true)
check "at a command prompt 'konfidor --version' prints in the prompt's console" \
    grep -qx "$expected_version" <<<"$prompt"
check "... and its status 0 reaches the prompt" grep -q '^status=0 *$' <<<"$prompt"
check "at a command prompt a check without a device says why in the prompt's console" \
    grep -q '^konfidor: --check needs --address' <<<"$prompt"
check "... and its status 3 reaches the prompt" grep -q '^status=3 *$' <<<"$prompt"
# The installed sample sheet and configuration, headless, which also leaves the
# user's data behind (the saved configuration).
out=$(cd "$profile" && wine "$programs/konfidor.exe" --check \
    --offline "$(windows_path "$programs/demo-485-device.xm")" \
    --run "eName.Text:=Instalace;" --run "Set;" | tr -d '\r')
check "the installed program builds the sample sheet" grep -q '^dialog: modal fDemo' <<<"$out"
check "the user's data folder holds the saved configuration" test -f "$data/temp.xml"

# While the program runs it holds its files: setup and the uninstaller refuse with
# a status other than 0 and leave the install as it was. The uninstaller runs in
# place (_?=) here, so that its status is its own and not its launcher's.
listing() { (cd "$programs" && find . -type f -exec md5sum {} + | LC_ALL=C sort); }
installed=$(listing)
(cd "$profile" && QT_QPA_PLATFORM=offscreen wine "$programs/konfidor.exe" >/dev/null 2>&1) &
running=$!
for _ in $(seq 300); do
    wine tasklist 2>/dev/null | grep -qi '^konfidor\.exe' && break
    sleep 0.1
done
status=0
wine "$installer" /S || status=$?
check "setup refuses while the program runs (status $status)" test "$status" -ne 0
status=0
wine "$programs/uninstall.exe" /S "_?=C:\\users\\$user\\AppData\\Local\\Programs\\Konfidor" || status=$?
check "the uninstaller refuses while the program runs (status $status)" test "$status" -ne 0
check "... and the install stays as it was" test "$(listing)" = "$installed"
check "... with its Start menu and uninstall entries" bash -c "test -f '$menu/Konfidor.lnk' &&
    wine reg query '$uninstall_key' /v UninstallString >/dev/null 2>&1"
wine taskkill /IM konfidor.exe /F >/dev/null 2>&1 || true
wait "$running" || true

# Silent uninstall.
wine "$programs/uninstall.exe" /S
wait_gone "$programs"
check "the program's folder is gone" test ! -e "$programs"
check "the Start menu entry is gone" test ! -e "$menu/Konfidor.lnk"
check "the uninstall entry is gone" bash -c "! wine reg query '$uninstall_key' >/dev/null 2>&1"
check "the user's data stays" test -f "$data/temp.xml"

# A folder of the user's own that is not empty is not the installer's to fill:
# setup refuses and the user's qt.conf stays as it was.
own=$WINEPREFIX/drive_c/konfidor-own
mkdir -p "$own"
printf '[Paths]\r\nPlugins = mine\r\n' >"$own/qt.conf"
status=0
wine "$installer" /S '/D=C:\konfidor-own' || status=$?
check "setup refuses a folder holding the user's own files (status $status)" test "$status" -ne 0
check "... and leaves it as it was" test "$(ls -A "$own")" = qt.conf -a "$(cat "$own/qt.conf")" = \
    "$(printf '[Paths]\r\nPlugins = mine\r')"
rm -rf "$own"
# A nested folder that does not exist: the uninstall removes the folders the install
# made around it.
wine "$installer" /S '/D=C:\konfidor-made\by\setup'
check "setup installs into a nested new folder" test -f "$WINEPREFIX/drive_c/konfidor-made/by/setup/konfidor.exe"
wine "$WINEPREFIX/drive_c/konfidor-made/by/setup/uninstall.exe" /S
wait_gone "$WINEPREFIX/drive_c/konfidor-made"
check "... and the uninstall removes the folders it made" test ! -e "$WINEPREFIX/drive_c/konfidor-made"

left=$(comm -13 <(echo "$before") <(snapshot) | grep -v "^\./drive_c/users/$user/AppData/Local/konfidor" || true)
check "nothing else is left behind" test -z "$left"
[ -z "$left" ] || echo "$left" >&2
echo "installer: left behind: user's data only ($(find "$data" -type f | wc -l) files in AppData/Local/konfidor)" >&2
rm -rf "$data"
wineserver -k
exit $failed
