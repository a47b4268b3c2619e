#!/usr/bin/env bash
# Makes the Wine prefix once, before the Windows tests, and keeps one
# wineserver up for two minutes after its last client: tests that start at
# once while no server runs race to start one, and now and then a process
# crashes. Where a server runs already, that one serves. The server and
# Wine's services get no pipe of the test's, or CTest would wait for them to
# exit.
set -eu
export WINEDEBUG=-all
wineserver -p120 < /dev/null > /dev/null 2>&1 || true
wineboot --init < /dev/null > /dev/null 2>&1
# Names beginning with '.' are then listed as Windows lists them, not marked
# hidden by Wine, so that the tool's own rule for them is what is tested.
wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f < /dev/null > /dev/null 2>&1
