#!/usr/bin/env bash
# Starts or stops the services the trainer and its tests use on a machine
# without a desktop: an X server whose RandR can switch modes (Xorg with the
# dummy driver), a PulseAudio server with a null sink, and two Wayland
# compositors with XWayland (weston's headless back-end, outputs of 1920 x 1080
# and 1366 x 768). The compositors are named in VERBARO_WESTON (see
# start_weston), not in WAYLAND_DISPLAY: the other tests stay on the X server.
#
#   scripts/services.sh start STATE_DIR   prints the environment to eval
#   scripts/services.sh stop STATE_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cmd="${1:?start or stop}"
state="${2:?state folder}"

start_x() {
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xorg ":$n" -config "$here/xorg/dummy.conf" -noreset -nolisten tcp -novtswitch -sharevts \
        -logfile "$state/xorg.log" >"$state/xorg.out" 2>&1 &
    echo $! >"$state/xorg.pid"
    for _ in $(seq 1 100); do
        DISPLAY=":$n" xrandr >/dev/null 2>&1 && break
        sleep 0.1
    done
    DISPLAY=":$n" xrandr >/dev/null 2>&1 || { cat "$state/xorg.out" >&2; echo "Xorg did not start" >&2; exit 1; }
    echo "export DISPLAY=:$n"
}

start_pulse() {
    mkdir -p "$state/pulse"
    local sock="$state/pulse/native"
    # The unix socket path must be short; the state folder is ours alone.
    env -u PULSE_SERVER XDG_RUNTIME_DIR="$state/pulse" pulseaudio -n --daemonize=no \
        --exit-idle-time=-1 --use-pid-file=no --disallow-exit \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$sock" \
        --load="module-null-sink sink_name=nullsink sink_properties=device.description=NullSink" \
        --load="module-null-source source_name=nullsource" \
        >"$state/pulse.log" 2>&1 &
    echo $! >"$state/pulse.pid"
    for _ in $(seq 1 100); do
        PULSE_SERVER="unix:$sock" pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    PULSE_SERVER="unix:$sock" pactl info >/dev/null 2>&1 || { cat "$state/pulse.log" >&2; echo "PulseAudio did not start" >&2; exit 1; }
    PULSE_SERVER="unix:$sock" pactl set-default-sink nullsink
    PULSE_SERVER="unix:$sock" pactl set-default-source nullsource
    echo "export PULSE_SERVER=unix:$sock"
}

# One compositor per output size; its Wayland socket and the X display of its
# XWayland (started with the compositor, so its number is known here).
start_weston() {
    local size="$1" dir="$state/wayland"
    local w="${size%x*}" h="${size#*x}" sock="wayland-$size"
    mkdir -p "$dir" /tmp/.X11-unix
    chmod 700 "$dir"
    XDG_RUNTIME_DIR="$dir" weston --backend=headless-backend.so --use-pixman \
        --width="$w" --height="$h" --socket="$sock" --idle-time=0 --xwayland --debug \
        --log="$state/weston-$size.log" >"$state/weston-$size.out" 2>&1 &
    echo $! >"$state/weston-$size.pid"
    local display=""
    for _ in $(seq 1 100); do
        display="$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' \
            "$state/weston-$size.log" 2>/dev/null | head -n1 || true)"
        [ -n "$display" ] && [ -S "$dir/$sock" ] && break
        sleep 0.1
    done
    [ -n "$display" ] || { cat "$state/weston-$size.log" >&2; echo "weston did not start" >&2; exit 1; }
    # weston starts XWayland on a program's first connection and ends it
    # when the last one closes. One X client for the whole run keeps one
    # XWayland up for every test, as a desktop session does.
    DISPLAY="$display" xprop -root -spy >/dev/null 2>&1 &
    echo $! >"$state/weston-$size-x.pid"
    for _ in $(seq 1 100); do
        DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
        sleep 0.1
    done
    echo "$size:$sock:$display"
}

stop_pid() {
    local f="$state/$1.pid"
    [ -f "$f" ] || return 0
    kill "$(cat "$f")" 2>/dev/null || true
    rm -f "$f"
}

case "$cmd" in
start)
    mkdir -p "$state"
    state="$(cd "$state" && pwd)"
    [ "${VERBARO_NO_X:-}" = 1 ] || start_x
    start_pulse
    if [ "${VERBARO_NO_WAYLAND:-}" != 1 ] && command -v weston >/dev/null; then
        outputs="$(start_weston 1920x1080) $(start_weston 1366x768)"
        echo "export VERBARO_WESTON_RUNTIME_DIR=$state/wayland"
        echo "export VERBARO_WESTON='$outputs'"
    fi
    ;;
stop)
    stop_pid xorg
    stop_pid pulse
    stop_pid weston-1920x1080-x
    stop_pid weston-1366x768-x
    stop_pid weston-1920x1080
    stop_pid weston-1366x768
    ;;
*)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
