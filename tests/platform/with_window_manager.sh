#!/bin/sh
# Runs a program on the virtual X screen under openbox, stopped afterwards.
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
"$@"
result=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $result
