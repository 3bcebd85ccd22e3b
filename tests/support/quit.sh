# Sourced by the tests that run the real program and ask it to quit the way a desktop does, or
# wait for its own end.
#
# quit_orderly <pid> [<seconds>]: waits until the program listens for SIGTERM (SDL turns it
# into a quit request once started; sent earlier, it would simply kill the program), sends it,
# and waits for the end, up to <seconds> (default 120). The program's exit status comes back
# in quit_status; 1 is returned if it ended before it was asked, 2 if it did not end in time.
# Until the process has replaced the copy of this shell it was forked as, it catches what the
# shell catches (SIGTERM too, in a script with an EXIT trap), and a SIGTERM sent then ends it:
# only a process that runs another program is asked. Its program is read first: once past the
# shell, the handlers read next are that program's or a later one's.
quit_orderly() {
  local pid=$1 limit=${2:-120} caught exe shell _
  shell=$(readlink "/proc/$$/exe")
  quit_status=
  for _ in $(seq $((limit * 10))); do
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
    caught=$(sed -n 's/^SigCgt:\s*//p' "/proc/$pid/status" 2>/dev/null || true)
    [[ -n "$exe" && "$exe" != "$shell" && -n "$caught" ]] && (((16#$caught) & 0x4000)) && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! kill -TERM "$pid" 2>/dev/null; then
    wait "$pid" && quit_status=0 || quit_status=$?
    return 1
  fi
  end_awaited "$pid" "$limit" || return 2
  quit_status=$end_status
  return 0
}

# end_awaited <pid> [<seconds>]: waits for the program's end, up to <seconds> (default 120),
# and kills it after that. Its exit status comes back in end_status; 1 is returned if it did
# not end in time. Alone, for a program that must end by itself: a request to quit sent to it
# could only race its own way out.
end_awaited() {
  local pid=$1 limit=${2:-120} _
  end_status=
  for _ in $(seq $((limit * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    return 1
  fi
  wait "$pid" && end_status=0 || end_status=$?
  return 0
}
