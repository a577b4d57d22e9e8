#!/usr/bin/env bash
# Runs an installed copy of the messenger against the local organisation
# server on the virtual X screen this runs under (2200 x 1400), with its own
# deployment file and working folder, as a user would: the login page shows,
# u1001 and its password typed with xdotool leave it for the main page, the
# server has the account online, a picture of each page goes to the output
# folder; started again the copy offers the last account, and with
# "remember password" ticked it signs in by itself. Afterwards no file of
# the working folder and nothing the copy printed holds the password.
#   installed_login_check.sh <program> <generated devserver folder> <output folder> <scale 100|200>
set -euo pipefail
program=$1 generated=$2 out=$3 scale=$4
factor=$((scale / 100))
mkdir -p "$out"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/tvx-login-XXXXXX)
pid="" server=""
finish() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$server" ] && kill -TERM "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/run.log" ] && tail -20 "$work/run.log" >&2
    tail -40 "$work/app/DebugLogs"/log_*.txt 2>/dev/null | cut -c1-200 >&2 || true
    exit 1
}
password=demo-1001

/usr/bin/python3 "$source_dir/devserver/serve.py" --generated "$generated" --folder "$work/server" --demo \
    >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1 120); do
    grep -q '^Stop with Ctrl-C' "$work/server.log" && break
    kill -0 "$server" 2>/dev/null || fail "the local organisation server did not start: $(tail -1 "$work/server.log")"
    sleep 0.5
done
grep -q '^Stop with Ctrl-C' "$work/server.log" || fail "the local organisation server did not start in time"
app_port=$(sed -n 's|^  application server: *https://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$work/server.log")
ca_file=$(sed -n 's|^  certificate authority: *||p' "$work/server.log")

# The program's folder is its working folder: its log and data go there.
mkdir -p "$work/app"
cp "$program" "$work/app/Tarnovelix"
block_key=$(/usr/bin/python3 -c 'import secrets; print(secrets.token_hex(32))')
cat >"$work/app/deployment.ini" <<INI
[server]
discovery_host = 127.0.0.1:$app_port
ca_file = $ca_file
server_public_key = test-server-key
[data]
block_key = $block_key
block_iv = $(/usr/bin/python3 -c 'import secrets; print(secrets.token_hex(16))')
INI

start() {
    "$work/app/Tarnovelix" >>"$work/run.log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 1 300); do
        window=$(xdotool search --onlyvisible --name '^VelkChat$' 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ] || fail "no window appeared"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 1.5
}
picture() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$out/$1-$scale.png"
}
logged() {
    local text=$1 wait=${2:-30}
    for _ in $(seq 1 $((wait * 5))); do
        grep -qF -- "$text" "$work/app/DebugLogs"/log_*.txt 2>/dev/null && return 0
        sleep 0.2
    done
    return 1
}
# Each run's log goes aside after it, so that a run reads only its own.
run=0
quit() {
    kill -TERM "$pid"
    wait "$pid" || fail "the program ended with status $?"
    pid=""
    run=$((run + 1))
    mv "$work/app/DebugLogs" "$work/app/DebugLogs.run$run"
}
# The "remember password" box, placed as the password step lays it out:
# the step centred below the title bar.
remember_box() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local step_top=$(( (HEIGHT - 39 * factor - 461 * factor) / 2 + 39 * factor ))
    echo $((X + WIDTH / 2 - 150 * factor + 11 * factor)) $((Y + step_top + 258 * factor + 11 * factor))
}
sign_in() {
    xdotool type --delay 40 "$password"
    if [ "$1" = remember ]; then
        read -r bx by <<<"$(remember_box)"
        xdotool mousemove "$bx" "$by" click 1
        sleep 0.3
        picture password-step
        # The click took the focus from the field: Return goes to the page.
    fi
    xdotool key Return
    logged "login page: signed in" 30 || fail "the sign-in did not go through"
    logged "online." 30 || fail "the session did not go online"
}

# A first start: the login page; the account, then its password.
start
logged "Application manual login." 10 || fail "the login page was not chosen"
picture login-page
xdotool type --delay 40 "u1001"
xdotool key Return
sleep 1
sign_in forget
sleep 1
picture main-page
quit

# The last account is offered: the page opens on its password.
start
logged "Application manual login." 10 || fail "the second start did not show the login page"
picture login-again
sign_in remember
quit

# A remembered password signs in by itself.
start
logged "Application auto login." 10 || fail "the remembered password did not sign in by itself"
logged "online." 30 || fail "the automatic sign-in did not go online"
quit

# Nothing of the working folder or of what the copy printed holds the
# password or the data key (but the deployment file that sets the key), in
# any of their usual encodings.
/usr/bin/python3 - "$work/app" "$work/run.log" "$password" "$block_key" <<'PY' || fail "a secret was found on disk"
import base64, os, sys
folder, printed, password, key = sys.argv[1:5]
def forms(text, raw):
    return [raw, base64.b64encode(raw), raw.hex().encode(), raw.hex().upper().encode(), text.encode("utf-16-le")]
secrets = forms(password, password.encode()) + forms(key, bytes.fromhex(key)) + [key.encode()]
paths = [printed] + [os.path.join(d, f) for d, _, files in os.walk(folder) for f in files
                     if f not in ("deployment.ini", "Tarnovelix")]
found = [p for p in paths if any(s in open(p, "rb").read() for s in secrets)]
for p in found:
    print("a secret in", p, file=sys.stderr)
sys.exit(1 if found else 0)
PY
echo "login checks passed at $scale %"
