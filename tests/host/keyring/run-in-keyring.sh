#!/bin/sh
# Runs the keyring tests (the program and its arguments follow): once with the session bus
# pointing nowhere, once in a private session bus where nothing answers for the keyring, then in a
# private session bus with a keyring daemon of its own, unlocked, keeping its files in a temporary
# home. The program learns which from PELLAK_KEYRING_TEST; where
# the daemon or the bus runner is missing, it runs once and every test skips saying so.
set -eu

if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
    PELLAK_KEYRING_TEST=missing exec "$@"
fi

# No bus at all: the keyring is out of reach.
PELLAK_KEYRING_TEST=nobus DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus "$@"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT INT TERM
mkdir -m 0700 "$home/runtime"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" PELLAK_KEYRING_TEST=daemon
unset DISPLAY WAYLAND_DISPLAY

# A bus where the keyring's name belongs to something that never answers (the test itself).
PELLAK_KEYRING_TEST=silent dbus-run-session -- "$@" --gtest_filter=*NeverAnswers*

# The daemon goes with the bus when the session ends. Locking the keyring cannot be undone
# without a prompt, so the test that locks it runs last.
dbus-run-session -- sh -c '
    set -e
    printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    "$@" --gtest_filter=-*Locked*
    "$@" --gtest_filter=*Locked*
' sh "$@"
