#!/usr/bin/env bash
# What an outsider can reach: a remote configuration and a store written by someone else, every
# value naming a file, an address or a command, must not make the game open a file outside its
# own, run a program or connect anywhere; and what it logs and records carries game data only.
# Usage: outside_reach_test.sh path/to/cascade path/to/assets
set -uo pipefail
game=$1 assets=$2
failures=0
check() {  # check NAME CONDITION-COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}
command -v strace >/dev/null || { echo "strace is needed (scripts/setup installs it)"; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed (scripts/setup installs it)"; exit 1; }
# A machine that forbids tracing (a container without ptrace) cannot run this check at all.
strace -f -qq -o /dev/null true 2>/dev/null || { echo "skipped: strace cannot trace here"; exit 77; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
secret=$tmp/secret
mkdir -p "$secret" "$tmp/data"
echo "root:x:0:0" >"$secret/passwd"
data=$tmp/data

# Every value of the remote text names the secret file, an address or a command.
bait="$secret/passwd"
cat >"$tmp/remote.json" <<EOF
{"gameMode":"$bait","featureLevel":"file://$bait","allowSkip":"\$(touch $secret/ran)",
 "levelsConfig":"{\"defaultLevels\":\"$bait\",\"specialLevels\":\"file://$bait\",\"specialLevelIn\":{\"x\":\"$bait\",\"y\":2},\"platformPrefab\":\"$bait\",\"url\":\"http://127.0.0.1:9/\"}",
 "remoteConfig":"file://$bait","url":"ftp://127.0.0.1/","command":"; touch $secret/ran"}
EOF
# The store, as another program could leave it: every key the game reads holding a path,
# an address or a command.
python3 - "$data/store.sqlite" "$bait" "$secret" <<'EOF'
import sqlite3, sys
path, bait, secret = sys.argv[1:4]
db = sqlite3.connect(path)
db.execute("PRAGMA journal_mode=WAL")
db.execute("CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID")
texts = ["Palette", "Effect", "CompletedLevels", "ShuffleState", "MutatorState", "SpecialShuffleState",
         "SpecialMutatorState", "SpecialLevelsCountGenerator", "MazeSeed", "ProgressBar_State"]
for i, key in enumerate(texts):
    value = [bait, "file://" + bait, "$(touch %s/ran)" % secret, "https://example.invalid/" + bait][i % 4]
    db.execute("INSERT INTO kv VALUES (?, 3, ?)", (key, value))
db.execute("INSERT INTO kv VALUES ('Initialized', 1, 0)")
db.commit()
db.close()
EOF

run=(--headless --data-dir "$data" --remote-config "$tmp/remote.json" --ads always)
if "$game" --help | grep -q -- "--autoplay"; then run+=(--autoplay 3); else run+=(--frames 240); fi
# LeakSanitizer cannot run under a tracer; the sanitized tests check leaks everywhere else.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -e trace=open,openat,creat,execve,execveat,connect,socket,rename,unlink,unlinkat \
  -o "$tmp/trace" "$game" "${run[@]}" >"$tmp/out" 2>"$tmp/err"
rc=$?
check "the game runs to its end" test "$rc" -eq 0
[[ $rc -eq 0 ]] || cat "$tmp/err"

# Files the game may open: its data folder, its assets, and the system's (libraries, fonts,
# devices, process information). Anything else came from the outside texts.
opened=$(grep -E '^[0-9]+ +(open|openat|creat)\(' "$tmp/trace" | grep -v ENOENT |
  sed -E 's/^[0-9]+ +[a-z]+\(([^"]*)"([^"]*)".*/\2/' | sort -u)
assets_real=$(cd "$assets" && pwd -P)
outside=$(grep -vE "^(/lib|/usr|/etc|/proc|/sys|/dev|/run/user|$data|$assets_real|$(cd "$assets" && pwd))" <<<"$opened" |
  grep -vxF "$tmp/remote.json" | grep -vE "^($HOME/\.cache|/var/cache/fontconfig)" | grep -v '^$' || true)
check "no file outside the game's own and the system's is opened" test -z "$outside"
[[ -z $outside ]] || echo "$outside"
check "the secret folder is never touched" bash -c "! grep -qF '$secret' <<<\"\$1\"" _ "$opened"
check "nothing ran the baited command" test ! -e "$secret/ran"
imports=$(nm -D --undefined-only "$game" 2>/dev/null | awk '{print $NF}' | sed 's/@.*//' |
  grep -xE 'system|popen|fork|vfork|execl|execlp|execle|execv|execvp|execvpe|execve|posix_spawnp?' || true)
check "the game imports no way to start a program" test -z "$imports"
check "no program is started" test "$(grep -cE '^[0-9]+ +execve' "$tmp/trace")" -eq 1
inet=$(grep -E '^[0-9]+ +socket\(AF_INET' "$tmp/trace" || true)
check "no network socket is opened for a configuration read from a file" test -z "$inet"

# Analytics lines: the game's events with the game's fields, nothing of the device.
python3 - "$data/analytics.jsonl" <<'EOF'
import json, sys
allowed = {"time", "event", "tag", "level", "score", "extra", "type", "placement", "available",
           "rewarded", "reason", "rate", "t", "seconds"}
events = {"level_started", "level_completed", "ad_requested", "ad_shown", "ad_closed", "ad_failed", "rate_step"}
bad = 0
try:
    lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
except FileNotFoundError:
    lines = []
for number, line in enumerate(lines, 1):
    record = json.loads(line)
    extra = set(record) - allowed
    if extra or record.get("event") not in events:
        print("analytics line %d carries %s" % (number, sorted(extra) or record.get("event")))
        bad += 1
    for name, value in record.items():
        if isinstance(value, str) and ("/" in value and name not in ("time",)):
            print("analytics line %d: %s holds a path-like text %r" % (number, name, value))
            bad += 1
print("analytics: %d lines checked" % len(lines))
sys.exit(1 if bad else 0)
EOF
check "analytics lines carry the game's events and fields only" test $? -eq 0

echo "$failures failure(s)"
exit $((failures > 0))
