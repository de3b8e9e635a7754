#!/usr/bin/env bash
# Runs a test program against a sound server of its own whose only output is
# a null sink: a real audio device, and one whose monitor can be recorded, on
# a machine without a sound card. The server lives in a private folder and
# is stopped when the test ends, so tests can run side by side.
set -euo pipefail
test_program=$1
runtime=$(mktemp -d /tmp/rz47-pulse.XXXXXX)
server_pid=
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$runtime HOME=$runtime
socket=$runtime/native
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
    -L "module-null-sink sink_name=rz47_null sink_properties=device.description=rz47_null" \
    -L "module-remap-source master=rz47_null.monitor source_name=rz47_record source_properties=device.description=rz47_record" \
    -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
    --log-target=file:"$runtime/server.log" &
server_pid=$!
for _ in $(seq 100); do
    [ -S "$socket" ] && break
    sleep 0.05
done
if [ ! -S "$socket" ]; then
    echo "the sound server did not start:" >&2
    cat "$runtime/server.log" >&2 || true
    exit 1
fi
export PULSE_SERVER=unix:$socket
"$test_program" "${@:2}"
