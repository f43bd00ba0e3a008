#!/usr/bin/env bash
# Several desks of the real program on one virtual display, to try by hand (or with xdotool) what
# a studio's staff do: each desk a program folder of its own, an address of its own (127.0.0.N)
# and the same server (127.0.0.1), all in a network namespace of their own, so that cutting two
# desks apart touches nothing else on this machine. As root; needs Xvfb, openbox, xdotool,
# imagemagick and iptables (apt-get install -y xvfb openbox xdotool x11-utils imagemagick iptables).
#
#   scripts/desk-trial.sh setup [DESKS]   build dir build/ (or DQ_BUILD_DIR) installed into
#                                         $TRIAL/desk1..N, each with a computer list of all desks;
#                                         the display and the namespace started
#   scripts/desk-trial.sh start N         starts desk N (its window on the display)
#   scripts/desk-trial.sh stop N          ends desk N as the system's shutdown does (SIGTERM)
#   scripts/desk-trial.sh freeze N | wake N   stops / continues desk N's process (a shut lid)
#   scripts/desk-trial.sh cut A B | join  drops the packets between desks A and B / lets all pass
#   scripts/desk-trial.sh shot NAME       a picture of the whole display in $TRIAL/NAME.png
#   scripts/desk-trial.sh window N        desk N's main window id, for xdotool
#   scripts/desk-trial.sh teardown        ends the desks, the display and the namespace
#
# TRIAL is the folder of the trial (default /tmp/dq-desk-trial), DISPLAY_NUMBER the display
# (default 77), NETNS the namespace (default dq-desk-trial). A desk's log (stdout and stderr) is
# $TRIAL/deskN.log; DIAGNOSTIC|1 in its Dorvalquintex.cfg writes DIAGNOSE.TXT and DIAGNOSE_MSG.TXT
# in its folder.
set -euo pipefail
cd "$(dirname "$0")/.."
trial="${TRIAL:-/tmp/dq-desk-trial}"
display=":${DISPLAY_NUMBER:-77}"
netns="${NETNS:-dq-desk-trial}"
build="${DQ_BUILD_DIR:-build}"

pid_of() { cat "$trial/$1.pid" 2>/dev/null || true; }
alive() { local p; p=$(pid_of "$1"); [ -n "$p" ] && kill -0 "$p" 2>/dev/null; }

case "${1:-}" in
  setup)
    desks="${2:-3}"
    mkdir -p "$trial"
    for n in $(seq 1 "$desks"); do
      bash scripts/install-program.sh "$build" "$trial/desk$n" >/dev/null
      : > "$trial/desk$n/Dorvalquintex.usr"
      for m in $(seq 1 "$desks"); do printf '127.0.0.%s\r\n' "$m" >> "$trial/desk$n/Dorvalquintex.usr"; done
      mkdir -p "$trial/home$n"
      mkdir -m 700 -p "$trial/run$n"
    done
    ip netns list | grep -qw "$netns" || ip netns add "$netns"
    ip netns exec "$netns" ip link set lo up
    if ! alive xvfb; then
      Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp > "$trial/xvfb.log" 2>&1 &
      echo $! > "$trial/xvfb.pid"
      sleep 1
    fi
    if ! alive openbox; then
      DISPLAY="$display" openbox > "$trial/openbox.log" 2>&1 &
      echo $! > "$trial/openbox.pid"
    fi
    echo "$trial: $desks desks, display $display, namespace $netns"
    ;;
  start)
    n="${2:?desk number}"
    folder="$trial/desk$n"
    # The program is started in the namespace by exec, so the pid kept is the program's own.
    (cd "$folder" && exec ip netns exec "$netns" env DISPLAY="$display" HOME="$trial/home$n" \
        XDG_RUNTIME_DIR="$trial/run$n" DORVALQUINTEX_COMPUTERNAME="127.0.0.$n" \
        DORVALQUINTEX_ADDRESS="127.0.0.$n" DORVALQUINTEX_SERVER=127.0.0.1 \
        "$folder/Dorvalquintex" > "$trial/desk$n.log" 2>&1) &
    echo $! > "$trial/desk$n.pid"
    ;;
  stop) kill -TERM "$(pid_of "desk${2:?desk number}")" ;;
  freeze) kill -STOP "$(pid_of "desk${2:?desk number}")" ;;
  wake) kill -CONT "$(pid_of "desk${2:?desk number}")" ;;
  cut)
    a="127.0.0.${2:?desk}"; b="127.0.0.${3:?desk}"
    ip netns exec "$netns" iptables -A INPUT -s "$a" -d "$b" -j DROP
    ip netns exec "$netns" iptables -A INPUT -s "$b" -d "$a" -j DROP
    ;;
  join) ip netns exec "$netns" iptables -F INPUT ;;
  shot) DISPLAY="$display" import -window root "$trial/${2:?name}.png"; echo "$trial/$2.png" ;;
  window)
    p=$(pid_of "desk${2:?desk number}")
    for w in $(DISPLAY="$display" xdotool search --all --pid "$p" --name '^Dorvalquintex' 2>/dev/null); do
      DISPLAY="$display" xdotool getwindowname "$w" | grep -q '^Dorvalquintex \(for\|(no\)' && { echo "$w"; break; }
    done
    ;;
  teardown)
    for f in "$trial"/desk*.pid; do
      [ -e "$f" ] || continue
      p=$(cat "$f"); kill -CONT "$p" 2>/dev/null || true; kill -TERM "$p" 2>/dev/null || true
    done
    sleep 2
    for f in openbox xvfb; do p=$(pid_of "$f"); [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
    ip netns list | grep -qw "$netns" && ip netns delete "$netns" || true
    ;;
  *) sed -n '2,25p' "$0"; exit 2 ;;
esac
